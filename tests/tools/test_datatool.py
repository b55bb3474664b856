"""Packing tool and sample-data generator."""

import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "datatool", "datatool.py")
GENERATOR = os.path.join(ROOT, "tools", "datatool", "generate.py")
DEV_CONFIG = os.path.join(ROOT, "tools", "devserver", "dev-host.json")
RESOURCES = os.path.join(ROOT, "Resources")


def load_module(name, path):
    module_spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def run_tool(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


def write(root, rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(root, rel):
    with open(os.path.join(root, rel), "rb") as f:
        return f.read()


def files_under(root):
    out = {}
    for dirpath, _dirs, names in os.walk(root):
        for name in names:
            full = os.path.join(dirpath, name)
            out[os.path.relpath(full, root)] = full
    return out


def scramble_by_hand(data, key):
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def dev_key():
    with open(DEV_CONFIG, encoding="utf-8") as f:
        return json.load(f)["scrambleKey"].encode("ascii")


class PackTest(unittest.TestCase):
    # What the client unscrambles (tables and language files) and what it reads as it is.
    FIXTURE = {
        "1024_768/tables/constant.json": (b'[{"ID": 0, "Numerical": 5}]\n', True),
        "1024_768/tables/LanguagesFont_CN.json": ('[{"ID": 26, "Value": "提示"}]'.encode("utf-8"), True),
        "1024_768/script/battleConfig.json": (b'{"self": {}, "enemy": {}}', False),
        "1024_768/scene/HomeMap/HomeMapLayer.json": (b'{"children": []}', False),
        "1024_768/ani/hero000_1/hero000_1.ExportJson": (b'{"armature_data": []}', False),
        "1024_768/newCommon.plist": (b"<plist></plist>", False),
        "1024_768/script/teach.lua": (b"-- tables.json is only a name here\n", False),
        "1024_768/tables/empty.json": (b"", True),
    }

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, "src")
        self.out = os.path.join(self.tmp.name, "out")
        for rel, (data, _scrambled) in self.FIXTURE.items():
            write(self.src, rel, data)
        write(self.src, "README.md", b"notes for people")

    def tearDown(self):
        self.tmp.cleanup()

    def pack(self):
        result = run_tool("pack", "--config", DEV_CONFIG, "--src", self.src, "--out", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_scrambles_only_what_the_client_unscrambles(self):
        self.pack()
        key = dev_key()
        for rel, (data, scrambled) in self.FIXTURE.items():
            with self.subTest(rel=rel):
                expected = scramble_by_hand(data, key) if scrambled else data
                self.assertEqual(read(self.out, rel), expected)
        self.assertFalse(os.path.exists(os.path.join(self.out, "README.md")))

    def test_unpack_restores_every_packed_file(self):
        self.pack()
        back = os.path.join(self.tmp.name, "back")
        result = run_tool("unpack", "--config", DEV_CONFIG, "--src", self.out, "--out", back)
        self.assertEqual(result.returncode, 0, result.stderr)
        restored = files_under(back)
        self.assertEqual(sorted(restored), sorted(self.FIXTURE))
        for rel, (data, _scrambled) in self.FIXTURE.items():
            self.assertEqual(read(back, rel), data, rel)

    def test_repacking_drops_files_whose_source_is_gone_and_nothing_else(self):
        self.pack()
        write(self.out, "1024_768/tables/kept_by_someone_else.json", b"[]")
        os.unlink(os.path.join(self.src, "1024_768/scene/HomeMap/HomeMapLayer.json"))
        self.pack()
        self.assertFalse(os.path.exists(os.path.join(self.out, "1024_768/scene/HomeMap/HomeMapLayer.json")))
        self.assertTrue(os.path.exists(os.path.join(self.out, "1024_768/tables/kept_by_someone_else.json")))

    def test_out_inside_src_is_refused(self):
        result = run_tool("pack", "--config", DEV_CONFIG, "--src", self.src, "--out",
                          os.path.join(self.src, "packaged"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("outside", result.stderr)

    def test_bad_key_gives_a_clear_error_and_packs_nothing(self):
        cases = {
            "missing file": None,
            "not json": b'{"scrambleKey": ',
            "no key": b'{"loginServer": {}}',
            "key not a text": b'{"scrambleKey": 38}',
            "key too short": b'{"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuu"}',
            "key too long": b'{"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuusx"}',
            "key not ascii": '{"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuu\u00e9"}'.encode("utf-8"),
        }
        for name, content in cases.items():
            with self.subTest(name):
                config = os.path.join(self.tmp.name, name.replace(" ", "_") + ".json")
                if content is not None:
                    write(self.tmp.name, os.path.basename(config), content)
                out = os.path.join(self.tmp.name, "out_" + name.replace(" ", "_"))
                result = run_tool("pack", "--config", config, "--src", self.src, "--out", out)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn("datatool: error:", result.stderr)
                self.assertIn(config, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertFalse(os.path.exists(out))


class CheckTest(unittest.TestCase):
    def test_names_each_file_that_does_not_load(self):
        with tempfile.TemporaryDirectory() as tmp:
            write(tmp, "1024_768/tables/good.json", b'[{"ID": 1}]')
            write(tmp, "1024_768/tables/broken.json", b'[{"ID": 1},')
            write(tmp, "1024_768/tables/object.json", b'{"ID": 1}')
            write(tmp, "1024_768/tables/latin1.json", b'[{"Value": "caf\xe9"}]')
            write(tmp, "1024_768/scene/object_is_fine_here.json", b'{"ID": 1}')
            result = run_tool("check", "--src", tmp)
        self.assertEqual(result.returncode, 1)
        failed = sorted(line.split(":")[0] for line in result.stdout.splitlines() if line.startswith("FAILED"))
        self.assertEqual(failed, ["FAILED 1024_768/tables/broken.json", "FAILED 1024_768/tables/latin1.json",
                                  "FAILED 1024_768/tables/object.json"])

    def test_packed_sample_data_loads_with_the_key_and_not_without(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.assertEqual(run_tool("pack", "--config", DEV_CONFIG, "--src", RESOURCES, "--out", tmp).returncode, 0)
            with_key = run_tool("check", "--src", tmp, "--config", DEV_CONFIG)
            without_key = run_tool("check", "--src", tmp)
        self.assertEqual(with_key.returncode, 0, with_key.stdout)
        self.assertEqual(without_key.returncode, 1)


class SampleDataTest(unittest.TestCase):
    def test_sample_data_round_trips_through_pack_and_unpack(self):
        with tempfile.TemporaryDirectory() as tmp:
            packed, back = os.path.join(tmp, "packed"), os.path.join(tmp, "back")
            self.assertEqual(run_tool("pack", "--config", DEV_CONFIG, "--src", RESOURCES, "--out", packed).returncode, 0)
            self.assertEqual(run_tool("unpack", "--config", DEV_CONFIG, "--src", packed, "--out", back).returncode, 0)
            originals = {rel: full for rel, full in files_under(RESOURCES).items() if not rel.endswith(".md")}
            restored = files_under(back)
            self.assertEqual(sorted(restored), sorted(originals))
            for rel, full in originals.items():
                with open(full, "rb") as a, open(restored[rel], "rb") as b:
                    self.assertEqual(a.read(), b.read(), rel)

    def test_generator_reproduces_the_committed_files(self):
        generate = load_module("generate", GENERATOR)
        files, index_text = generate.build(RESOURCES)
        for rel, text in sorted(files.items()):
            with self.subTest(rel=rel):
                with open(os.path.join(RESOURCES, rel), encoding="utf-8", newline="") as f:
                    self.assertEqual(f.read(), text, "run tools/datatool/generate.py and commit its output")
        with open(os.path.join(ROOT, "tools", "datatool", "text_ids.json"), encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), index_text)


if __name__ == "__main__":
    unittest.main()
