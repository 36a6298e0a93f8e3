#!/usr/bin/env python3
"""./dev's help lists its commands as they are: one or more lines for every
branch of its command case, none for a command it does not have, in the
branches' order; `./dev` alone and `./dev help` print it, an unknown command
fails with it on standard error.

    dev_help_test.py SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys

DEV = pathlib.Path(sys.argv[1]) / "dev"
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def branches():
    """The commands of the case on the first argument, read from its branch labels ("test)", "help | -h)")."""
    lines = DEV.read_text(encoding="utf-8").split("\n")
    start = lines.index('case "${1:-help}" in')
    end = lines.index("esac", start)
    labels = [re.match(r"^  ([^ (#][^)]*)\)", line) for line in lines[start + 1:end]]
    names = [label.group(1).split("|")[0].strip() for label in labels if label]
    check("*" in names, "the case ends with a branch for unknown commands")
    return [name for name in names if name != "*"]


def run(*arguments):
    return subprocess.run([str(DEV), *arguments], capture_output=True, text=True, timeout=60)


def listed(text):
    """The command word of each help line ("  ./dev bench [--against REV]...  what" gives bench)."""
    return [match.group(1) for match in re.finditer(r"^  \./dev ([\w-]+)", text, re.MULTILINE)]


def main():
    commands = branches()
    alone = run()
    check(alone.returncode == 0 and alone.stderr == "", f"./dev alone succeeds quietly: {alone.stderr}")
    shown = listed(alone.stdout)
    # A command may have several lines (several ways to call it), each in its branch.
    in_order = [name for position, name in enumerate(shown) if position == 0 or shown[position - 1] != name]
    check(in_order == commands, f"the help lists the branches {commands}, in order; it lists {in_order}")
    for line in alone.stdout.split("\n")[1:]:
        check(line == "" or re.match(r"^  \./dev [\w-]+.*\S  +\S", line), f"each line gives a command and what it does: {line!r}")

    check(run("help").stdout == alone.stdout, "./dev help prints the same list")

    unknown = run("no-such-command")
    check(unknown.returncode != 0 and unknown.stdout == "", "an unknown command fails, with nothing on standard output")
    check("no-such-command" in unknown.stderr and listed(unknown.stderr) == shown,
          f"an unknown command is named, with the help on standard error: {unknown.stderr}")

    if FAILURES:
        sys.exit(f"{len(FAILURES)} failed")
    print(f"{len(commands)} commands listed")


if __name__ == "__main__":
    main()
