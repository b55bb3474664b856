#!/usr/bin/env python3
"""Writes the sample sprite atlases from the readable list atlases.txt.

  atlases.py            rewrite Resources/1024_768/pics/pvr_android/*.plist
  atlases.py --check    exit 1, naming the files, when the committed atlases differ from the list

Frames are laid out in rows on a texture no wider than 2048 points; the texture size in the
plist's metadata is the smallest power of two that holds them. Standard library only.
"""

import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LIST = os.path.join(HERE, "atlases.txt")
TABLES = os.path.join(ROOT, "Resources", "1024_768", "tables")
OUT = os.path.join(ROOT, "Resources", "1024_768", "pics", "pvr_android")
MAX_WIDTH = 2048
RANGE = re.compile(r"\{(\d+)\.\.(\d+)\}")


class ListError(Exception):
    pass


def table_frames(tables_dir):
    """Every '*.png' text a sample table names, in sorted order."""
    names = set()
    for name in sorted(os.listdir(tables_dir)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(tables_dir, name), encoding="utf-8") as f:
            rows = json.load(f)
        for row in rows if isinstance(rows, list) else []:
            for value in row.values() if isinstance(row, dict) else []:
                if isinstance(value, str) and value.endswith(".png"):
                    names.add(value)
    return sorted(names)


def expand(pattern, where="atlases.txt"):
    """'a{01..03}.png' -> a01.png, a02.png, a03.png; a name without a range stands as it is."""
    m = RANGE.search(pattern)
    if not m:
        return [pattern]
    first, last = m.group(1), m.group(2)
    if int(last) < int(first):
        raise ListError("%s: empty range in %s" % (where, pattern))
    width = len(first)
    return [pattern[: m.start()] + str(n).zfill(width) + pattern[m.end():]
            for n in range(int(first), int(last) + 1)]


def read_list(path=LIST, tables_dir=TABLES):
    """{atlas: [(frame, w, h), ...]} in list order; a frame named twice keeps its first size."""
    atlases = {}
    current = None
    seen = set()
    from_tables = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = "%s:%d" % (os.path.basename(path), number)
        if line.startswith("["):
            if not line.endswith("]") or not line[1:-1].endswith(".plist"):
                raise ListError("%s: expected [name.plist]" % where)
            current = line[1:-1]
            if current in atlases:
                raise ListError("%s: atlas %s named twice" % (where, current))
            atlases[current] = []
            continue
        if current is None:
            raise ListError("%s: frame outside an atlas" % where)
        parts = line.split()
        if parts[0] == "tables" and len(parts) == 4:
            if from_tables is None:
                from_tables = table_frames(tables_dir)
            names = [n for n in from_tables if n.startswith(parts[1])]
            if not names:
                raise ListError("%s: no table names a frame under %s" % (where, parts[1]))
            sizes = parts[2:]
        elif len(parts) == 3:
            names = expand(parts[0], where)
            sizes = parts[1:]
        else:
            raise ListError("%s: expected 'frame W H' or 'tables folder/ W H'" % where)
        try:
            w, h = int(sizes[0]), int(sizes[1])
        except ValueError:
            raise ListError("%s: sizes must be whole numbers" % where)
        if w <= 0 or h <= 0 or w > MAX_WIDTH:
            raise ListError("%s: size out of range" % where)
        for name in names:
            if name not in seen:
                seen.add(name)
                atlases[current].append((name, w, h))
    return atlases


def power_of_two(n):
    p = 1
    while p < n:
        p *= 2
    return p


def layout(frames):
    """[(name, x, y, w, h)] in rows of at most MAX_WIDTH, and the texture size."""
    placed = []
    x = y = row_height = used_width = 0
    for name, w, h in frames:
        if x + w > MAX_WIDTH:
            x, y, row_height = 0, y + row_height, 0
        placed.append((name, x, y, w, h))
        x += w
        used_width = max(used_width, x)
        row_height = max(row_height, h)
    return placed, (power_of_two(max(used_width, 1)), power_of_two(max(y + row_height, 1)))


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def plist_text(atlas, frames):
    placed, (tw, th) = layout(frames)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<plist version="1.0">',
           "<dict>",
           "    <key>frames</key>",
           "    <dict>"]
    for name, x, y, w, h in placed:
        out += ["        <key>%s</key>" % xml_text(name),
                "        <dict>",
                "            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "            <key>offset</key><string>{0,0}</string>",
                "            <key>rotated</key><false/>",
                "            <key>sourceSize</key><string>{%d,%d}</string>" % (w, h),
                "        </dict>"]
    out += ["    </dict>",
            "    <key>metadata</key>",
            "    <dict>",
            "        <key>format</key><integer>2</integer>",
            "        <key>size</key><string>{%d,%d}</string>" % (tw, th),
            "        <key>textureFileName</key><string>%s</string>" % xml_text(atlas[: -len(".plist")] + ".png"),
            "    </dict>",
            "</dict>",
            "</plist>",
            ""]
    return "\n".join(out)


def generate(path=LIST, tables_dir=TABLES):
    """{file name: plist text} for every atlas of the list, and the battle's unit sheets."""
    files = {atlas: plist_text(atlas, frames) for atlas, frames in read_list(path, tables_dir).items()}
    if HERE not in sys.path:
        sys.path.insert(0, HERE)
    import armatures  # the unit sheets follow the animations the tables name

    try:
        sheets = armatures.sheets(tables_dir)
    except armatures.DataError as e:
        raise ListError(str(e))
    for name, text in sheets.items():
        if name in files:
            raise ListError("%s: written by armatures.py, not listed here" % name)
        files[name] = text
    return files


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--out", default=OUT)
    args = parser.parse_args(argv)
    try:
        files = generate()
    except (ListError, OSError, ValueError) as e:
        print("atlases: error: %s" % e, file=sys.stderr)
        return 2
    stale = []
    for name, text in files.items():
        target = os.path.join(args.out, name)
        try:
            with open(target, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if same:
            continue
        stale.append(name)
        if not args.check:
            os.makedirs(args.out, exist_ok=True)
            with open(target, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if args.check and stale:
        print("atlases: out of date: %s" % ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
