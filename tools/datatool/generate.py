#!/usr/bin/env python3
"""Writes the regular part of the sample data set.

The long tables (units over their levels and qualities, skills over their
levels, equipment levels, per-level picture and animation names) follow the
rules below; the short, hand-made tables (constant.json, BuffState.json,
BuffDetail.json, SceneBattleMaps.json, Boss.json, BossDetail.json,
BattleBuildProperty.json) live in Resources as they are and are only read here
to keep references consistent.

The language files are written from the text sources in tools/datatool/texts/
plus the names and descriptions of the generated table rows.

Running it again rewrites the same bytes:  python3 tools/datatool/generate.py
"""

import argparse
import csv
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TABLES = os.path.join("1024_768", "tables")
if HERE not in sys.path:
    sys.path.insert(0, HERE)
import armatures  # noqa: E402  (the battle animations and particle files the rows name)

# ---------------------------------------------------------------------------
# Shared numbers. The same values sit in constant.json; the check in main()
# refuses to write when the two disagree.

HERO_MAX_LEVEL_BY_STARS = [5, 10, 15, 20, 25]  # constants 11..15
SOLDIER_MAX_LEVEL = [9, 9, 8, 8, 7, 7, 6, 6]  # constants 95..102
BUILDING_MAX_LEVEL = [10, 10, 10, 10, 10, 8, 8, 8, 5, 5, 5]  # constants 78..88
HERO_SKILL_LEVELS = 5
SOLDIER_LEVELS_IN_LOOK = 10  # "...Lv1" .. "...Lv10"
EQUIP_MAX_LEVEL = 10

# Text ids of table names and descriptions; the screens' own ids stay below 5000.
TEXT_BUILDING_NAME = 5000
TEXT_BUILDING_DESC = 5020
TEXT_HERO_NAME = 5100
TEXT_HERO_DESC = 5120
TEXT_SOLDIER_NAME = 5200
TEXT_SOLDIER_DESC = 5220
TEXT_SKILL_NAME = 5300
TEXT_SKILL_DESC = 5400
TEXT_PASSIVE_NAME = 5500
TEXT_PASSIVE_DESC = 5520
TEXT_EQUIP_NAME = 5600

# ---------------------------------------------------------------------------
# Buildings (BuildingType 0..10)

BUILDINGS = [
    # type, animation base, area, sound, Chinese name, English name, description (cn, en)
    (0, "mainCamp", 4, "build_main.mp3", "主营", "Main Camp",
     "基地的核心，等级决定其他建筑的上限", "Heart of the base; its level caps every other building"),
    (1, "houses", 2, "build_house.mp3", "民居", "Houses",
     "工人居住的地方", "Where the workers live"),
    (2, "storage", 3, "build_storage.mp3", "仓库", "Storage",
     "存放黄金、水晶和魔晶", "Keeps gold, crystal and magic crystal"),
    (3, "goldMine", 3, "build_gold.mp3", "金矿", "Gold Mine",
     "持续产出黄金", "Produces gold over time"),
    (4, "waterCrystal", 3, "build_crystal.mp3", "水晶矿", "Water Crystal Mine",
     "持续产出水晶", "Produces water crystal over time"),
    (5, "magicCrystal", 3, "build_magic.mp3", "魔晶矿", "Magic Crystal Mine",
     "持续产出魔晶", "Produces magic crystal over time"),
    (6, "barracks", 3, "build_barracks.mp3", "兵营", "Barracks",
     "训练士兵", "Trains soldiers"),
    (7, "institute", 3, "build_institute.mp3", "士兵研究所", "Soldier Institute",
     "研究士兵等级", "Researches soldier levels"),
    (8, "legionCamp", 3, "build_legion.mp3", "军团营地", "Legion Camp",
     "申请和接收军团支援", "Asks for and receives army support"),
    (9, "heroHouse", 3, "build_hero.mp3", "英雄殿", "Hero House",
     "招募和培养英雄", "Recruits and trains heroes"),
    (10, "weaponsFactory", 3, "build_weapons.mp3", "武器工坊", "Weapons Factory",
     "打造和强化装备", "Forges and upgrades equipment"),
]

# Map points (home map 2560 x 1920) per building of a type, camp 1 then camp 2.
# Camp 2's map is the mirror image of camp 1's.
BUILDING_POINTS = {
    0: [(1280, 960)],
    1: [(1000, 1180), (1560, 1180)],
    2: [(980, 760), (1580, 760)],
    3: [(700, 1000), (760, 700), (820, 1300)],
    4: [(1860, 1000), (1800, 700), (1740, 1300)],
    5: [(1280, 1400), (1280, 520)],
    6: [(560, 820), (560, 1140)],
    7: [(2000, 1460)],
    8: [(2000, 460)],
    9: [(560, 1460)],
    10: [(560, 460)],
}


def building_rows():
    rows = []
    for btype, base, area, sound, _cn, _en, _dcn, _den in BUILDINGS:
        points = BUILDING_POINTS[btype]
        row = {
            "Type": btype,
            "BuildName": TEXT_BUILDING_NAME + btype,
            "Pos0": [{"x": x, "y": y} for x, y in points],
            "Pos1": [{"x": 2560 - x, "y": y} for x, y in points],
        }
        for level in range(1, 21):
            band = (level - 1) // 5 + 1
            row["PicIconName%d" % level] = "buildIcon/%s_%d.png" % (base, band)
        for level in range(1, 21):
            band = (level - 1) // 5 + 1
            row["ResAniName%d" % level] = "%s_%d" % (base, band)
        row["SoundEffectName"] = sound
        row["AreaSize"] = area
        row["Description"] = TEXT_BUILDING_DESC + btype
        row["BuildNotOpenIcon"] = "buildIcon/%s_lock.png" % base
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# Soldiers (SoldierType 0..7)

SOLDIERS = [
    # type, site, targetSite, hobbyType, hobbyTypeObjID, attackMode, taken, base hp, base attack,
    # Chinese name, English name, description (cn, en)
    (0, 0, 0, 2, 0, 0, 1, 120, 12, "步兵", "Footman", "廉价的近战步兵", "Cheap melee infantry"),
    (1, 0, 2, 2, 2, 1, 1, 80, 15, "猎手", "Hunter", "能射击空中单位的弓手", "Archer that also hits flying units"),
    (2, 1, 0, 0, 1, 0, 2, 150, 18, "飞行魔兽", "Fly Monster", "越过城墙的飞行单位", "Flyer that passes over walls"),
    (3, 0, 0, 0, 1, 2, 2, 100, 40, "爆破兵", "Demolition Man", "专门攻击建筑", "Specialist against buildings"),
    (4, 0, 0, 1, 0, 0, 3, 260, 22, "骑兵", "Rider", "快速冲锋的骑兵", "Fast charging cavalry"),
    (5, 0, 2, 2, 4, 3, 2, 90, 30, "法师", "Mage", "范围魔法伤害", "Deals magic damage in an area"),
    (6, 0, 0, 2, 4, 3, 2, 110, 8, "牧师", "Clergy", "为友军恢复生命", "Heals friendly units"),
    (7, 1, 2, 1, 1, 2, 5, 520, 45, "飞龙", "Fly Dragon", "强大的空中单位", "Powerful flying unit"),
]


def soldier_look_rows():
    rows = []
    for stype, *_rest in SOLDIERS:
        row = {"Type": stype, "Name": TEXT_SOLDIER_NAME + stype, "Des": TEXT_SOLDIER_DESC + stype}
        for level in range(1, SOLDIER_LEVELS_IN_LOOK + 1):
            row["PicHeadIconNameLv%d" % level] = "soldierHead/head_%02d_%d.png" % (stype, level)
        row["PicHeadIconNameNotOpen"] = "soldierHead/head_%02d_lock.png" % stype
        for level in range(1, SOLDIER_LEVELS_IN_LOOK + 1):
            row["MaxPicHeadIconNameLv%d" % level] = "soldierHead/big_%02d_%d.png" % (stype, level)
        for level in range(1, SOLDIER_LEVELS_IN_LOOK + 1):
            row["FullHeadIconNameLv%d" % level] = "soldierHead/full_%02d_%d.png" % (stype, level)
        for level in range(1, SOLDIER_LEVELS_IN_LOOK + 1):
            # Characters 7 to 9 name the soldier sprite sheet (0..11): one sheet per type.
            row["AniResNameLv%d" % level] = "soldier%03d_%d" % (stype, (level - 1) // 5 + 1)
        row["SoundEffectName"] = "soldier_%02d.mp3" % stype
        rows.append(row)
    return rows


def soldier_skill_id(stype):
    return 200 + stype


def soldier_detail_rows(enemy):
    rows = []
    for (stype, site, target_site, hobby, hobby_obj, attack_mode, taken, base_hp, base_atk,
         *_names) in SOLDIERS:
        # Rows reach one level past the maximum: research shows the next level.
        for level in range(1, SOLDIER_MAX_LEVEL[stype] + 2):
            grow = 1.0 + 0.18 * (level - 1)
            hp = int(base_hp * grow)
            atk = int(base_atk * grow)
            row = {"id": "s_%d_%d" % (stype, level)}
            if enemy:
                row["ModeID"] = 1000 + stype * 100 + level
            row.update({
                "taken": taken,
                "goldMake": 0 if stype in (2, 5, 7) else 20 * taken * level,
                "crystalMake": 15 * taken * level if stype in (2, 5, 7) else 0,
                "magicCrystalMake": 2 * level if stype == 7 else 0,
                "runeMake": 0,
                "speedUpRuneMake": 1 + taken // 2,
                "timeMake": 10 * taken + 2 * level,
                "hp": int(hp * (0.9 if enemy else 1.0)),
                "site": site,
                "targetSite": target_site,
                "attackInterval": round(1.0 + 0.1 * (stype % 3), 2),
                "speed": round(1.0 + 0.2 * (stype % 4) + (0.5 if site else 0), 2),
                "viewRange": 300 if stype in (1, 5, 6) else 150,
                "timeResearch": 600 * level,
                "goldResearch": 0 if stype in (2, 5, 7) else 1000 * level * level,
                "crystalResearch": 1000 * level * level if stype in (2, 5, 7) else 0,
                "magicCrystalResearch": 20 * level if level > 5 else 0,
                "runeResearch": 0,
                "speedUpRuneResearch": 5 * level,
                "hobbyType": hobby,
                "skillId": "k_%d_%d" % (soldier_skill_id(stype), level),
                "skillModeId": stype,
                "attackMode": attack_mode,
                "landAttack": atk,
                "defend": int(4 * grow) + stype,
                "skyAttack": atk if target_site else 0,
                "heroHurt": atk,
                "buildHurt": atk * (3 if stype == 3 else 1),
                "hobbyTypeObjID": hobby_obj,
                "addPercent": 15000,
                "cd": round(1.0 + 0.1 * (stype % 3), 2),
                "distanceWall": 60 if stype in (1, 5, 6) else 10,
                "donation": taken,
                "magic_resist": 2 * level,
                "Attack": atk,
                "Attack_land": 10000,
                "Attack_sky": 10000 if target_site else 0,
                "Attack_hero": 10000,
                "Attack_build": 30000 if stype == 3 else 10000,
            })
            if not enemy:
                row["fighting"] = (hp + atk * 5) // 10
            rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# Heroes (HeroType 0..19: every type the battle and the hero screens name)

HEROES = [
    # type, site, targetSite, hobbyType, hobbyTypeObjID, base hp, base attack, attack type, kind,
    # Chinese name, English name, description (cn, en)
    (0, 0, 0, 1, 1, 900, 60, 0, 0, "剑士", "Swordsman", "冲在最前面的剑客", "Front-line sword fighter"),
    (1, 0, 2, 2, 2, 700, 70, 1, 1, "统领", "Commander", "鼓舞全军的指挥官", "Leader who inspires the army"),
    (2, 0, 0, 1, 3, 650, 85, 0, 2, "女刺客", "Assassin", "专杀英雄的刺客", "Assassin who hunts heroes"),
    (3, 1, 2, 2, 0, 550, 95, 1, 3, "女法师", "Sorceress", "驾驭元素的法师", "Mage who commands the elements"),
    (4, 0, 0, 0, 1, 1000, 65, 0, 0, "斧手", "Axeman", "劈开城墙的斧手", "Axe fighter who breaks walls"),
    (5, 0, 2, 2, 2, 600, 80, 1, 2, "飞刀手", "Knife Thrower", "远距离投掷飞刀", "Throws knives from afar"),
    (6, 0, 0, 1, 5, 750, 75, 0, 2, "斩击者", "Slicer", "快速连斩的剑客", "Fast slashing blade"),
    (7, 0, 0, 1, 3, 620, 90, 0, 2, "忍者", "Ninja", "来去无踪的忍者", "Ninja who strikes unseen"),
    (8, 0, 0, 2, 0, 680, 78, 0, 0, "短刀手", "Dagger Fighter", "贴身缠斗的短刀手", "Close-quarters dagger fighter"),
    (9, 0, 0, 0, 0, 1100, 70, 0, 0, "大剑士", "Greatsword", "挥舞巨剑的战士", "Warrior with a huge sword"),
    (10, 0, 2, 0, 1, 580, 100, 1, 3, "炮手", "Cannoneer", "轰击建筑的炮手", "Gunner who shells buildings"),
    (11, 0, 0, 1, 7, 640, 88, 0, 2, "忍刀客", "Ninja Blade", "忍者中的刀术高手", "Master blade of the ninja"),
    (12, 1, 2, 2, 7, 560, 92, 1, 3, "雷法师", "Lightning Mage", "召唤雷电的法师", "Mage who calls lightning"),
    (13, 0, 0, 2, 0, 950, 58, 0, 1, "步卒统领", "Foot Captain", "带领步兵的队长", "Captain of the foot soldiers"),
    (14, 0, 2, 2, 6, 600, 68, 1, 1, "灯师", "Lamp Keeper", "以灯火庇护友军", "Shields allies with lamplight"),
    (15, 0, 0, 1, 0, 920, 64, 0, 0, "双剑士", "Twin Swords", "双手持剑的剑士", "Fighter with two swords"),
    (16, 0, 0, 2, 4, 880, 66, 0, 0, "棍手", "Staff Fighter", "挥舞长棍的武者", "Fighter with a long staff"),
    (17, 0, 2, 2, 2, 590, 84, 1, 2, "吹箭手", "Blowgunner", "用吹箭射击的刺客", "Assassin with a blowgun"),
    (18, 0, 2, 0, 2, 610, 86, 1, 3, "投掷手", "Thrower", "投掷炸药的好手", "Hurls explosives"),
    (19, 1, 2, 1, 3, 570, 98, 1, 3, "火球法师", "Fire Mage", "投掷火球的法师", "Mage who hurls fireballs"),
]

# Skill ids of hero type t: general attack 1000+t, special 1100+t, derived 1200+t
# and 1300+t, passive 300+t. Soldier type s attacks with 200+s.
GENERAL, SPECIAL, DERIVED1, DERIVED2 = 1000, 1100, 1200, 1300
NO_EFFECT = -1
SKILL_KINDS = [(GENERAL, "普攻", "Strike"), (SPECIAL, "绝技", "Special"), (DERIVED1, "衍生技一", "Follow-up I"),
               (DERIVED2, "衍生技二", "Follow-up II")]
# Buffs the active skills inflict (BuffDetail "type"); 0 means none. Hero kind k (0 warrior,
# 1 commander, 2 assassin, 3 mage) picks the column.
HERO_SKILL_BUFF = {
    (SPECIAL, 0): "stun_1", (SPECIAL, 1): "damageUp_1", (SPECIAL, 2): "bleed_1", (SPECIAL, 3): "chaos_1",
    (DERIVED1, 0): "beatBack_1", (DERIVED1, 1): "regen_1", (DERIVED1, 2): "cantTurn_1", (DERIVED1, 3): "silence_1",
    (DERIVED2, 0): 0, (DERIVED2, 1): "immune_1", (DERIVED2, 2): "bleed_2", (DERIVED2, 3): "stun_1",
}
SOLDIER_SKILL_BUFF = {3: "beatBack_1", 5: "silence_1", 6: "regen_1"}
# By hero kind.
PASSIVE_BUFF = {0: "lastStand_1", 1: 0, 2: 0, 3: "lastHeal_1"}
# (attribute, object, number per level): 0 hit points, 1 attack, 2 defence, 5 critical chance.
PASSIVE_EFFECT = {0: (2, 0, 20), 1: (1, 1, 8), 2: (5, 0, 300), 3: (0, 1, 60)}


def hero_look_rows():
    rows = []
    for htype, *_rest in HEROES:
        row = {
            "Type": htype,
            "HeroName": TEXT_HERO_NAME + htype,
            "PicBodyIconNameMax": "heroBody/body_%02d.png" % htype,
            "PicHeadIconNameMin": "heroHead/small_%02d.png" % htype,
            "PicHeadIconNameMax": "heroHead/big_%02d.png" % htype,
        }
        for level in range(1, 51):
            # Characters 4 to 6 name the hero sprite sheet (0..10): types past the eleventh sheet
            # share the look of an earlier one.
            row["AniResName%d" % level] = "hero%03d_%d" % (htype % 11, (level - 1) // 10 + 1)
        row.update({
            "Description": TEXT_HERO_DESC + htype,
            "AttackType": HEROES[htype][7],
            "HeroKind": HEROES[htype][8],
            "Herosoul": "heroSoul/soul_%02d.png" % htype,
            "HeroSkillSoundEffect": "heroSkill_%02d.mp3" % htype,
            "HeroSkillPersonSound": "heroVoice_%02d.mp3" % htype,
        })
        rows.append(row)
    return rows


def hero_detail_rows(enemy):
    rows = []
    for (htype, site, target_site, hobby, hobby_obj, base_hp, base_atk, attack_type, kind,
         *_names) in HEROES:
        for quality in range(1, 6):
            for level in range(1, HERO_MAX_LEVEL_BY_STARS[quality - 1] + 1):
                grow = (1.0 + 0.3 * (quality - 1)) * (1.0 + 0.06 * (level - 1))
                scale = 0.9 if enemy else 1.0
                hp = int(base_hp * grow * scale)
                atk = int(base_atk * grow * scale)
                skill_level = min(quality, HERO_SKILL_LEVELS)
                rows.append({
                    "heroId": "h_%d_%d_%d" % (htype, quality, level),
                    "heroPassKill": "p_%d_%d" % (300 + htype, skill_level),
                    "heroCommonSkill": "c_%d_%d" % (GENERAL + htype, skill_level),
                    "heroDerSkill1": "d_%d_%d" % (DERIVED1 + htype, skill_level),
                    "heroDerSkill2": "d_%d_%d" % (DERIVED2 + htype, skill_level),
                    "hp": hp,
                    "attackType": attack_type,
                    "hobbyType": hobby,
                    "hobbyTypeObjID": hobby_obj,
                    "attackInterval": 1.2 if attack_type == 0 else 1.5,
                    "speed": 1.5 if site == 0 else 2.0,
                    "view": 200 if attack_type == 0 else 350,
                    "landAttack": float(atk),
                    "defend": float(int((10 + 2 * level) * grow)),
                    "skyAttack": float(atk if target_site else 0),
                    "heroHurt": float(atk),
                    "buildHurt": float(atk),
                    "returnCry": 0,
                    "returnMagic": 0,
                    "kind": kind,
                    "addPercent": 12000,
                    "site": site,
                    "targetSite": target_site,
                    "distanceWall": 20 if attack_type == 0 else 120,
                    "magic_resist": int(5 * grow),
                    "Attack": atk,
                    "Attack_land": 10000,
                    "Attack_sky": 10000 if target_site else 0,
                    "Attack_hero": 15000 if htype == 2 else 10000,
                    "Attack_build": 10000,
                    "fighting": (hp + atk * 8) // 10,
                })
    return rows


# ---------------------------------------------------------------------------
# Skills

def active_skills():
    """(skill id, owner kind "hero"/"soldier", owner type, kind index, levels) in id order."""
    skills = []
    for base, _cn, _en in SKILL_KINDS:
        for htype, *_rest in HEROES:
            skills.append((base + htype, "hero", htype, base, HERO_SKILL_LEVELS))
    for stype, *_rest in SOLDIERS:
        skills.append((soldier_skill_id(stype), "soldier", stype, 200, SOLDIER_LEVELS_IN_LOOK))
    return sorted(skills)


def skill_text_index(skill_id):
    return [s[0] for s in active_skills()].index(skill_id)


def skill_attribute_rows():
    rows = []
    for skill_id, owner, otype, base, levels in active_skills():
        ranged = (owner == "hero" and HEROES[otype][7] == 1) or (owner == "soldier" and otype in (1, 5, 6))
        for level in range(1, levels + 1):
            rows.append({
                "ID": "a_%d_%d" % (skill_id, level),
                "Name": TEXT_SKILL_NAME + skill_text_index(skill_id),
                "Icon": "skillIcon/skill_%d.png" % skill_id,
                "Desc": TEXT_SKILL_DESC + skill_text_index(skill_id),
                # An effect that does not exist has a type other than 0 and 1: every effect of
                # type 0 (animation) or 1 (particles) names its file.
                "PreEffectType": 1 if base not in (GENERAL, 200) else NO_EFFECT,
                "PreEffect": "skillPre_%d" % skill_id if base not in (GENERAL, 200) else "",
                "BulletEffectType": 1 if ranged else NO_EFFECT,
                "BulletEffect": "skillBullet_%d" % skill_id if ranged else "",
                "BombEffectType": 1,
                "BombEffect": "skillBomb_%d" % skill_id,
                "BombEffectPos": 0,
                # Only a general attack without a bullet strikes in close combat: a bullet never
                # touches its target, and the other skills land where they are placed.
                "isPhysicsSkill": not ranged and base in (GENERAL, 200),
                "KillSelf": owner == "soldier" and otype == 3,
                "BulletFlyingPathType": 1 if ranged else 0,
                "BulletSound_android": "bullet_%d.mp3" % skill_id if ranged else "",
                "ExplodeSound_android": "explode_%d.mp3" % skill_id,
            })
    return rows


def skill_detail_rows():
    rows = []
    for skill_id, owner, otype, base, levels in active_skills():
        ranged = (owner == "hero" and HEROES[otype][7] == 1) or (owner == "soldier" and otype in (1, 5, 6))
        # The commander's skills and the clergy's attack work on their own side: they heal and
        # carry the helpful buffs (damage up, regenerate, immune).
        heal = (owner == "soldier" and otype == 6) or (owner == "hero" and HEROES[otype][8] == 1 and base != GENERAL)
        if owner == "hero":
            buff = HERO_SKILL_BUFF.get((base, HEROES[otype][8]), 0)
        else:
            buff = SOLDIER_SKILL_BUFF.get(otype, 0)
        special = base in (SPECIAL, DERIVED1, DERIVED2)
        for level in range(1, levels + 1):
            rows.append({
                "SkillId": "a_%d_%d" % (skill_id, level),
                "TargetGroupType": 1 if heal else 2,
                "TargetMaxNum": (3 + level // 2) if special or (owner == "soldier" and otype == 5) else 1,
                # A close strike must reach its target with the weapon (its bone ends 43 points
                # ahead of a soldier, 54 ahead of a hero), so close combat starts nearer than that.
                "WarningRange": 350 if ranged else (120 if special else 30),
                "Length": 150 if special else 60,
                "PowerValue": 20 * level if special else 5 * level,
                "PowerRate": 100 * level if special else 0,
                "Buff": buff,
                "CDTime": 12 if base == 110 else (8 if special else 1),
                # Bullet and hit animations are only read behind a casting animation.
                "PreEffectAni": "skillPre_%d" % skill_id if special or ranged else "",
                "BulletEffectAni": "skillBullet_%d" % skill_id if ranged else "",
                "ExplodeEffectAni": "skillBomb_%d" % skill_id,
                "SkillDesc": "skillDesc_%d_%d" % (skill_id, level),
                "random": 30 if special else 100,
                "BulletSpeed": 12 if ranged else 0,
                "skillpoint": 0 if level == 1 else level - 1,
                "restype": 0 if level == 1 else 1,
                "resource": 0 if level == 1 else 500 * (level - 1) * (level - 1),
                "Damage_type": 1 if (owner == "soldier" and otype == 5) or (owner == "hero" and otype == 3) else 0,
                "Ratio_attck": 10000 if not special else 5000 + 1000 * level,
                "Ratio_magic": 0 if not special else 2000 * level,
                "fighting": 10 * level * (3 if special else 1),
            })
    return rows


def passive_attribute_rows():
    rows = []
    for htype, *_rest in HEROES:
        for level in range(1, HERO_SKILL_LEVELS + 1):
            rows.append({
                "ID": "p_%d_%d" % (300 + htype, level),
                "Name": TEXT_PASSIVE_NAME + htype,
                "Icon": "skillIcon/passive_%d.png" % (300 + htype),
                "Desc": TEXT_PASSIVE_DESC + htype,
            })
    return rows


def passive_detail_rows():
    rows = []
    for htype, *_rest in HEROES:
        attribute, target, per_level = PASSIVE_EFFECT[HEROES[htype][8]]
        for level in range(1, HERO_SKILL_LEVELS + 1):
            rows.append({
                "SkillId": "p_%d_%d" % (300 + htype, level),
                "Buff": PASSIVE_BUFF[HEROES[htype][8]],
                "Object": target,
                "Attribute": attribute,
                "Number": per_level * level,
                "_nfighting": 25 * level,
            })
    return rows


# ---------------------------------------------------------------------------
# Equipment: ids 1..6, two per slot (0 weapon, 1 armour, 2 adornment)

EQUIPS = [
    (1, 0, "铁剑", "Iron Sword"), (2, 0, "烈焰战斧", "Flame Axe"),
    (3, 1, "皮甲", "Leather Armour"), (4, 1, "龙鳞铠", "Dragon Scale Armour"),
    (5, 2, "守护指环", "Guardian Ring"), (6, 2, "贤者护符", "Sage Amulet"),
]


def equip_attribute_rows():
    return [{"ID": eid, "NAME": TEXT_EQUIP_NAME + eid, "ICON": "equipIcon/equip_%02d.png" % eid}
            for eid, *_rest in EQUIPS]


def equip_detail_rows():
    rows = []
    for eid, slot, *_names in EQUIPS:
        strong = eid % 2 == 0
        for level in range(1, EQUIP_MAX_LEVEL + 1):
            f = level * (2 if strong else 1)
            rows.append({
                "id": "e_%d_%d" % (eid, level),
                "type": slot,
                "hp": 40 * f if slot == 1 else (10 * f if slot == 2 else 0),
                "def": 3 * f if slot == 1 else 0,
                "atk": 6 * f if slot == 0 else 0,
                "priceType": 0,
                "price": 2000 * (2 if strong else 1),
                "updatePriceType": 0 if level < 6 else 1,
                "updatePrice": 500 * level * level,
                "magic_resist": 2 * f if slot == 2 else 0,
                "ability_power": 4 * f if slot == 2 else 0,
                "critical_chance": 50 * level if slot == 0 else 0,
                "life_steal": 30 * level if slot == 0 and strong else 0,
                "spell_vamp": 30 * level if slot == 2 and strong else 0,
                "armor_penetration": level if slot == 0 else 0,
                "magic_penetration": level if slot == 2 else 0,
                "attack_speed": 40 * level if slot == 0 else 0,
                "percent_damage": 10 * level if strong and slot == 0 else 0,
                "CD_reduction": 50 * level if slot == 2 else 0,
                "fighting": 15 * f,
                "maxLevel": EQUIP_MAX_LEVEL,
            })
    return rows


# ---------------------------------------------------------------------------
# Language files

def table_texts():
    """(file, id, cn, en, user) of every name and description the tables name."""
    out = []
    for btype, _base, _a, _s, cn, en, dcn, den in BUILDINGS:
        out.append(("LanguagesFont", TEXT_BUILDING_NAME + btype, cn, en, "HomeBuildProperty.json BuildName"))
        out.append(("LanguagesFont", TEXT_BUILDING_DESC + btype, dcn, den, "HomeBuildProperty.json Description"))
    for htype, *rest in HEROES:
        cn, en, dcn, den = rest[-4:]
        out.append(("LanguagesFont", TEXT_HERO_NAME + htype, cn, en, "HeroProperty.json HeroName"))
        out.append(("LanguagesFont", TEXT_HERO_DESC + htype, dcn, den, "HeroProperty.json Description"))
    for stype, *rest in SOLDIERS:
        cn, en, dcn, den = rest[-4:]
        out.append(("LanguagesFont", TEXT_SOLDIER_NAME + stype, cn, en, "SoldiersInstitute.json Name"))
        out.append(("LanguagesFont", TEXT_SOLDIER_DESC + stype, dcn, den, "SoldiersInstitute.json Des"))
    kind_names = {base: (cn, en) for base, cn, en in SKILL_KINDS}
    for skill_id, owner, otype, base, _levels in active_skills():
        i = skill_text_index(skill_id)
        if owner == "hero":
            hcn, hen = HEROES[otype][9], HEROES[otype][10]
            kcn, ken = kind_names[base]
            cn, en = hcn + "·" + kcn, hen + " " + ken
        else:
            cn, en = SOLDIERS[otype][9] + "攻击", SOLDIERS[otype][10] + " Attack"
        out.append(("LanguagesFont", TEXT_SKILL_NAME + i, cn, en, "SkillAttribute.json Name"))
        out.append(("LanguagesFont", TEXT_SKILL_DESC + i, cn + "：对目标造成伤害", en + ": damages its targets",
                    "SkillAttribute.json Desc"))
    passive_names = {0: ("坚守", "Last Stand"), 1: ("号令", "Battle Cry"), 2: ("致命", "Deadly"),
                     3: ("生命之泉", "Spring of Life")}
    passive_descs = {0: ("提高自身防御", "Raises own defence"), 1: ("提高全军攻击", "Raises the attack of the whole side"),
                     2: ("提高自身暴击率", "Raises own critical chance"),
                     3: ("提高全军生命", "Raises the hit points of the whole side")}
    for htype, *_rest in HEROES:
        kind = HEROES[htype][8]
        out.append(("LanguagesFont", TEXT_PASSIVE_NAME + htype, *passive_names[kind], "PassiveSkills.json Name"))
        out.append(("LanguagesFont", TEXT_PASSIVE_DESC + htype, *passive_descs[kind], "PassiveSkills.json Desc"))
    for eid, _slot, cn, en in EQUIPS:
        out.append(("LanguagesFont", TEXT_EQUIP_NAME + eid, cn, en, "EquipAttribute.json NAME"))
    return out


TEXT_SOURCES = [("LanguagesFont", "font.tsv"), ("ErrorCode", "error.tsv"), ("TeachGuideWord", "guide.tsv")]


def read_text_sources():
    """(file, id, cn, en, user) from the tab-separated sources; "\\n" in a text is a line break."""
    out = []
    for base, name in TEXT_SOURCES:
        path = os.path.join(HERE, "texts", name)
        with open(path, encoding="utf-8", newline="") as f:
            for lineno, rec in enumerate(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE), 1):
                if not rec or rec[0].startswith("#"):
                    continue
                if len(rec) != 4:
                    raise SystemExit("%s:%d: expected id, user, Chinese, English" % (path, lineno))
                tid, user, cn, en = rec
                out.append((base, int(tid), cn.replace("\\n", "\n"), en.replace("\\n", "\n"), user))
    return out


def language_files(texts):
    files = {}
    seen = {}
    for base, tid, cn, en, user in texts:
        key = (base, tid)
        if key in seen:
            raise SystemExit("text %s %d defined twice (%s, %s)" % (base, tid, seen[key], user))
        seen[key] = user
        files.setdefault(base, []).append((tid, cn, en))
    out = {}
    for base, entries in files.items():
        entries.sort()
        out[base + "_CN.json"] = [{"ID": tid, "Value": cn} for tid, cn, _en in entries]
        out[base + "_EN.json"] = [{"ID": tid, "Value": en} for tid, _cn, en in entries]
    return out


def text_index(texts):
    """The ids by user, for reviewers (Markdown) and for the consistency tests (JSON)."""
    by_user = {}
    for base, tid, _cn, en, users in texts:
        for user in users.split("; "):
            by_user.setdefault((base, user), []).append((tid, en))
    lines = ["# Text ids by user", "",
             "Written by tools/datatool/generate.py from tools/datatool/texts/*.tsv and the table rows;",
             "edit the sources, not this file.", ""]
    for base in ("LanguagesFont", "ErrorCode", "TeachGuideWord"):
        lines.append("## %s" % base)
        lines.append("")
        for (b, user), entries in sorted(by_user.items()):
            if b != base:
                continue
            ids = ", ".join(str(t) for t, _ in sorted(entries))
            lines.append("- %s: %s" % (user, ids))
        lines.append("")
    ids = {}
    for base, tid, _cn, _en, _user in texts:
        ids.setdefault(base, set()).add(tid)
    index = {base: sorted(v) for base, v in sorted(ids.items())}
    return "\n".join(lines), index


# ---------------------------------------------------------------------------

def dump_rows(rows):
    """One row per line: easy to diff, still plain JSON."""
    body = ",\n".join(json.dumps(r, ensure_ascii=False) for r in rows)
    return "[\n" + body + "\n]\n"


def load_constants(res_root):
    path = os.path.join(res_root, TABLES, "constant.json")
    with open(path, encoding="utf-8") as f:
        return {row["ID"]: row["Numerical"] for row in json.load(f)}


def check_constants(consts):
    expect = {}
    for i, v in enumerate(HERO_MAX_LEVEL_BY_STARS):
        expect[11 + i] = v
    for i, v in enumerate(BUILDING_MAX_LEVEL):
        expect[78 + i] = v
    for i, v in enumerate(SOLDIER_MAX_LEVEL):
        expect[95 + i] = v
    bad = ["constant %d is %r, the generator uses %r" % (k, consts.get(k), v)
           for k, v in sorted(expect.items()) if consts.get(k) != v]
    if bad:
        raise SystemExit("\n".join(bad))


def load_table(res_root, name):
    with open(os.path.join(res_root, TABLES, name), encoding="utf-8") as f:
        return json.load(f)


def check_references(res_root, tables):
    """Refuses to write rows that name buffs, maps or boss looks the hand-made tables lack."""
    kinds = {r["BuffTypeId"] for r in load_table(res_root, "BuffState.json")}
    details = load_table(res_root, "BuffDetail.json")
    buffs = {r["type"] for r in details}
    maps = sorted(r["ID"] for r in load_table(res_root, "SceneBattleMaps.json"))
    looks = {r["Type"] for r in load_table(res_root, "Boss.json")}
    bad = []
    if kinds != set(range(9)):
        bad.append("BuffState.json must hold the buff kinds 0 to 8")
    bad += ["BuffDetail.json %s: unknown kind %r" % (r["type"], r["typeId"]) for r in details if r["typeId"] not in kinds]
    if maps != list(range(len(maps))) or not 1 <= len(maps) <= 3:
        bad.append("SceneBattleMaps.json must hold the ids 0 to n-1, n at most 3")
    for name in ("ActiveSkillDetail.json", "PassiveSkillDetail.json"):
        bad += ["%s %s: unknown buff %r" % (name, r["SkillId"], r["Buff"])
                for r in tables[name] if isinstance(r["Buff"], str) and r["Buff"] not in buffs]
    for r in load_table(res_root, "BossDetail.json"):
        if r["map"] not in maps or r["type"] not in looks:
            bad.append("BossDetail.json %s: unknown map or look" % r["id"])
        bad += ["BossDetail.json %s: unknown buff %r" % (r["id"], r[k])
                for k in ("buff1", "buff2", "buff3") if r[k] and r[k] not in buffs]
    if bad:
        raise SystemExit("\n".join(bad))


def build(res_root):
    """Every generated file: relative path -> text."""
    check_constants(load_constants(res_root))
    tables = {
        "HomeBuildProperty.json": building_rows(),
        "SoldiersInstitute.json": soldier_look_rows(),
        "HeroProperty.json": hero_look_rows(),
        "SkillAttribute.json": skill_attribute_rows(),
        "PassiveSkills.json": passive_attribute_rows(),
        "EquipAttribute.json": equip_attribute_rows(),
        "HeroDetailInfo.json": hero_detail_rows(False),
        "soldier_iphone.json": soldier_detail_rows(False),
        "equip.json": equip_detail_rows(),
        "ActiveSkillDetail.json": skill_detail_rows(),
        "YHeroDetailInfo.json": hero_detail_rows(True),
        "Ysoldier_iphone.json": soldier_detail_rows(True),
        "PassiveSkillDetail.json": passive_detail_rows(),
    }
    check_references(res_root, tables)
    texts = read_text_sources() + table_texts()
    tables.update(language_files(texts))
    out = {os.path.join(TABLES, name): dump_rows(rows) for name, rows in tables.items()}
    md, index = text_index(texts)
    out["TEXT_IDS.md"] = md
    try:
        out.update(armatures.build(res_root, tables))
    except armatures.DataError as e:
        raise SystemExit(str(e))
    index_text = json.dumps(index, ensure_ascii=False, indent=1) + "\n"
    return out, index_text


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", default=os.path.join(ROOT, "Resources"), help="Resources folder to write")
    ap.add_argument("--index", default=os.path.join(HERE, "text_ids.json"), help="where the text id index goes")
    args = ap.parse_args(argv)
    files, index_text = build(args.res)
    for rel, text in sorted(files.items()):
        path = os.path.join(args.res, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    with open(args.index, "w", encoding="utf-8", newline="\n") as f:
        f.write(index_text)
    print("wrote %d files under %s" % (len(files), args.res))
    return 0


if __name__ == "__main__":
    sys.exit(main())
