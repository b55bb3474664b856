#!/usr/bin/env python3
"""Packs the plain sample data set into the layout the client reads.

  datatool.py pack   --config HOST.json --src Resources --out DIR
  datatool.py unpack --config HOST.json --src DIR --out PLAIN_DIR
  datatool.py check  --src DIR [--config HOST.json]

pack copies every file of --src into --out under the same relative path and
XOR-scrambles the files the client unscrambles on load (see is_scrambled);
unpack reverses it; check parses every JSON file and names the ones that fail.
The key is the host configuration's "scrambleKey". Standard library only.
"""

import argparse
import json
import os
import sys
import tempfile

KEY_LENGTH = 31
MANIFEST = ".datatool-manifest"
JSON_SUFFIXES = (".json", ".ExportJson")


class DataToolError(Exception):
    pass


def load_key(config_path):
    """The 31-byte key from the host configuration, or DataToolError saying what is wrong."""
    try:
        with open(config_path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise DataToolError("cannot read config %s: %s" % (config_path, e.strerror or e))
    try:
        config = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        raise DataToolError("config %s is not valid JSON: %s" % (config_path, e))
    if not isinstance(config, dict) or "scrambleKey" not in config:
        raise DataToolError('config %s has no "scrambleKey"' % config_path)
    key = config["scrambleKey"]
    if not isinstance(key, str):
        raise DataToolError('"scrambleKey" in %s must be a text, not %s' % (config_path, type(key).__name__))
    if not key.isascii() or not key.isprintable():
        raise DataToolError('"scrambleKey" in %s must be printable ASCII' % config_path)
    if len(key) != KEY_LENGTH:
        raise DataToolError('"scrambleKey" in %s must be %d characters, it has %d'
                            % (config_path, KEY_LENGTH, len(key)))
    return key.encode("ascii")


def xor(data, key):
    """data[i] ^ key[i % 31]; the same call scrambles and unscrambles."""
    n = len(data)
    if n == 0:
        return b""
    stream = (key * (n // len(key) + 1))[:n]
    return (int.from_bytes(data, "little") ^ int.from_bytes(stream, "little")).to_bytes(n, "little")


def is_scrambled(rel):
    """Whether the client reads this file (path relative to the data root) through its unscrambler.

    The table loader and the language loader read "tables/<name>.json" through the
    search paths; both unscramble the whole file. "battleConfig.json" is the one
    JSON file the client reads plainly. Editor scene files, armature descriptions
    (.ExportJson), plists, maps and scripts are read by the engine as they are.
    """
    parts = rel.replace(os.sep, "/").split("/")
    name = parts[-1]
    return name.endswith(".json") and name != "battleConfig.json" and "tables" in parts[:-1]


def is_packed(rel):
    """Files of --src that belong in the packaged layout (documentation and hidden files do not)."""
    parts = rel.replace(os.sep, "/").split("/")
    return not any(p.startswith(".") for p in parts) and not parts[-1].endswith(".md")


def walk(root):
    """Relative paths of the regular files under root, sorted."""
    out = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            full = os.path.join(dirpath, name)
            if os.path.isfile(full):
                out.append(os.path.relpath(full, root))
    return sorted(out)


def write_if_changed(path, data):
    """Writes through a temporary file so a reader never sees half a file; leaves equal files alone."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path) or ".", prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise
    return True


def parse_problem(rel, data):
    """None when data is what the client can load, else a short reason."""
    try:
        value = json.loads(data.decode("utf-8-sig" if rel.endswith(".ExportJson") else "utf-8"))
    except UnicodeDecodeError as e:
        return "not UTF-8 (%s)" % e.reason
    except ValueError as e:
        return str(e)
    if is_scrambled(rel) and not isinstance(value, list):
        return "the top level is %s, an array is expected" % type(value).__name__
    return None


def check_dir(inside):
    if not os.path.isdir(inside):
        raise DataToolError("%s is not a folder" % inside)


def check_out(src, out):
    s, o = os.path.realpath(src), os.path.realpath(out)
    if s == o or o.startswith(s + os.sep) or s.startswith(o + os.sep):
        raise DataToolError("--out %s must lie outside --src %s" % (out, src))


def read_manifest(out):
    try:
        with open(os.path.join(out, MANIFEST), encoding="utf-8") as f:
            listed = json.load(f)
        return [p for p in listed if isinstance(p, str)] if isinstance(listed, list) else []
    except (OSError, ValueError):
        return []


def pack(key, src, out, log=sys.stderr):
    check_dir(src)
    check_out(src, out)
    files = [rel for rel in walk(src) if is_packed(rel)]
    scrambled = 0
    for rel in files:
        with open(os.path.join(src, rel), "rb") as f:
            data = f.read()
        if rel.endswith(JSON_SUFFIXES):
            problem = parse_problem(rel, data)
            if problem:
                # Still packed: the client logs and survives a broken file, and `check` fails on it.
                print("datatool: warning: %s does not load: %s" % (rel, problem), file=log)
        if is_scrambled(rel):
            data = xor(data, key)
            scrambled += 1
        write_if_changed(os.path.join(out, rel), data)
    # Files packed last time whose source is gone must not keep shadowing nothing.
    root = os.path.realpath(out)
    for rel in sorted(set(read_manifest(out)) - set(files)):
        full = os.path.realpath(os.path.join(out, rel))
        if full.startswith(root + os.sep) and os.path.isfile(full):
            os.unlink(full)
    write_if_changed(os.path.join(out, MANIFEST),
                     (json.dumps(files, indent=0) + "\n").encode("utf-8"))
    return len(files), scrambled


def unpack(key, src, out):
    check_dir(src)
    check_out(src, out)
    count = 0
    for rel in walk(src):
        if os.path.basename(rel) == MANIFEST:
            continue
        with open(os.path.join(src, rel), "rb") as f:
            data = f.read()
        if is_scrambled(rel):
            data = xor(data, key)
        write_if_changed(os.path.join(out, rel), data)
        count += 1
    return count


def check(src, key=None):
    """[(rel, reason)] of the JSON files that do not load; with a key, scrambled files are unscrambled first."""
    check_dir(src)
    failures = []
    checked = 0
    for rel in walk(src):
        if not rel.endswith(JSON_SUFFIXES) or not is_packed(rel):
            continue
        with open(os.path.join(src, rel), "rb") as f:
            data = f.read()
        if key is not None and is_scrambled(rel):
            data = xor(data, key)
        checked += 1
        problem = parse_problem(rel, data)
        if problem:
            failures.append((rel, problem))
    return checked, failures


def main(argv=None):
    ap = argparse.ArgumentParser(prog="datatool.py", description=__doc__.splitlines()[0])
    sub = ap.add_subparsers(dest="command", required=True)
    p = sub.add_parser("pack", help="copy --src to --out, scrambling what the client unscrambles")
    p.add_argument("--config", required=True)
    p.add_argument("--src", required=True)
    p.add_argument("--out", required=True)
    p = sub.add_parser("unpack", help="the reverse of pack")
    p.add_argument("--config", required=True)
    p.add_argument("--src", required=True)
    p.add_argument("--out", required=True)
    p = sub.add_parser("check", help="parse every JSON file and name the ones that fail")
    p.add_argument("--src", required=True)
    p.add_argument("--config", help="unscramble with this key first (for a packed folder)")
    args = ap.parse_args(argv)
    try:
        key = load_key(args.config) if args.config else None
        if args.command == "pack":
            total, scrambled = pack(key, args.src, args.out)
            print("packed %d files (%d scrambled) into %s" % (total, scrambled, args.out))
        elif args.command == "unpack":
            print("unpacked %d files into %s" % (unpack(key, args.src, args.out), args.out))
        else:
            checked, failures = check(args.src, key)
            for rel, reason in failures:
                print("FAILED %s: %s" % (rel, reason))
            print("checked %d JSON files, %d failed" % (checked, len(failures)))
            return 1 if failures else 0
    except DataToolError as e:
        print("datatool: error: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
