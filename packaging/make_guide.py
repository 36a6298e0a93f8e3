#!/usr/bin/env python3
"""Turns the user guide's Markdown pages into the HTML pages the release ships.

make_guide.py SOURCE_DIR OUTPUT_DIR [--size NAME=FILE ...]

Each SOURCE_DIR/NAME.md becomes OUTPUT_DIR/NAME.html; links to other pages of
the guide follow them, every picture a page shows is copied beside it, and
"[[size:NAME]]" becomes the size of FILE as the release ships it.
"""
import argparse
import html
import pathlib
import re
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
{style}</style>
</head>
<body>
{body}
</body>
</html>
"""


def file_sizes(pairs):
    sizes = {}
    for pair in pairs:
        name, _, path = pair.partition("=")
        sizes[name] = f"{round(pathlib.Path(path).stat().st_size / 1024)} KB"
    return sizes


def convert(page, output, style, sizes):
    text = page.read_text(encoding="utf-8")

    def size(match):
        if match.group(1) not in sizes:
            sys.exit(f"{page.name}: no file given for [[size:{match.group(1)}]]")
        return sizes[match.group(1)]

    # Comments are for the tree's own tools (the module table's markers, the
    # summaries in a page's head): the pages ship without them.
    text = re.sub(r"<!--.*?-->\n?", "", text, flags=re.DOTALL)
    text = re.sub(r"\[\[size:([\w-]+)\]\]", size, text)
    title = re.search(r"^# (.+)$", text, re.MULTILINE)
    body = markdown.markdown(text, extensions=["tables", "sane_lists"])
    body = re.sub(r'href="([\w-]+)\.md(#[^"]*)?"', lambda m: f'href="{m.group(1)}.html{m.group(2) or ""}"', body)

    def picture(match):
        source = (page.parent / html.unescape(match.group(1))).resolve()
        if not source.is_file():
            sys.exit(f"{page.name}: the picture {match.group(1)} does not exist")
        shutil.copyfile(source, output / source.name)
        return f'src="{source.name}"'

    body = re.sub(r'src="([^"]+)"', picture, body)
    name = title.group(1) if title else page.stem
    (output / f"{page.stem}.html").write_text(
        PAGE.format(title=html.escape(name), style=style, body=body), encoding="utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("--size", action="append", default=[], metavar="NAME=FILE")
    args = parser.parse_args()
    sizes = file_sizes(args.size)
    args.output.mkdir(parents=True, exist_ok=True)
    style = (pathlib.Path(__file__).parent / "guide.css").read_text(encoding="utf-8")
    pages = sorted(args.source.glob("*.md"))
    if not pages:
        sys.exit(f"no pages in {args.source}")
    for page in pages:
        convert(page, args.output, style, sizes)


if __name__ == "__main__":
    main()
