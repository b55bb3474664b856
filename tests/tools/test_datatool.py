"""Packing tool and sample-data generator."""

import importlib.util
import json
import os
import plistlib
import re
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


ATLASES = os.path.join(ROOT, "tools", "datatool", "atlases.py")
ATLAS_DIR = os.path.join(RESOURCES, "1024_768", "pics", "pvr_android")
# A quoted literal ending in .png or .plist; format patterns ("frame/BaseRect%d.png") included.
NAME_LITERAL = re.compile(r'"([^"\s]+\.(?:png|plist))"')


def code_literals():
    """{literal: first file naming it} for the .png and .plist literals of Classes/."""
    found = {}
    for dirpath, _dirs, names in os.walk(os.path.join(ROOT, "Classes")):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8") as f:
                for literal in NAME_LITERAL.findall(f.read()):
                    found.setdefault(literal, os.path.relpath(path, ROOT))
    return found


def pattern_regex(literal):
    """A format pattern as a regex over frame names: %d a number, %s and {...} any text."""
    out, i = "", 0
    while i < len(literal):
        m = re.match(r"%0?\d*d|%s|\{[^}]*\}", literal[i:])
        if m:
            out += r"\d+" if m.group(0).endswith("d") else ".+"
            i += len(m.group(0))
        else:
            out += re.escape(literal[i])
            i += 1
    return re.compile(out + "$")


class AtlasTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tool = load_module("atlases", ATLASES)
        cls.generated = cls.tool.generate()
        cls.frames = {}
        for atlas in sorted(cls.generated):
            with open(os.path.join(ATLAS_DIR, atlas), "rb") as f:
                for frame in plistlib.load(f)["frames"]:
                    cls.frames.setdefault(frame, atlas)

    def test_committed_atlases_are_the_output_of_the_list(self):
        committed = sorted(n for n in os.listdir(ATLAS_DIR) if n.endswith(".plist"))
        self.assertEqual(committed, sorted(self.generated), "run tools/datatool/atlases.py")
        for atlas, text in self.generated.items():
            with open(os.path.join(ATLAS_DIR, atlas), encoding="utf-8", newline="") as f:
                self.assertEqual(f.read(), text, "run tools/datatool/atlases.py and commit " + atlas)

    def test_every_frame_and_atlas_the_code_names_is_in_the_sample_data(self):
        for literal, where in sorted(code_literals().items()):
            name = literal.rsplit("/", 1)[-1]
            is_pattern = bool(re.search(r"%|\{", literal))
            with self.subTest(literal=literal, file=where):
                if literal.endswith(".plist"):
                    if "/" in literal or is_pattern or name == ".plist":
                        continue  # armature sheets are built from their animation's name
                    self.assertTrue(os.path.exists(os.path.join(ATLAS_DIR, literal)),
                                    "%s names atlas %s; add it to tools/datatool/atlases.txt" % (where, literal))
                elif "/" not in literal:
                    continue  # a suffix, not a frame
                elif is_pattern:
                    regex = pattern_regex(literal)
                    self.assertTrue(any(regex.match(f) for f in self.frames),
                                    "%s names frames %s; none is in a sample atlas" % (where, literal))
                else:
                    self.assertTrue(literal in self.frames,
                                    "%s names frame %s; add it to tools/datatool/atlases.txt" % (where, literal))

    def test_every_frame_the_tables_name_is_in_an_atlas(self):
        missing = [n for n in self.tool.table_frames(self.tool.TABLES) if n not in self.frames]
        self.assertEqual(missing, [])

    def test_frames_keep_their_sizes_and_fit_their_texture(self):
        with open(os.path.join(ATLAS_DIR, "newCommon.plist"), "rb") as f:
            common = plistlib.load(f)
        self.assertEqual(common["frames"]["commonBar/loadingCircle.png"]["sourceSize"], "{64,64}")
        self.assertIn("frame/BaseRect5.png", common["frames"])
        self.assertIn("frame/frame_012.png", common["frames"])
        for atlas in self.generated:
            with open(os.path.join(ATLAS_DIR, atlas), "rb") as f:
                data = plistlib.load(f)
            tw, th = map(int, re.findall(r"\d+", data["metadata"]["size"]))
            rects = []
            for frame in data["frames"].values():
                x, y, w, h = map(int, re.findall(r"\d+", frame["frame"]))
                self.assertLessEqual(x + w, tw, atlas)
                self.assertLessEqual(y + h, th, atlas)
                rects.append((x, y, w, h))
            for i, a in enumerate(rects):
                for b in rects[i + 1:]:
                    overlap = a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
                    self.assertFalse(overlap, "%s: %s overlaps %s" % (atlas, a, b))

    def test_malformed_lists_are_refused_with_the_line(self):
        cases = {
            "frame before an atlas": "a/b.png 1 1\n",
            "missing size": "[x.plist]\na/b.png 1\n",
            "size not a number": "[x.plist]\na/b.png one 1\n",
            "empty range": "[x.plist]\na/b{5..1}.png 1 1\n",
            "atlas twice": "[x.plist]\na/b.png 1 1\n[x.plist]\n",
            "no table frame": "[x.plist]\ntables nothingHere/ 1 1\n",
        }
        with tempfile.TemporaryDirectory() as tmp:
            for name, text in cases.items():
                with self.subTest(name):
                    path = os.path.join(tmp, "list.txt")
                    write(tmp, "list.txt", text.encode("utf-8"))
                    with self.assertRaisesRegex(self.tool.ListError, r"list\.txt:\d+"):
                        self.tool.read_list(path, self.tool.TABLES)

ARMATURES = os.path.join(ROOT, "tools", "datatool", "armatures.py")
HOME_ASSETS = os.path.join(ROOT, "tools", "datatool", "home_assets.py")


class BattleAnimationTest(unittest.TestCase):
    """The battle animations, particle files and unit sheets follow the table rows."""

    @classmethod
    def setUpClass(cls):
        cls.tool = load_module("armatures", ARMATURES)
        cls.tables = cls.tool.load_tables(RESOURCES)

    def test_no_animation_or_particle_file_is_left_over(self):
        written = set(self.tool.build(RESOURCES))
        # The home city's animations share the folder and come from their own generator.
        home = load_module("home_assets", HOME_ASSETS)
        written |= {os.path.join("1024_768", path) for path in home.generate()}
        for folder in (self.tool.ANI, self.tool.PARTICLES):
            for rel in files_under(os.path.join(RESOURCES, folder)):
                path = os.path.join(folder, rel)
                self.assertIn(path, written, "%s is written by no generator; remove it" % path)

    def test_every_name_the_rows_give_is_written(self):
        written = set(self.tool.build(RESOURCES))
        names = {n for looks in self.tool.hero_looks(self.tables).values() for n in looks}
        names |= {n for looks in self.tool.soldier_looks(self.tables).values() for n in looks}
        names |= set(self.tool.skill_effects(self.tables)[0])
        names |= {r["AniResource"] for r in self.tables["BuffState.json"] if r["AniResource"]}
        names |= {r["AniResName"] for r in self.tables["Boss.json"]}
        for name in sorted(names):
            self.assertIn(os.path.join(self.tool.ANI, name, name + ".ExportJson"), written, name)
            self.assertIn(os.path.join(self.tool.ANI, name, name + "0.plist"), written, name)
        for name in self.tool.skill_effects(self.tables)[1]:
            self.assertIn(os.path.join(self.tool.PARTICLES, name), written, name)

    def test_a_hit_animation_keys_its_effect_event_inside_the_movement(self):
        rows = [{"ID": "a_1_1", "PreEffectType": 0, "PreEffect": "castA", "BulletEffectType": 0,
                 "BulletEffect": "flyA", "BombEffectType": 0, "BombEffect": "castA"}]
        tables = dict(self.tables, **{"SkillAttribute.json": rows, "ActiveSkillDetail.json": []})
        out, _particles, _sheets = self.tool.collect(tables)
        # Used as casting and hit effect: the hit's needs win.
        doc = json.loads(out.files[os.path.join(self.tool.ANI, "castA", "castA.ExportJson")])
        default = doc["animations"][0]["movements"][0]
        self.assertEqual(default["name"], "Default")
        self.assertFalse(default["loop"])
        self.assertEqual([e["name"] for e in default["events"]], ["effect"])
        self.assertLess(default["events"][0]["frame"], default["duration"])
        fly = json.loads(out.files[os.path.join(self.tool.ANI, "flyA", "flyA.ExportJson")])
        self.assertTrue(fly["animations"][0]["movements"][0]["loop"])

    def test_sheet_numbers_outside_the_lists_and_unsafe_particle_names_are_refused(self):
        cases = {
            "hero sheet 11": ("HeroProperty.json", [{"Type": 0, "AniResName1": "hero011_1"}]),
            "hero name too short": ("HeroProperty.json", [{"Type": 0, "AniResName1": "hero"}]),
            "soldier sheet 12": ("SoldiersInstitute.json", [{"Type": 0, "AniResNameLv1": "soldier012_1"}]),
            "animation path": ("BuffState.json", [{"BuffTypeId": 0, "AniResource": "../buff"}]),
            "particle path": ("SkillAttribute.json", [{"ID": "a_1_1", "BombEffectType": 1,
                                                       "BombEffect": "../../evil"}]),
        }
        for label, (table, rows) in cases.items():
            with self.subTest(label):
                tables = dict(self.tables, **{table: rows})
                with self.assertRaises(self.tool.DataError):
                    self.tool.collect(tables)
                    for name in self.tool.skill_effects(tables)[1]:
                        self.tool.particle_path(name)


if __name__ == "__main__":
    unittest.main()
