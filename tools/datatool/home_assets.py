#!/usr/bin/env python3
"""Writes the sample home-city art: the building armatures named by HomeBuildProperty.json, the
effect and bird armatures, the login's camp-choice armature, the digit fonts of the rising numbers,
and the two home map scene files with their tiled maps.

  python3 tools/datatool/home_assets.py            write them under Resources/1024_768/
  python3 tools/datatool/home_assets.py --check    report files that differ (exit 1)

Armatures follow engine/FORMATS.md: ani/N/N.ExportJson with one sheet ani/N/N0.plist holding the
frames its displays name. Output is deterministic.
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "Resources", "1024_768")
TABLE = os.path.join(RES, "tables", "HomeBuildProperty.json")

TILE_W, TILE_H = 64, 32
MAP_COLS, MAP_ROWS = 32, 48  # 2048 x 1536 points

BUILDING_MOVES = [("Default", 40, True), ("Lock", 20, True), ("Unlock", 20, True), ("Select", 10, False),
                  ("Selected", 20, True), ("Restore", 10, False), ("Release", 10, False)]
EFFECTS = {
    "BuildingLeveUpEffect": ([("Default", 30, False)], (128, 128)),
    "create": ([("Default", 40, True)], (160, 120)),
    "GoldCollect": ([("Default", 24, False)], (96, 96)),
    "WaterCrystalCollect": ([("Default", 24, False)], (96, 96)),
    "MagicCrystalCollect": ([("Default", 24, False)], (96, 96)),
    "Birds": ([("Fly0", 30, True), ("Fly1", 36, True), ("Fly2", 42, True)], (40, 20)),
    # The hero screens: level-up, star-up and skill level-up bursts, and the unlock presentation.
    "HeroLvUp": ([("Default", 40, False)], (160, 160)),
    "HeroStartLvUp": ([("Default", 40, False)], (160, 160)),
    "SkillLevelUP": ([("Default", 30, False)], (80, 80)),
    "UnlockHeroAni": ([("Default1", 60, False), ("Default2", 40, True)], (400, 400)),
    # The quiz's verdict on an answer.
    "judgement": ([("yes", 60, False), ("no", 60, False)], (160, 160)),
}


def plist(frames):
    """An atlas of format 2 with the frames in one row (engine/FORMATS.md)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    x = 0
    height = 1
    for name, (w, h) in frames:
        out += [f"        <key>{name}</key>", "        <dict>",
                f"            <key>frame</key><string>{{{{{x},0}},{{{w},{h}}}}}</string>",
                "            <key>offset</key><string>{0,0}</string>",
                "            <key>rotated</key><false/>",
                f"            <key>sourceSize</key><string>{{{w},{h}}}</string>", "        </dict>"]
        x += w
        height = max(height, h)
    size_w = 1
    while size_w < x:
        size_w *= 2
    size_h = 1
    while size_h < height:
        size_h *= 2
    out += ["    </dict>", "    <key>metadata</key>", "    <dict>", "        <key>format</key><integer>2</integer>",
            f"        <key>size</key><string>{{{size_w},{size_h}}}</string>", "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out)


def armature(name, moves, size):
    w, h = size
    frame = f"{name}/body.png"
    desc = {
        "frameRate": 60,
        "armatures": [{"name": name, "bones": [
            {"name": "body", "parent": "", "x": 0, "y": h // 2, "z": 0,
             "displays": [{"type": "sprite", "name": frame, "width": w, "height": h}]}]}],
        "animations": [{"name": name, "movements": [
            {"name": m, "duration": d, "loop": loop, "tweenEasing": 0,
             "bones": {"body": [{"frame": 0, "x": 0, "y": 0}, {"frame": d, "x": 0, "y": 0}]}}
            for m, d, loop in moves]}],
    }
    text = json.dumps(desc, indent=1, ensure_ascii=False) + "\n"
    return {f"ani/{name}/{name}.ExportJson": text, f"ani/{name}/{name}0.plist": plist([(frame, (w, h))])}


def camp_choice():
    """The login's camp choice: the two camps side by side, one bone each."""
    bones = [("Layer21", -256, "Camp/left.png"), ("Layer19", 256, "Camp/right.png")]
    desc = {
        "frameRate": 60,
        "armatures": [{"name": "Camp", "bones": [
            {"name": b, "x": x, "y": 0, "displays": [{"type": "sprite", "name": f, "width": 400, "height": 600}]}
            for b, x, f in bones]}],
        "animations": [{"name": "Camp", "movements": [{"name": "Intro", "duration": 90, "loop": False}]}],
    }
    text = json.dumps(desc, indent=1, ensure_ascii=False) + "\n"
    return {"ani/Camp/Camp.ExportJson": text, "ani/Camp/Camp0.plist": plist([(f, (400, 600)) for _, _, f in bones])}


def digit_font(face, width, height, chars="+-0123456789"):
    """A bitmap font of the digits and the signs, for the rising numbers and the fighting value."""
    lines = [f'info face="{face}" size={height}', f"common lineHeight={height + 4} base={height} scaleW=256 scaleH=64 pages=1",
             f'page id=0 file="{face}.png"', f"chars count={len(chars)}"]
    for i, c in enumerate(chars):
        lines.append(f"char id={ord(c)} x={i * width} y=0 width={width} height={height} xoffset=0 yoffset=0 "
                     f"xadvance={width} page=0")
    return {f"fonts/{face}.fnt": "\n".join(lines) + "\n"}


def tmx(camp):
    blocked = []
    for row in range(MAP_ROWS):
        # The map's outer ring and a river row are blocked.
        blocked.append(",".join("2" if row in (0, MAP_ROWS - 1, 24) or col in (0, MAP_COLS - 1) else "0"
                                for col in range(MAP_COLS)))
    ground = ",\n".join(",".join(["1"] * MAP_COLS) for _ in range(MAP_ROWS))
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<map version="1.0" orientation="orthogonal" width="{MAP_COLS}" height="{MAP_ROWS}" '
        f'tilewidth="{TILE_W}" tileheight="{TILE_H}">',
        f' <properties><property name="camp" value="{camp}"/></properties>',
        f' <tileset firstgid="1" name="ground" tilewidth="{TILE_W}" tileheight="{TILE_H}">',
        f'  <image source="ground.png" width="{TILE_W * 2}" height="{TILE_H}"/>',
        '  <tile id="1"><properties><property name="TiledAttriBarrier" value="1"/></properties></tile>',
        " </tileset>",
        f' <layer name="Ground" width="{MAP_COLS}" height="{MAP_ROWS}">',
        f'  <data encoding="csv">\n{ground}\n</data>',
        " </layer>",
        f' <layer name="BlockLayer" width="{MAP_COLS}" height="{MAP_ROWS}" opacity="0.5">',
        '  <data encoding="csv">\n' + ",\n".join(blocked) + "\n</data>",
        " </layer>",
        "</map>",
        "",
    ])


def scene(camp):
    folder, layer = ("HomeMap", "HomeMapLayer") if camp == 1 else ("HomeMap2", "HomeMapLayer2")
    children = [{"name": "Map", "tag": 10003, "x": 0, "y": 0, "z": 0,
                 "components": [{"type": "TiledMap", "file": f"scene/{folder}/{layer}.tmx"}]}]
    if camp == 1:
        children.append({"name": "Sky", "tag": 10012, "x": MAP_COLS * TILE_W // 2, "y": MAP_ROWS * TILE_H // 2,
                         "z": 5, "components": [{"type": "Sprite", "frame": "homeMap/sky.png"}]})
    doc = {"name": layer, "tag": 10000, "x": 0, "y": 0, "children": children}
    return {f"scene/{folder}/{layer}.json": json.dumps(doc, indent=1) + "\n", f"scene/{folder}/{layer}.tmx": tmx(camp)}


def generate():
    with open(TABLE, encoding="utf-8") as f:
        rows = json.load(f)
    files = {}
    for row in rows:
        area = int(row.get("AreaSize", 1))
        for i in range(1, 21):
            name = row.get(f"ResAniName{i}", "")
            if name:
                files.update(armature(name, BUILDING_MOVES, (area * TILE_W, area * TILE_H * 2)))
    for name, (moves, size) in sorted(EFFECTS.items()):
        files.update(armature(name, moves, size))
    files.update(camp_choice())
    for face in ("add_blood_font", "lose_blood_font", "Battle_Number", "numbertime", "list_font"):
        files.update(digit_font(face, 16, 24))
    # The quiz's numbers and its countdown.
    files.update(digit_font("add_Activity_font", 16, 24, "+-0123456789:"))
    files.update(scene(1))
    files.update(scene(2))
    return files


def main(argv):
    check = "--check" in argv
    differ = []
    for rel, text in sorted(generate().items()):
        path = os.path.join(RES, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8", newline="") as f:
                old = f.read()
        if old == text:
            continue
        differ.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    if check:
        for rel in differ:
            print("differs:", rel)
        return 1 if differ else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
