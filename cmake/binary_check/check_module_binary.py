#!/usr/bin/env python3
"""Checks a built module library file as users receive it.

- it exports exactly the expected names, undecorated;
- "SE_MODULE" closes its code section: nothing of the library follows it in
  the section's initialised bytes (on PE the rest of the raw data is file
  alignment padding);
- a Windows DLL imports only the system's own DLLs (the C runtime is linked in);
- a 32-bit x86 library computes in SSE2, not on the x87 unit: no x87
  arithmetic on float or double values in the module's own C++ code. The
  calling convention still returns floats through the x87 stack, the MinGW
  headers take the absolute value of a double there (sign operations are
  exact on either unit), a function may compute at extended precision on
  purpose (it loads 80-bit values), and the linked-in C runtime keeps its own
  x87 code for printing numbers.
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


X87_ARITHMETIC = re.compile(r"\tf(add|sub|mul|div|sqrt|com|ucom|prem|sin|cos|ptan|patan|scale|rndint|2xm1|yl2x)")
EXTENDED_LOAD = re.compile(r"\tfldt\s")
# The C++ runtime's own functions, linked in statically on Windows.
RUNTIME_NAMESPACES = ("_ZNSt", "_ZSt", "_ZNKSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZN10__cxxabiv1",
                      "_ZNK10__cxxabiv1", "_ZNSi", "_ZNSo", "_ZNKSi", "_ZNKSo")


def is_32bit_x86(objdump, path):
    return re.search(r"file format (pei-i386|elf32-i386)", run(objdump, "-f", path)) is not None


def x87_functions(objdump, path, is_pe):
    """The module's own C++ functions that do float or double arithmetic on the x87 unit."""
    found = {}
    extended = set()
    function = None
    for line in run(objdump, "-d", "--no-show-raw-insn", path).splitlines():
        header = re.match(r"^[0-9a-f]+ <(\S+)>:$", line)
        if header:
            name = header.group(1)
            if is_pe and name.startswith("_"):
                name = name[1:]  # the 32-bit Windows C symbol prefix
            mine = name.startswith("_Z") and not name.startswith(RUNTIME_NAMESPACES)
            function = name if mine else None
        elif function and X87_ARITHMETIC.search(line):
            found[function] = found.get(function, 0) + 1
        elif function and EXTENDED_LOAD.search(line):
            extended.add(function)
    return {name: count for name, count in found.items() if name not in extended}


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
        extra = sorted(set(exports) - set(args.exports))
        missing = sorted(set(args.exports) - set(exports))
        shown = ", ".join(extra[:8]) + (f" and {len(extra) - 8} more" if len(extra) > 8 else "")
        failures.append(f"exports must be exactly {sorted(args.exports)}; missing {missing}, extra: {shown or 'none'}")

    if is_pe:
        text = pe_image.PeImage(data).section(".text")
        start, end = text.raw_offset, text.initialised_end
    else:
        _, text_size, start = sections(args.objdump, args.library)[".text"]
        end = start + text_size
    if is_32bit_x86(args.objdump, args.library):
        x87 = x87_functions(args.objdump, args.library, is_pe)
        if x87:
            names = ", ".join(sorted(x87)[:5])
            failures.append(f"x87 arithmetic in {len(x87)} of the module's functions ({names}): "
                            "build with -msse2 -mfpmath=sse")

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
