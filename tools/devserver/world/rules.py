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
