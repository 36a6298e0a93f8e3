"""Reads the parts of a 32-bit Windows DLL that the binary checks look at:
the section table and the resource tree, straight from the file's headers.
"""
import struct
from dataclasses import dataclass

RESOURCE_DIRECTORY_ENTRY = 2  # index of the resource table in the data directories


@dataclass
class Section:
    name: str
    virtual_address: int
    virtual_size: int
    raw_offset: int
    raw_size: int

    @property
    def initialised_end(self):
        """File offset just past the bytes the image loads from the file:
        the rest of the raw data is padding up to the file alignment."""
        return self.raw_offset + min(self.virtual_size, self.raw_size)


class PeImage:
    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("not a Windows image (no MZ header)")
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        section_count, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        if magic != 0x10B:
            raise ValueError("not a 32-bit image")
        directories = optional + 96
        self.directory_count, = struct.unpack_from("<I", data, optional + 92)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(self.directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append(Section(name, virtual_address, virtual_size, raw_offset, raw_size))

    def section(self, name):
        for section in self.sections:
            if section.name == name:
                return section
        return None

    def offset_of(self, rva):
        """File offset of a relative virtual address."""
        for section in self.sections:
            if section.virtual_address <= rva < section.virtual_address + max(section.virtual_size, section.raw_size):
                return section.raw_offset + rva - section.virtual_address
        raise ValueError(f"address {rva:#x} lies in no section")

    def resources(self):
        """Every resource as ((type, name, language), bytes); types and names
        are numbers or texts, as the tree holds them."""
        if self.directory_count <= RESOURCE_DIRECTORY_ENTRY:
            return []
        root_rva, size = self.directories[RESOURCE_DIRECTORY_ENTRY]
        if root_rva == 0 or size == 0:
            return []
        root = self.offset_of(root_rva)
        found = []

        def label(entry_name):
            if entry_name & 0x80000000:
                at = root + (entry_name & 0x7FFFFFFF)
                length, = struct.unpack_from("<H", self.data, at)
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return entry_name

        def walk(directory, path):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                entry_name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                here = path + (label(entry_name),)
                if target & 0x80000000:
                    walk(root + (target & 0x7FFFFFFF), here)
                else:
                    data_rva, data_size = struct.unpack_from("<II", self.data, root + target)
                    start = self.offset_of(data_rva)
                    found.append((here, self.data[start:start + data_size]))

        walk(root, ())
        return found


def read(path):
    with open(path, "rb") as file:
        return PeImage(file.read())
