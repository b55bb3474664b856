"""Game rules the server applies, read from the sample data set (Resources/).

The client and the server must agree on the tables both read (constants,
soldiers, heroes, equipment, building kinds), so those come from the same
files the build packs. What the data set does not hold because the client
only ever learns it from replies (building costs, times, capacities) is the
server's own rule, kept in the few formulas at the end of this file.
"""

import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TABLES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "Resources", "1024_768", "tables")

RESOURCES = ("gold", "crystal", "magic", "rune", "skill_point")

MAIN_CAMP, HOUSES, STORAGE, GOLD_MINE, CRYSTAL_MINE, MAGIC_MINE = 0, 1, 2, 3, 4, 5
BARRACKS, INSTITUTE, LEGION_CAMP, HERO_HOUSE, WEAPONS_FACTORY = 6, 7, 8, 9, 10
PRODUCES = {GOLD_MINE: "gold", CRYSTAL_MINE: "crystal", MAGIC_MINE: "magic"}


class Step:
    """What the next level of a building costs and how long it takes."""

    __slots__ = ("gold", "crystal", "magic", "rune", "time_ms")

    def __init__(self, gold=0, crystal=0, magic=0, rune=0, time_ms=0):
        self.gold, self.crystal, self.magic, self.rune, self.time_ms = gold, crystal, magic, rune, time_ms

    def cost(self):
        return {"gold": self.gold, "crystal": self.crystal, "magic": self.magic, "rune": self.rune}


class Rules:
    def __init__(self, tables_dir=DEFAULT_TABLES, log=None):
        self.tables_dir = tables_dir
        self.log = log
        self.constants = {}
        for row in self._table("constant.json"):
            if isinstance(row.get("ID"), int) and isinstance(row.get("Numerical"), (int, float)):
                self.constants[row["ID"]] = row["Numerical"]
        self.building_kinds = {}
        for row in self._table("HomeBuildProperty.json"):
            kind = row.get("Type")
            places = row.get("Pos0")
            if isinstance(kind, int) and isinstance(places, list):
                self.building_kinds[kind] = [p for p in places if isinstance(p, dict)]
        self.soldiers = {}
        for row in self._table("soldier_iphone.json"):
            key = _composite(row.get("id"), "s")
            if key:
                self.soldiers[key] = row
        self.heroes = {}
        for row in self._table("HeroDetailInfo.json"):
            key = _composite(row.get("heroId"), "h")
            if key:
                self.heroes[key] = row
        self.equipment = {}
        for row in self._table("equip.json"):
            key = _composite(row.get("id"), "e")
            if key:
                self.equipment[key] = row
        self.skills = {}
        for row in self._table("ActiveSkillDetail.json"):
            key = _composite(row.get("SkillId"), "a")
            if key:
                self.skills[key] = row
        self.passives = {}
        for row in self._table("PassiveSkillDetail.json"):
            key = _composite(row.get("SkillId"), "p")
            if key:
                self.passives[key] = row
        self.bosses = {}
        for row in self._table("BossDetail.json"):
            if isinstance(row.get("id"), int) and not isinstance(row.get("id"), bool):
                self.bosses[row["id"]] = row

    def _table(self, name):
        path = os.path.join(self.tables_dir, name)
        try:
            with open(path, encoding="utf-8") as f:
                rows = json.load(f)
        except (OSError, ValueError) as e:
            if self.log:
                self.log.error(f"game data {name} not read ({type(e).__name__}); its rules fall back to defaults")
            return []
        if not isinstance(rows, list):
            if self.log:
                self.log.error(f"game data {name} is not a list of rows; its rules fall back to defaults")
            return []
        return [r for r in rows if isinstance(r, dict)]

    def constant(self, cid, default=0):
        return self.constants.get(cid, default)

    # ----- from the data set

    def new_account_resources(self):
        return {
            "gold": int(self.constant(202, 2000)),
            "crystal": int(self.constant(203, 2000)),
            "magic": int(self.constant(204, 100)),
            "rune": int(self.constant(205, 200)),
            "skill_point": 0,
        }

    def building_max_level(self, kind):
        return int(self.constant(78 + kind, 10)) if 0 <= kind <= 10 else 0

    def building_places(self, kind):
        """The map points of the buildings of a kind; their number is how many a player has."""
        return self.building_kinds.get(kind, [])

    def soldier(self, kind, level):
        return self.soldiers.get((kind, level))

    def soldier_max_level(self, kind):
        return int(self.constant(95 + kind, 0)) if 0 <= kind <= 11 else 0

    def hero(self, kind, star, level):
        return self.heroes.get((kind, star, level))

    def hero_types(self):
        return sorted({key[0] for key in self.heroes})

    def hero_max_level(self, star):
        """Highest hero level at a star count (constants 11-15)."""
        return int(self.constant(10 + star, 0)) if 1 <= star <= 5 else 0

    def skill(self, skill_id, level):
        return self.skills.get((skill_id, level))

    def passive(self, skill_id, level):
        return self.passives.get((skill_id, level))

    def hero_ability(self, kind, star, level, skill_levels):
        """The fighting value the client counts for a hero: its passive, its active
        skills above level 0, its stat row and the row's common skill."""
        ability = 0
        passive_level = skill_levels[HERO_PASSIVE_SLOT] if len(skill_levels) > HERO_PASSIVE_SLOT else 0
        row = self.passive(hero_skill_id(kind, HERO_PASSIVE_SLOT), passive_level)
        if row:
            ability += int(row.get("_nfighting", 0))
        for slot, skill_level in enumerate(skill_levels[:HERO_PASSIVE_SLOT]):
            row = self.skill(hero_skill_id(kind, slot), skill_level) if skill_level > 0 else None
            if row:
                ability += int(row.get("fighting", 0))
        stats = self.hero(kind, star, level)
        if stats:
            ability += int(stats.get("fighting", 0))
            common = _composite(stats.get("heroCommonSkill"), "c")
            row = self.skill(*common) if common else None
            if row:
                ability += int(row.get("fighting", 0))
        return ability

    def skill_price(self, skill_id, level):
        """What raising an active skill from level to level + 1 costs (resource: amount)."""
        row = self.skill(skill_id, level + 1)
        if row is None:
            return None
        kind = {1: "crystal", 2: "magic", 3: "rune"}.get(row.get("restype"), "gold")
        return {"skill_point": int(row.get("skillpoint", 0)), kind: int(row.get("resource", 0))}

    def skill_max_level(self, skill_id):
        return max((lv for (sid, lv) in self.skills if sid == skill_id), default=0)

    def soldier_types(self):
        """The soldier types that can be researched at all (a maximum level above 0)."""
        return [t for t in range(12) if self.soldier_max_level(t) > 0 and self.soldier(t, 1)]

    def soldier_unit_ms(self, kind, level):
        row = self.soldier(kind, level) or {}
        return int(float(row.get("timeMake", 0)) * 1000)

    def soldier_make_cost(self, kind, level, count):
        row = self.soldier(kind, level) or {}
        return {res: int(row.get(key, 0)) * count for res, key in SOLDIER_MAKE_KEYS.items()}

    def soldier_research_cost(self, kind, level):
        row = self.soldier(kind, level) or {}
        return {res: int(row.get(key, 0)) for res, key in SOLDIER_RESEARCH_KEYS.items()}

    def soldier_research_ms(self, kind, level):
        row = self.soldier(kind, level) or {}
        return int(float(row.get("timeResearch", 0)) * 1000)

    def soldier_taken(self, kind, level):
        return int((self.soldier(kind, level) or {}).get("taken", 1))

    def offer_price(self, amounts):
        """Runes for a purchase of resources: their rune values, and at least one rune for any
        amount at all (small amounts round down to nothing, and nothing is given away)."""
        price = sum(self.to_rune(kind, amount) for kind, amount in amounts.items())
        return max(price, 1) if any(amounts.values()) else 0

    def to_rune(self, resource, amount):
        """The rune value of an amount, as the client's shop and offers count it."""
        if resource == "rune":
            return amount
        if resource == "skill_point":
            per = self.constant(177, 0)
            return int(self.constant(178, 0) / per * amount) if per else 0
        base = {"gold": 182, "crystal": 182, "magic": 192}.get(resource)
        if base is None:
            return 0
        c = [self.constant(base + i, 0) for i in range(10)]
        t1, t2, t3, r1, r2, r3, r4, o2, o3, o4 = c
        if amount < t1:
            return int(amount * (r1 / 10000))
        if amount < t2:
            return int(amount * (r2 / 10000) + o2)
        if amount < t3:
            return int(amount * (r3 / 10000) + o3)
        return int(amount * (r4 / 10000) + o4)

    # ----- the server's own rules (the client learns them from replies)

    def open_level(self, kind, index):
        """Main camp level at which the index-th building of a kind may be built."""
        if kind == MAIN_CAMP:
            return 0
        return 1 + 2 * index

    def building_step(self, kind, level):
        """Going from level to level + 1."""
        n = level + 1
        time_ms = 30000 * n * n
        if kind == GOLD_MINE:
            return Step(crystal=150 * n * n, time_ms=time_ms)
        if kind == MAGIC_MINE:
            return Step(gold=300 * n * n, crystal=300 * n * n, time_ms=time_ms)
        if kind == MAIN_CAMP:
            return Step(gold=500 * n * n, crystal=250 * n * n, time_ms=2 * time_ms)
        return Step(gold=200 * n * n, time_ms=time_ms)

    def speed_up_price(self, remaining_ms):
        """Runes to finish a timer now: one per started minute."""
        return max(1, math.ceil(max(0, remaining_ms) / 60000))

    def refund_percent(self):
        """The share of a cancelled build's cost given back, as the cancel box announces it."""
        return max(0, min(100, int(self.constant(52, 100))))

    def storage_capacity(self, level):
        return [5000 * level, 5000 * level, 500 * level]

    def main_camp_capacity(self, level):
        return [5000 + 2000 * level, 5000 + 2000 * level, 500 + 200 * level]

    def production_per_hour(self, kind, level):
        if kind not in PRODUCES or level <= 0:
            return 0
        return (20 if kind == MAGIC_MINE else 200) * level

    def production_hours_held(self, level):
        return 2.0 + level / 2.0

    def house_population(self, level):
        return 20 * level

    START_WORKERS = 2
    MAX_WORKERS = 5

    def next_worker_price(self, workers):
        return 100 * workers

    # Heroes. The hero list and detail replies carry these numbers, so the
    # client follows whatever they are.

    def hero_unlock_level(self, kind):
        """Main camp level at which hero type kind joins: the first at once, then one every second level."""
        return 1 + 2 * kind

    def hero_level_exp(self, level):
        """Experience from level to level + 1."""
        return 100 * level

    def hero_training(self, main_level):
        """(crystal price, experience gained) of one training at a main camp level."""
        return 100 * max(1, main_level), 40 + 10 * max(1, main_level)

    HERO_TRAIN_CD_MS = 10 * 60000  # each training adds this much cool-down
    HERO_TRAIN_CD_CAP_MS = 30 * 60000  # training stops while the cool-down is at the cap

    def hero_clear_cd_price(self):
        return int(self.constant(173, 10))

    def hero_star_up(self, star):
        """(soul stones, price resource, price) of going from star to star + 1."""
        return 10 * star, "gold", 5000 * star

    def hero_skill_lock(self, slot):
        """Hero level that opens a skill slot."""
        return (1, 5, 10, 1)[slot]

    def hero_skill_limit(self, skill_id, hero_level):
        """Highest level a skill may reach: the hero's level, at most the table's last level."""
        return min(self.skill_max_level(skill_id), hero_level)

    # Soldiers.

    def soldier_open_level(self, kind):
        """Barracks level at which a soldier type may be trained and researched."""
        return kind + 1

    def research_institute_level(self, level):
        """Institute level needed to research a type from level to level + 1."""
        return level

    def barracks_room(self, level):
        """Soldiers a barracks may have queued at once."""
        return 10 * level

    # The recharge store: (item id, runes, price, second price, bonus runes), six goods.
    STORE_GOODS = (
        (1, 60, 6.0, 0.99, 0), (2, 300, 30.0, 4.99, 15), (3, 980, 98.0, 14.99, 80),
        (4, 1980, 198.0, 29.99, 200), (5, 3280, 328.0, 49.99, 400), (6, 6480, 648.0, 99.99, 1000),
    )

    # World bosses: every boss row of BossDetail appears once a day on the
    # server clock, the i-th (in id order) at 12:00 + 8 h x i for one hour.

    DAY_MS = 24 * 3600000
    BOSS_LENGTH_MS = 3600000
    BOSS_ATTACK_CD_MS = 60000
    BOSS_MAX_HEARTEN = 10
    BOSS_HURT_ADD = 0.1

    def boss_offset_ms(self, index):
        return ((12 + 8 * index) % 24) * 3600000

    def boss_hearten_cost(self, done):
        return 10 * (done + 1)

    def boss_awards(self, boss_id):
        """(kind, type id, count) of what the boss gives: runes, gold and a hero's soul stones."""
        heroes = self.hero_types() or [0]
        return [(3, 0, 50 * boss_id), (0, 0, 10000 * boss_id), (4, heroes[boss_id % len(heroes)], 5)]


# Skill slots of a hero: three active skills, then the passive one. Hero type t
# has the active skills 1100 + t, 1200 + t, 1300 + t and the passive 300 + t (the
# common attack 1000 + t is not a slot; its row comes with the hero's stats).
HERO_SKILL_BASES = (1100, 1200, 1300, 300)
HERO_PASSIVE_SLOT = 3

SOLDIER_MAKE_KEYS = {"gold": "goldMake", "crystal": "crystalMake", "magic": "magicCrystalMake", "rune": "runeMake"}
SOLDIER_RESEARCH_KEYS = {"gold": "goldResearch", "crystal": "crystalResearch", "magic": "magicCrystalResearch",
                         "rune": "runeResearch"}


def hero_skill_id(kind, slot):
    return HERO_SKILL_BASES[slot] + kind


def _composite(value, tag):
    """("s_0_1", "s") -> (0, 1): the numbers of a composite id with its tag."""
    if not isinstance(value, str):
        return None
    parts = value.split("_")
    if len(parts) < 2 or parts[0] != tag:
        return None
    try:
        return tuple(int(p) for p in parts[1:])
    except ValueError:
        return None


def _f32(value):
    """value rounded to single precision, as the client's float arithmetic keeps it."""
    return struct.unpack("f", struct.pack("f", value))[0]


def runes_for_time(ms):
    """The rune price of finishing ms of a timer now, computed as the client's speed-up box
    computes it (single-precision steps and the same rounding): 30 an hour for the first
    hour, 10 an hour up to a day, 5 an hour beyond, every started rune counted, at least 1."""
    if ms <= 0:
        return 1
    h = _f32(_f32(float(ms)) / _f32(3600000.0))
    if h <= 1:
        f = _f32(h * 30)
    elif h <= 24:
        f = _f32(_f32(h - 1) * 10 + 30)
    else:
        f = _f32(_f32(h - 24) * 5 + 260)
    n = int(f)
    if n <= 0:
        return 1
    return n + 1 if f > n else n
