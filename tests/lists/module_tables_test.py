#!/usr/bin/env python3
"""tools/module_tables.py on copies of this tree: a module the scaffold writes
reaches both tables, in its place, with nothing else in the files changed; and
each way a module's folders can disagree with each other or with the tables is
refused with a message that names the file and what it should say, leaving the
files as they were.

    module_tables_test.py SOURCE_DIR CMAKE
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

SOURCE, CMAKE = pathlib.Path(sys.argv[1]), sys.argv[2]
GENERATOR = SOURCE / "tools" / "module_tables.py"
TABLES = ("README.md", "docs/guide/index.md")
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def copy_of_tree(folder):
    """What the generator and the scaffold read: the module folders, the guide's pages, the README."""
    shutil.copytree(SOURCE / "modules", folder / "modules")
    shutil.copytree(SOURCE / "docs" / "guide", folder / "docs" / "guide")
    shutil.copy(SOURCE / "README.md", folder / "README.md")
    return folder


def generate(root, *flags):
    run = subprocess.run([sys.executable, str(GENERATOR), *flags, str(root)], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def texts(root):
    return {name: (root / name).read_text(encoding="utf-8") for name in TABLES}


def table_lines(text):
    """The lines of the module table: the first table after its begin marker."""
    lines = text.split("\n")
    start = next(at for at, line in enumerate(lines) if line.startswith("<!-- module table:"))
    end = next(at for at in range(start + 1, len(lines)) if not lines[at].startswith("|"))
    return lines[start + 1:end]


def row_names(text, column):
    """The first cell's module name of each row: `name` in the README, [title](name.md) in the guide."""
    names = []
    for line in table_lines(text)[2:]:
        first = line.split("|")[1].strip()
        names.append(first.strip("`") if column == "readme" else first.rsplit("(", 1)[1].rstrip(")")[:-3])
    return names


def scaffolded_module_reaches_both_tables(root):
    before = texts(root)
    status, said = generate(root, "--check")
    check(status == 0, f"the tree's own tables are up to date: {said}")

    scaffold = subprocess.run([CMAKE, "-D", "NAME=echo_line", "-D", "TITLE=Echo Line", "-D", f"DIR={root}",
                               "-D", "LAYOUT=tree", "-P", str(SOURCE / "tools" / "new_module" / "NewModule.cmake")],
                              capture_output=True, text=True)
    check(scaffold.returncode == 0, f"the scaffold writes a module of the tree: {scaffold.stderr}")

    status, said = generate(root, "--check")
    check(status == 1 and "./dev tables" in said and all(name in said for name in TABLES),
          f"--check names both stale tables and the command that rewrites them: {said}")
    check(texts(root) == before, "--check writes nothing")

    status, said = generate(root)
    check(status == 0, f"the tables are rewritten: {said}")
    after = texts(root)
    readme_row = "| `echo_line` | a signal times a gain, two laws |"
    guide_row = ("| [Echo Line](echo_line.md) | `echo_line.dll` | [[size:echo_line]] | 1.00 "
                 "| Scales a signal by a gain, linearly or squared |")
    for name, row, column in (("README.md", readme_row, "readme"), ("docs/guide/index.md", guide_row, "guide")):
        check(row in after[name].split("\n"), f"{name} has the new module's row {row!r}")
        check(after[name].replace(row + "\n", "", 1) == before[name],
              f"{name}: only the new row is added, the rest stays to the letter")
        check(row_names(after[name], column) == ["biquad_coeff_gen", "delay_damp", "echo_line", "multi_osc", "panner"],
              f"{name}: the rows follow the folders' names: {row_names(after[name], column)}")

    status, said = generate(root, "--check")
    check(status == 0, f"the rewritten tables pass --check: {said}")
    status, said = generate(root)
    check(status == 0 and said == "" and texts(root) == after, f"a second run has nothing to rewrite: {said}")


def replace(relative, old, new):
    def change(root):
        path = root / relative
        text = path.read_text(encoding="utf-8")
        assert old in text, f"{relative} no longer holds {old!r}: update this case"
        path.write_text(text.replace(old, new, 1), encoding="utf-8")
    return change


def remove(relative):
    return lambda root: (root / relative).unlink()


# A change to the folders or the tables, and a piece of what the generator must
# answer (without --check as with it); none of them may write anything.
REFUSED = [
    ("the page's version is not the about text's",
     replace("docs/guide/panner.md", "`panner.dll`, version 2.90.", "`panner.dll`, version 2.91."),
     "docs/guide/panner.md: its head should say \"File `panner.dll`, version 2.90.\""),
    ("the about text's version moved on, the page did not",
     replace("modules/panner/panner_description.cpp", "Ver:2.90", "Ver:2.91"),
     "version 2.91."),
    ("the page's title is not the about text's",
     replace("docs/guide/delay_damp.md", "# Delay Line with Damped Feedback (lpf)\n", "# Damped Delay\n"),
     "its title line should be \"# Delay Line with Damped Feedback (lpf)\""),
    ("the page names another file",
     replace("docs/guide/multi_osc.md", "File `multi_osc.dll`", "File `multi_osc2.dll`"),
     "File `multi_osc.dll`, version 3.02."),
    ("the page has no index line",
     replace("docs/guide/biquad_coeff_gen.md", "<!-- index: ", "<!-- summary: "),
     "docs/guide/biquad_coeff_gen.md: its head has no \"<!-- index: ... -->\" line"),
    ("the readme line stands below the head, in the page's own text",
     replace("docs/guide/panner.md", "<!-- readme: mono to stereo panner, six pan laws, two volume laws -->\n\n## What it does\n",
             "## What it does\n\n<!-- readme: mono to stereo panner, six pan laws, two volume laws -->\n"),
     "its head has no \"<!-- readme: ... -->\" line"),
    ("a module folder without a guide page",
     remove("docs/guide/multi_osc.md"),
     "modules/multi_osc: no guide page docs/guide/multi_osc.md"),
    ("a module folder without an about text",
     remove("modules/delay_damp/delay_description.cpp"),
     "modules/delay_damp: no about text"),
    ("the README lost its end marker",
     replace("README.md", "<!-- end of module table -->", ""),
     "README.md: needs one line"),
    ("the guide's index has its markers twice",
     replace("docs/guide/index.md", "<!-- end of module table -->\n",
             "<!-- end of module table -->\n<!-- module table: made from the module folders by ./dev tables -->\n"),
     "docs/guide/index.md: needs one line"),
]


def refused(root, what, change, expected):
    change(root)
    before = texts(root)
    for flags in (["--check"], []):
        status, said = generate(root, *flags)
        check(status != 0 and expected in said, f"{what} ({' '.join(flags) or 'rewrite'}): {expected!r} expected, got {said!r}")
    check(texts(root) == before, f"{what}: nothing written")


def hand_edits_undone(root):
    """A table edited by hand fails --check and is rewritten to what the folders give."""
    before = texts(root)
    replace("README.md", "| `panner` | mono to stereo panner", "| `panner` | stereo panner")(root)
    replace("docs/guide/index.md", "| 2.90 | Spreads a mono signal", "| 2.95 | Spreads a mono signal")(root)
    status, said = generate(root, "--check")
    check(status == 1 and "-| `panner` | stereo panner" in said and "+| `panner` | mono to stereo panner" in said,
          f"--check shows what the README's table should be: {said}")
    status, said = generate(root)
    check(status == 0 and texts(root) == before, f"the rewrite restores both tables: {said}")


def cells_keep_their_columns(root):
    """A '|' in a summary or a title stays inside its cell."""
    replace("docs/guide/panner.md", "<!-- index: Spreads a mono signal over a left and a right output",
            "<!-- index: Spreads a mono signal over left | right")(root)
    status, said = generate(root)
    index = texts(root)["docs/guide/index.md"]
    row = [line for line in table_lines(index) if "(panner.md)" in line]
    check(status == 0 and len(row) == 1 and "over left \\| right" in row[0], f"the '|' is escaped: {row} {said}")


def main():
    cases = [("a scaffolded module", scaffolded_module_reaches_both_tables),
             ("a hand edit", hand_edits_undone),
             ("a '|' in a cell", cells_keep_their_columns)]
    cases += [(what, lambda root, what=what, change=change, expected=expected: refused(root, what, change, expected))
              for what, change, expected in REFUSED]
    for what, case in cases:
        with tempfile.TemporaryDirectory(prefix="module_tables_") as folder:
            try:
                case(copy_of_tree(pathlib.Path(folder)))
            except AssertionError as error:
                check(False, f"{what}: {error}")
    if FAILURES:
        sys.exit(f"{len(FAILURES)} failed")
    print(f"{len(cases)} cases passed")


if __name__ == "__main__":
    main()
