#!/usr/bin/env python3
"""Writes the sample battle animations, particle files and unit sprite sheets.

Every name comes from the table rows that name it (hero and soldier looks, skills, buffs, bosses,
battle buildings) or from the fixed names the battle code plays (death, star and arrow effects, the
drop, the gate, the HUD animations). For an animation named N:

  1024_768/ani/N/N.ExportJson   bones, displays and movements (engine/FORMATS.md)
  1024_768/ani/N/N0.plist       the frames its displays show

A particle effect named P is the property list 1024_768/particles/P (the name as the table writes
it). The unit sheets "newHeroNNN.plist" (NNN 000 to 010) and "newSoldierNNN.plist" (000 to 011) list
the body frames of the unit animations whose name carries NNN, their "...Effect.plist" twins the
frames of the skill effects those units use; a number no sample unit uses holds one reserved frame.

Called by generate.py (animations and particles) and atlases.py (the sheets beside the other
atlases); standard library only.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)
import atlases  # noqa: E402

TABLES = os.path.join("1024_768", "tables")
ANI = os.path.join("1024_768", "ani")
PARTICLES = os.path.join("1024_768", "particles")
FRAME_RATE = 60

HERO_SHEETS = 11  # newHero000 .. newHero010
SOLDIER_SHEETS = 12  # newSoldier000 .. newSoldier011
HERO_SHEET_AT = 4  # the sheet number is the three characters from here in a hero animation name
SOLDIER_SHEET_AT = 7

# ---------------------------------------------------------------------------
# Bones. Armature space has y up with the unit's feet at (0, 0); the body library of a battle
# object reads the six body bones, the attack library "boneWeapon".

UNIT_BONES = [
    # name, parent, x, y, z, display w, h, anchor x
    ("boneBody", "", 0, 50, 2, 40, 50, 0.5),
    ("boneHead", "boneBody", 0, 90, 3, 30, 30, 0.5),
    ("boneLeftUpLeg", "boneBody", -9, 19, 1, 12, 18, 0.5),
    ("boneLeftDownLeg", "boneLeftUpLeg", -9, 5, 0, 10, 12, 0.5),
    ("boneRightUpLeg", "boneBody", 9, 19, 1, 12, 18, 0.5),
    ("boneRightDownLeg", "boneRightUpLeg", 9, 5, 0, 10, 12, 0.5),
    ("boneWeapon", "boneBody", 18, 55, 4, 36, 10, 0.0),
]

# Unit movements: name, length in frames, loop, frame of the "effect" event (None: no event).
HERO_MOVES = [
    ("Idle", 40, True, None), ("Run", 24, True, None),
    ("Attack1", 30, False, 18), ("Attack2", 36, False, 22),
    ("Skill1", 60, False, 40), ("Skill2", 45, False, 28), ("Skill3", 45, False, 30),
    ("Cheer", 40, True, None),
]
SOLDIER_MOVES = [("Idle", 40, True, None), ("Run", 24, True, None), ("Attack", 30, False, 18),
                 ("Cheer", 40, True, None)]
# The boss raises "effect0" to "effect2" from its three attacks.
BOSS_MOVES = [
    ("Idle", 60, True, None), ("Attack0", 90, False, ("effect0", 50)), ("Attack1", 80, False, ("effect1", 45)),
    ("Attack2", 50, False, ("effect2", 30)), ("Cheer", 60, True, None), ("Dead", 60, False, None),
    ("Roar", 120, False, None), ("Dizzy", 60, True, None),
]

# Display size factor by look.
SOLDIER_SIZE = 0.8
BOSS_SIZE = 3.5

# Battle buildings by BattleBuildingType: body size.
BUILDING_SIZE = {0: (200, 220), 1: (120, 300), 2: (140, 120), 3: (60, 150)}

# Skill effect roles: display size, movement length, loop, frame of the "effect" event.
EFFECT_ROLES = {
    "pre": ((60, 60), 24, False, None),
    "bullet": ((40, 16), 12, True, None),
    "bomb": ((100, 100), 30, False, 12),
}
# A name used in several roles takes the first of these (a hit needs its "effect" event).
ROLE_ORDER = ["bomb", "pre", "bullet"]

# Particle settings by role: duration (-1 endless), particles, lifespan, speed, x spread.
PARTICLE_ROLES = {
    "pre": (0.6, 60, 0.4, 80, 20),
    "bullet": (-1, 40, 0.3, 40, 4),
    "bomb": (0.5, 120, 0.5, 160, 40),
    "fireSea": (-1, 400, 1.2, 0, 64),
    "wind": (-1, 200, 0.8, 220, 30),
    "door": (-1, 150, 1.0, 60, 20),
}
BOSS_PARTICLES = [("bossFireSea.plist", "fireSea"), ("bossWind.plist", "wind")]
BATTLE_PARTICLES = [("bossDoor.plist", "door")]

# Animations the battle code names itself: name -> (display size, movements).
FIXED_ANIMATIONS = {
    "DeadEffect": ((80, 80), [("Dead", 40, False, None)]),
    "BattleEquipMaxLev": ((50, 50), [("Default", 30, True, None)]),
    "BattleArrow": ((24, 30), [("Default", 30, True, None)]),
    "2": ((90, 24), [("Default", 40, True, None)]),
    "3": ((90, 24), [("Default", 40, True, None)]),
    "4": ((90, 24), [("Default", 40, True, None)]),
    "5": ((90, 24), [("Default", 40, True, None)]),
    "Drop": ((32, 32), [("Default", 30, True, None), ("Drop", 30, True, None),
                        ("DropCollect", 30, False, None)]),
    "DoorInBattle": ((110, 160), [("Default", 40, True, None)]),
    "Buff006": ((60, 40), [("Default", 30, True, None)]),
    "Buff009": ((120, 60), [("Default", 30, True, None)]),
    "Buff010": ((120, 120), [("Default", 30, True, None)]),
    "ReadyGo": ((400, 200), [("Start", 90, False, None)]),
    "SkillCDOver": ((90, 90), [("Default1", 20, False, None), ("Default2", 30, True, None)]),
    "SkillBar": ((1024, 200), [("Default1", 20, False, None), ("Default2", 30, True, None),
                               ("Default3", 20, False, None)]),
    "HeroLevelUp": ((120, 120), [("Default", 40, False, None)]),
}
BUFF_SIZE = (60, 60)


class DataError(Exception):
    pass


# ---------------------------------------------------------------------------
# Reading the tables

def load_tables(res_root, overrides=None):
    """{file name: rows} of the battle tables; overrides (freshly generated rows) win over the files."""
    names = ["HeroProperty.json", "HeroDetailInfo.json", "YHeroDetailInfo.json", "SoldiersInstitute.json",
             "soldier_iphone.json", "Ysoldier_iphone.json", "SkillAttribute.json", "ActiveSkillDetail.json",
             "BuffState.json", "Boss.json", "BattleBuildProperty.json"]
    out = {}
    for name in names:
        if overrides and name in overrides:
            out[name] = overrides[name]
            continue
        with open(os.path.join(res_root, TABLES, name), encoding="utf-8") as f:
            out[name] = json.load(f)
    return out


def numbers(composite):
    """'h_1_2_3' -> [1, 2, 3]: the loader's composite rule, tag skipped."""
    return [int(n) for n in re.findall(r"-?\d+", str(composite))]


def sheet_number(name, at, count, where):
    digits = name[at:at + 3]
    if not re.fullmatch(r"\d{3}", digits) or int(digits) >= count:
        raise DataError("%s: animation %r names sheet %r, the sheets are 000 to %03d" % (where, name, digits, count - 1))
    return int(digits)


def hero_looks(tables):
    """{hero type: [animation names in level order, no repeats]}."""
    out = {}
    for row in tables["HeroProperty.json"]:
        names = []
        for level in range(1, 51):
            name = row.get("AniResName%d" % level, "")
            if name and name not in names:
                names.append(name)
        out[row["Type"]] = names
    return out


def soldier_looks(tables):
    out = {}
    for row in tables["SoldiersInstitute.json"]:
        names = []
        for level in range(1, 11):
            name = row.get("AniResNameLv%d" % level, "")
            if name and name not in names:
                names.append(name)
        out[row["Type"]] = names
    return out


def unit_skills(tables):
    """{("hero"|"soldier", type): set of active skill ids its rows name}."""
    out = {}
    for name in ("HeroDetailInfo.json", "YHeroDetailInfo.json"):
        for row in tables[name]:
            htype = numbers(row["heroId"])[0]
            ids = out.setdefault(("hero", htype), set())
            for key in ("heroCommonSkill", "heroDerSkill1", "heroDerSkill2"):
                n = numbers(row.get(key, ""))
                if n:
                    ids.add(n[0])
    for name in ("soldier_iphone.json", "Ysoldier_iphone.json"):
        for row in tables[name]:
            stype = numbers(row["id"])[0]
            n = numbers(row.get("skillId", ""))
            if n:
                out.setdefault(("soldier", stype), set()).add(n[0])
    return out


def skill_effects(tables):
    """({animation name: role}, {particle name: role}, {skill id: [animation names]}) of the skill rows."""
    animations, particles, by_skill = {}, {}, {}

    def take(store, name, role):
        if not name:
            return
        old = store.get(name)
        if old is None or ROLE_ORDER.index(role) < ROLE_ORDER.index(old):
            store[name] = role

    for row in tables["SkillAttribute.json"]:
        skill = numbers(row["ID"])[0]
        for role, key in (("pre", "PreEffect"), ("bullet", "BulletEffect"), ("bomb", "BombEffect")):
            kind, name = row.get(key + "Type"), row.get(key, "")
            if kind == 0 and name:
                take(animations, name, role)
                by_skill.setdefault(skill, []).append(name)
            elif kind == 1 and name:
                take(particles, name, role)
    for row in tables["ActiveSkillDetail.json"]:
        skill = numbers(row["SkillId"])[0]
        # Bullet and hit animations are only read behind a casting animation.
        keys = [("pre", "PreEffectAni")]
        if row.get("PreEffectAni"):
            keys += [("bullet", "BulletEffectAni"), ("bomb", "ExplodeEffectAni")]
        for role, key in keys:
            name = row.get(key, "")
            if isinstance(name, str) and name:
                take(animations, name, role)
                by_skill.setdefault(skill, []).append(name)
    for names in by_skill.values():
        names[:] = sorted(set(names))
    return animations, particles, by_skill


# ---------------------------------------------------------------------------
# Writing

def frame_name(animation, part):
    return "%s/%s.png" % (animation, part)


def scaled(n, factor):
    return max(1, int(round(n * factor)))


def unit_bones(animation, factor):
    bones = []
    for name, parent, x, y, z, w, h, ax in UNIT_BONES:
        bones.append({"name": name, "parent": parent, "x": int(round(x * factor)), "y": int(round(y * factor)),
                      "z": z, "displays": [{"type": "sprite", "name": frame_name(animation, name[4:].lower()),
                                            "width": scaled(w, factor), "height": scaled(h, factor),
                                            "anchorX": ax, "anchorY": 0.5}]})
    return bones


def unit_keyframes(move, length, factor):
    """A little motion per movement: legs swing when running, the weapon strikes when attacking."""
    half = length // 2
    step = scaled(4, factor)
    if move == "Run":
        return {"boneLeftUpLeg": [{"frame": 0, "x": -step, "y": 0}, {"frame": half, "x": step, "y": 0},
                                  {"frame": length, "x": -step, "y": 0}],
                "boneRightUpLeg": [{"frame": 0, "x": step, "y": 0}, {"frame": half, "x": -step, "y": 0},
                                   {"frame": length, "x": step, "y": 0}]}
    if move.startswith(("Attack", "Skill")):
        reach = scaled(10, factor)
        return {"boneWeapon": [{"frame": 0, "x": 0, "y": 0}, {"frame": half, "x": reach, "y": -reach // 2},
                               {"frame": length, "x": 0, "y": 0}]}
    if move in ("Idle", "Cheer", "Dizzy", "Roar"):
        lift = scaled(2 if move == "Idle" else 6, factor)
        return {"boneBody": [{"frame": 0, "x": 0, "y": 0}, {"frame": half, "x": 0, "y": lift},
                             {"frame": length, "x": 0, "y": 0}]}
    return {}


def movement(name, length, loop, event, bone, keyframes=None):
    m = {"name": name, "duration": length, "loop": loop, "tweenEasing": 0}
    if event is not None:
        event_name, frame = event if isinstance(event, tuple) else ("effect", event)
        m["events"] = [{"frame": frame, "name": event_name, "bone": bone}]
    if keyframes:
        m["bones"] = keyframes
    return m


def description(animation, bones, movements):
    """Plain JSON with one bone or movement per line, easy to diff."""
    def lines(items):
        return ",\n".join("    " + json.dumps(i, ensure_ascii=False) for i in items)

    name = json.dumps(animation, ensure_ascii=False)
    return ('{\n "frameRate": %d,\n'
            ' "armatures": [{"name": %s, "bones": [\n%s\n ]}],\n'
            ' "animations": [{"name": %s, "movements": [\n%s\n ]}]\n}\n'
            % (FRAME_RATE, name, lines(bones), name, lines(movements)))


def frames_of(bones):
    out = []
    for bone in bones:
        for d in bone["displays"]:
            out.append((d["name"], d["width"], d["height"]))
    return out


class Output:
    def __init__(self):
        self.files = {}
        self.frames = {}  # animation -> [(frame, w, h)]

    def animation(self, name, bones, movements):
        if name in self.frames:
            return
        folder = os.path.join(ANI, plain_name(name, "animation"))
        self.files[os.path.join(folder, name + ".ExportJson")] = description(name, bones, movements)
        sheet = name + "0.plist"
        self.frames[name] = frames_of(bones)
        self.files[os.path.join(folder, sheet)] = atlases.plist_text(sheet, self.frames[name])

    def single(self, name, size, moves):
        """A one-bone effect: the bone sits on the effect's middle, so the effect is centred on its node."""
        w, h = size
        bones = [{"name": "boneEffect", "parent": "", "x": 0, "y": 0, "z": 0,
                  "displays": [{"type": "sprite", "name": frame_name(name, "effect"), "width": w, "height": h}]}]
        self.animation(name, bones, [movement(m, n, loop, ev, "boneEffect") for m, n, loop, ev in moves])

    def unit(self, name, moves, factor):
        bones = unit_bones(name, factor)
        self.animation(name, bones, [movement(m, n, loop, ev, "boneWeapon", unit_keyframes(m, n, factor))
                                     for m, n, loop, ev in moves])

    def building(self, name, size):
        w, h = size
        bones = [{"name": "boneBody", "parent": "", "x": 0, "y": h // 2, "z": 0,
                  "displays": [{"type": "sprite", "name": frame_name(name, "body"), "width": w, "height": h}]}]
        self.animation(name, bones, [movement("Normal", 40, True, None, "boneBody"),
                                     movement("Destroyed", 30, False, None, "boneBody",
                                              {"boneBody": [{"frame": 0, "x": 0, "y": 0},
                                                            {"frame": 30, "x": 0, "y": -h // 4}]})])


def particle_text(name, role):
    duration, count, life, speed, spread = PARTICLE_ROLES[role]
    texture = "particle_%s.png" % role

    def real(v):
        return "<real>%s</real>" % (("%g" % v) if v != int(v) else "%d" % v)

    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, value in (("duration", real(duration)), ("maxParticles", "<integer>%d</integer>" % count),
                       ("particleLifespan", real(life)), ("emitterType", "<integer>0</integer>"),
                       ("positionType", "<integer>2</integer>"), ("angle", real(90)), ("speed", real(speed)),
                       ("sourcePositionVariancex", real(spread)), ("sourcePositionVariancey", real(spread // 4)),
                       ("textureFileName", "<string>%s</string>" % atlases.xml_text(texture))):
        out.append("    <key>%s</key>" % key)
        out.append("    %s" % value)
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)


def plain_name(name, what):
    """A row's name becomes a file or folder name: nothing that leaves its folder."""
    if not name or name.startswith(".") or "/" in name or "\\" in name:
        raise DataError("%s name %r is not a plain file name" % (what, name))
    return name


def particle_path(name):
    return os.path.join(PARTICLES, plain_name(name, "particle"))


def collect(tables):
    """(Output with every animation, {particle name: role}, {sheet file: frames})."""
    out = Output()
    heroes, soldiers = hero_looks(tables), soldier_looks(tables)
    hero_sheet, soldier_sheet = {}, {}
    for htype, names in sorted(heroes.items()):
        for name in names:
            n = sheet_number(name, HERO_SHEET_AT, HERO_SHEETS, "HeroProperty.json type %d" % htype)
            hero_sheet.setdefault(n, set()).add(htype)
            out.unit(name, HERO_MOVES, 1.0)
    for stype, names in sorted(soldiers.items()):
        for name in names:
            n = sheet_number(name, SOLDIER_SHEET_AT, SOLDIER_SHEETS, "SoldiersInstitute.json type %d" % stype)
            soldier_sheet.setdefault(n, set()).add(stype)
            out.unit(name, SOLDIER_MOVES, SOLDIER_SIZE)
    for row in tables["Boss.json"]:
        if row.get("AniResName"):
            out.unit(row["AniResName"], BOSS_MOVES, BOSS_SIZE)
    for row in tables["BattleBuildProperty.json"]:
        size = BUILDING_SIZE.get(row["BattleBuildingType"], (100, 100))
        for i in range(10):
            if row.get("ResAniName%d" % i):
                out.building(row["ResAniName%d" % i], size)
        for i in range(3):
            if row.get("ResFalling%d" % i):
                out.single(row["ResFalling%d" % i], (40, 40), [("Default", 30, False, None)])
    for row in tables["BuffState.json"]:
        if row.get("AniResource"):
            out.single(row["AniResource"], BUFF_SIZE, [("Default", 30, True, None)])
    animations, particles, by_skill = skill_effects(tables)
    for name, role in sorted(animations.items()):
        size, length, loop, event = EFFECT_ROLES[role]
        out.single(name, size, [("Default", length, loop, event)])
    for name, (size, moves) in FIXED_ANIMATIONS.items():
        out.single(name, size, moves)
    for name, role in BOSS_PARTICLES + BATTLE_PARTICLES:
        particles.setdefault(name, role)

    skills = unit_skills(tables)
    sheets = {}

    def unit_sheet(prefix, count, at, by_number, looks, kind):
        for n in range(count):
            body, effect = [], []
            for utype in sorted(by_number.get(n, ())):
                body += [f for name in looks[utype] if int(name[at:at + 3]) == n for f in out.frames[name]]
                for skill in sorted(skills.get((kind, utype), ())):
                    for name in by_skill.get(skill, []):
                        effect += out.frames[name]
            base = "new%s%03d" % (prefix, n)
            # A number no sample unit uses keeps one reserved frame, so the sheet still loads.
            sheets[base + ".plist"] = unique(body) or [("%s/reserved.png" % base, 2, 2)]
            sheets[base + "Effect.plist"] = unique(effect) or [("%sEffect/reserved.png" % base, 2, 2)]

    unit_sheet("Hero", HERO_SHEETS, HERO_SHEET_AT, hero_sheet, heroes, "hero")
    unit_sheet("Soldier", SOLDIER_SHEETS, SOLDIER_SHEET_AT, soldier_sheet, soldiers, "soldier")
    return out, particles, sheets


def unique(frames):
    seen, out = set(), []
    for f in frames:
        if f[0] not in seen:
            seen.add(f[0])
            out.append(f)
    return out


def build(res_root, overrides=None):
    """{path relative to Resources: text} of every animation and particle file."""
    out, particles, _sheets = collect(load_tables(res_root, overrides))
    files = dict(out.files)
    for name, role in sorted(particles.items()):
        files[particle_path(name)] = particle_text(name, role)
    return files


def sheets(tables_dir):
    """{atlas file name: plist text} of the unit sheets, for atlases.py."""
    res_root = os.path.dirname(os.path.dirname(os.path.normpath(tables_dir)))
    _out, _particles, frames = collect(load_tables(res_root))
    return {name: atlases.plist_text(name, f) for name, f in frames.items()}
