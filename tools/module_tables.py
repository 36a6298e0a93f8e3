#!/usr/bin/env python3
"""The module tables of README.md and of the user guide's index, made from the module folders.

    module_tables.py [--check] [ROOT]

A module is a folder ROOT/modules/NAME/ with a CMakeLists.txt, as the build
finds them; the rows follow the folders' names. A row is made from:

- the module's about text (in a .cpp file of its folder): the title, its first
  line, and the version, its "Ver:" line. The host lists the module under that
  title and Windows shows that version, so the guide's table says the same;
- the head of its guide page, docs/guide/NAME.md, which names the title, file
  and version again for the reader (checked here against the about text) and
  holds the two summaries:

      <!-- index: what the module does, for the guide's table -->
      <!-- readme: the shorter line for the README's table -->

Each table stands between the lines BEGIN and END below, which stay. Without
--check the tables are rewritten; with --check nothing is written and the exit
status is 1 when a table differs from what the folders give.
"""
import argparse
import difflib
import pathlib
import re
import sys

BEGIN = "<!-- module table: made from the module folders by ./dev tables -->"
END = "<!-- end of module table -->"
REFRESH = "./dev tables"

# The about text's title line, then (maybe in the next string literal) its "Ver:" line.
ABOUT = re.compile(r'"([^"\\]*)\\n(?:"\s*")?Ver:(\d+\.\d+)')
SUMMARY = re.compile(r"^<!-- (index|readme): (.+?) -->$", re.MULTILINE)
PAGE_TITLE = re.compile(r"^# (.+)$", re.MULTILINE)
PAGE_FILE = re.compile(r"^File `([^`]+)`, version ([^ .]+\.[^ .]+)\.", re.MULTILINE)


class Problem(Exception):
    pass


def module_names(root):
    return sorted(path.parent.name for path in (root / "modules").glob("*/CMakeLists.txt"))


def about_text(root, name):
    for source in sorted((root / "modules" / name).glob("*.cpp")):
        match = ABOUT.search(source.read_text(encoding="utf-8"))
        if match:
            return match.group(1), match.group(2)
    raise Problem(f"modules/{name}: no about text with a title line and a \"Ver:\" line in its .cpp files")


def module_row(root, name):
    """The module's title, version and summaries; Problem where its folders disagree or lack one."""
    title, version = about_text(root, name)
    page_name = f"docs/guide/{name}.md"
    page = root / page_name
    if not page.is_file():
        raise Problem(f"modules/{name}: no guide page {page_name} (./dev new-module writes one with the module)")
    text = page.read_text(encoding="utf-8")
    # Only the head, before the first section, counts: the page's own text is free.
    head = text.split("\n## ", 1)[0]
    problems = []
    page_title = PAGE_TITLE.search(head)
    if not page_title or page_title.group(1) != title:
        problems.append(f"its title line should be \"# {title}\", as in the about text")
    page_file = PAGE_FILE.search(head)
    if not page_file or page_file.groups() != (f"{name}.dll", version):
        problems.append(f"its head should say \"File `{name}.dll`, version {version}.\", as the about text gives")
    summaries = dict(SUMMARY.findall(head))
    for kind in ("index", "readme"):
        if kind not in summaries:
            problems.append(f"its head has no \"<!-- {kind}: ... -->\" line")
    if problems:
        raise Problem(f"{page_name}: " + "; ".join(problems))
    return {"name": name, "title": title, "version": version, **summaries}


def cell(text):
    return text.replace("|", "\\|")


def readme_table(rows):
    lines = ["| deliverable | module |", "|---|---|"]
    lines += [f"| `{row['name']}` | {cell(row['readme'])} |" for row in rows]
    return lines


def guide_table(rows):
    lines = ["| Module | File | Size | Version | What it does |", "|---|---|---:|---|---|"]
    lines += [f"| [{cell(row['title'])}]({row['name']}.md) | `{row['name']}.dll` | [[size:{row['name']}]] "
              f"| {row['version']} | {cell(row['index'])} |" for row in rows]
    return lines


def with_table(path, text, table):
    lines = text.split("\n")
    if lines.count(BEGIN) != 1 or lines.count(END) != 1 or lines.index(BEGIN) > lines.index(END):
        raise Problem(f"{path}: needs one line \"{BEGIN}\" and, after it, one line \"{END}\" around its module table")
    return "\n".join(lines[:lines.index(BEGIN) + 1] + table + lines[lines.index(END):])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 when a table is out of date")
    parser.add_argument("root", nargs="?", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[1])
    args = parser.parse_args()

    rows, problems = [], []
    for name in module_names(args.root):
        try:
            rows.append(module_row(args.root, name))
        except Problem as problem:
            problems.append(str(problem))
    if not rows and not problems:
        problems.append(f"{args.root}: no module folders (modules/NAME/CMakeLists.txt)")
    if problems:
        sys.exit("\n".join(problems))

    stale = []
    for relative, table in (("README.md", readme_table(rows)), ("docs/guide/index.md", guide_table(rows))):
        path = args.root / relative
        text = path.read_text(encoding="utf-8")
        try:
            made = with_table(relative, text, table)
        except Problem as problem:
            sys.exit(str(problem))
        if made == text:
            continue
        if args.check:
            stale.append(relative)
            sys.stdout.writelines(difflib.unified_diff(text.splitlines(True), made.splitlines(True),
                                                       relative, f"{relative}, from the module folders"))
        else:
            path.write_text(made, encoding="utf-8")
            print(f"rewrote the module table of {relative}")
    if stale:
        if len(stale) == 1:
            said = f"The module table of {stale[0]} no longer matches the module folders: {REFRESH} rewrites it."
        else:
            said = f"The module tables of {' and '.join(stale)} no longer match the module folders: {REFRESH} rewrites them."
        sys.exit(said)


if __name__ == "__main__":
    main()
