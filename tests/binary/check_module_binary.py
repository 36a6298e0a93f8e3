#!/usr/bin/env python3
"""Checks a built module library file as users receive it.

- it exports exactly the expected names, undecorated;
- "SE_MODULE" closes its code section: nothing of the library follows it in
  the section's initialised bytes (on PE the rest of the raw data is file
  alignment padding);
- a Windows DLL imports only the system's own DLLs (the C runtime is linked in).
"""
import argparse
import re
import subprocess
import sys

import pe_image

MARKER = b"SE_MODULE\0"
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ntdll.dll", "user32.dll", "advapi32.dll"}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def sections(objdump, path):
    """name -> (vma, size, file offset) of each section."""
    found = {}
    for line in run(objdump, "-h", path).splitlines():
        parts = line.split()
        if len(parts) >= 6 and parts[0].isdigit():
            found[parts[1]] = (int(parts[3], 16), int(parts[2], 16), int(parts[5], 16))
    return found


def pe_exports_and_imports(objdump, path):
    text = run(objdump, "-p", path)
    imports = re.findall(r"DLL Name: (\S+)", text)
    names = []
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) == 2:
        for line in table[1].splitlines()[1:]:
            match = re.match(r"\s+\[\s*\d+\]\s+(\S+)\s*$", line)
            if not match:
                break
            names.append(match.group(1))
    return names, imports


def elf_exports(objdump, path):
    names = []
    for line in run(objdump, "-T", path).splitlines():
        parts = line.split()
        # defined (section not *UND*), global function symbols
        if len(parts) >= 7 and parts[1] == "g" and "*UND*" not in line and parts[3] == ".text":
            names.append(parts[-1])
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--exports", nargs="+", required=True)
    parser.add_argument("library")
    args = parser.parse_args()
    data = open(args.library, "rb").read()
    failures = []
    is_pe = data[:2] == b"MZ"

    if is_pe:
        exports, imports = pe_exports_and_imports(args.objdump, args.library)
        foreign = [name for name in imports if name.lower() not in SYSTEM_DLLS]
        if foreign:
            failures.append(f"imports DLLs that are not the system's own: {foreign}")
    else:
        exports = elf_exports(args.objdump, args.library)
    if sorted(exports) != sorted(args.exports):
        failures.append(f"exports {sorted(exports)}, expected exactly {sorted(args.exports)}")

    if is_pe:
        text = pe_image.PeImage(data).section(".text")
        start, end = text.raw_offset, text.initialised_end
    else:
        _, text_size, start = sections(args.objdump, args.library)[".text"]
        end = start + text_size
    position = data.find(MARKER, start, end)
    if position < 0:
        failures.append('no "SE_MODULE" marker in the code section')
    else:
        after = data[position + len(MARKER):end]
        if after:
            failures.append(f"{len(after)} bytes of the code section follow the marker")

    for failure in failures:
        print(f"{args.library}: {failure}")
    print(f"{args.library}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
