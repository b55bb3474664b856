"""A player's base: profile, resources, buildings with their timers, workers."""

import unicodedata

from . import rules as R
from .results import (
    INVALID,
    LACK_BY_RESOURCE,
    LACK_RUNE,
    MAIN_CAMP_TOO_LOW,
    NAME_TAKEN,
    NO_FREE_WORKER,
    Refused,
)

MAX_NICK = 16
PUSH_RESOURCES_BUY = 1107

# Control characters, format characters (direction overrides, zero-width marks) and line
# separators: a name or chat line holding one would reorder or break what others are shown.
UNSHOWABLE = ("Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp")


def showable(text):
    """True when every character of text may be shown to other players as it is."""
    return all(unicodedata.category(ch) not in UNSHOWABLE for ch in text)


def check_name(text, what):
    """Refuses a name with characters that are not shown as themselves. The client's only
    text about a name is the one of -4, so that is the answer."""
    if not showable(text):
        raise Refused(NAME_TAKEN, f"{what} holds a control or format character")


# Building states as the client's building list reads them.
STATUS_NORMAL, STATUS_BUILDING, STATUS_LOCKED, STATUS_UNBUILT = 0, 1, 3, 4


class HomeMixin:
    # ----- creation

    def create_player(self, uid):
        now = self.now()
        with self.transaction():
            self.db.execute("INSERT INTO players (uid, workers) VALUES (?, ?)", (uid, self.rules.START_WORKERS))
            for kind, amount in self.rules.new_account_resources().items():
                self.db.execute("INSERT INTO resources (uid, kind, amount) VALUES (?, ?, ?)", (uid, kind, amount))
            for kind in sorted(self.rules.building_kinds):
                for idx in range(len(self.rules.building_places(kind))):
                    level = 1 if kind == R.MAIN_CAMP else 0
                    self.db.execute(
                        "INSERT INTO buildings (uid, type, idx, level, collected_at) VALUES (?, ?, ?, ?, ?)",
                        (uid, kind, idx, level, now),
                    )

    # ----- timers

    def settle(self, uid):
        """Finishes every build whose time has come on the server clock."""
        with self.transaction():
            self.db.execute(
                "UPDATE buildings SET level = level + 1, started_at = NULL, finish_at = NULL "
                "WHERE uid = ? AND finish_at IS NOT NULL AND finish_at <= ?",
                (uid, self.now()),
            )

    # ----- reads

    def player(self, uid):
        self.settle(uid)
        row = self.db.execute("SELECT * FROM players WHERE uid = ?", (uid,)).fetchone()
        if row is None:
            raise Refused(INVALID, "no player")
        return dict(row)

    def resources(self, uid):
        rows = self.db.execute("SELECT kind, amount FROM resources WHERE uid = ?", (uid,))
        amounts = dict.fromkeys(R.RESOURCES, 0)
        amounts.update({r["kind"]: r["amount"] for r in rows})
        return amounts

    def set_resource(self, uid, kind, amount):
        if kind not in R.RESOURCES:
            raise Refused(INVALID, f"no resource {kind!r}")
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO resources (uid, kind, amount) VALUES (?, ?, ?)", (uid, kind, amount))

    def _buildings(self, uid):
        return [dict(r) for r in self.db.execute("SELECT * FROM buildings WHERE uid = ? ORDER BY id", (uid,))]

    def _main_level(self, buildings):
        return max((b["level"] for b in buildings if b["type"] == R.MAIN_CAMP), default=0)

    def _status(self, b, main_level):
        if b["finish_at"] is not None:
            return STATUS_BUILDING
        if b["level"] == 0:
            return STATUS_UNBUILT if main_level >= self.rules.open_level(b["type"], b["idx"]) else STATUS_LOCKED
        return STATUS_NORMAL

    def workers(self, uid):
        """(all, free): a worker is busy while a build of the player runs."""
        total = self.player(uid)["workers"]
        busy = self.db.execute("SELECT COUNT(*) AS n FROM buildings WHERE uid = ? AND finish_at IS NOT NULL", (uid,)).fetchone()["n"]
        return total, max(0, total - busy)

    def caps(self, uid):
        """Resource caps and population room given by the buildings."""
        buildings = self._buildings(uid)
        cap = self.rules.main_camp_capacity(self._main_level(buildings))
        population = 0
        for b in buildings:
            if b["type"] == R.STORAGE:
                cap = [c + s for c, s in zip(cap, self.rules.storage_capacity(b["level"]))]
            elif b["type"] == R.HOUSES:
                population += self.rules.house_population(b["level"])
        return {"gold": cap[0], "crystal": cap[1], "magic": cap[2], "population": population}

    def population(self, uid):
        used = 0
        for row in self.db.execute("SELECT type, level, count FROM soldiers WHERE uid = ?", (uid,)):
            stats = self.rules.soldier(row["type"], row["level"]) or {}
            used += row["count"] * int(stats.get("taken", 1))
        return used

    def profile(self, uid):
        """Everything the profile reply carries, in the world's names."""
        p = self.player(uid)
        total, free = self.workers(uid)
        return {
            "player": p,
            "resources": self.resources(uid),
            "caps": self.caps(uid),
            "population": self.population(uid),
            "workers": total,
            "free_workers": free,
            "max_workers": self.rules.MAX_WORKERS,
            "next_worker_price": self.rules.next_worker_price(total),
        }

    def building(self, uid, bid):
        self.settle(uid)
        row = self.db.execute("SELECT * FROM buildings WHERE id = ? AND uid = ?", (bid, uid)).fetchone()
        if row is None:
            raise Refused(INVALID, "no such building of this player")
        return dict(row)

    def building_list(self, uid):
        """Each building with its state, timer and the cost of its next level."""
        self.settle(uid)
        buildings = self._buildings(uid)
        main = self._main_level(buildings)
        now = self.now()
        out = []
        for b in buildings:
            places = self.rules.building_places(b["type"])
            place = places[b["idx"]] if b["idx"] < len(places) else {}
            out.append(
                dict(
                    b,
                    status=self._status(b, main),
                    remain_ms=max(0, b["finish_at"] - now) if b["finish_at"] is not None else 0,
                    open_level=self.rules.open_level(b["type"], b["idx"]),
                    next=self.rules.building_step(b["type"], b["level"]),
                    max_level=self.rules.building_max_level(b["type"]),
                    x=place.get("x", 0),
                    y=place.get("y", 0),
                )
            )
        return out

    def building_detail(self, uid, bid):
        b = self.building(uid, bid)
        kind, level = b["type"], b["level"]
        if kind == R.STORAGE:
            capacity, next_capacity = self.rules.storage_capacity(level), self.rules.storage_capacity(level + 1)
        else:
            capacity, next_capacity = [], []
        if kind == R.HOUSES:
            value, next_value = self.rules.house_population(level), self.rules.house_population(level + 1)
        elif kind == R.LEGION_CAMP:
            value, next_value = self.support_capacity(level), self.support_capacity(level + 1)
        else:
            value, next_value = self.rules.production_per_hour(kind, level), self.rules.production_per_hour(kind, level + 1)
        return {
            "building": b,
            "value": value,
            "next_value": next_value,
            "capacity": capacity,
            "next_capacity": next_capacity,
            "next": self.rules.building_step(kind, level),
            "next_open_level": level + 1 if kind != R.MAIN_CAMP else 0,
            "max_level": self.rules.building_max_level(kind),
            "output_ms": max(0, self.now() - b["collected_at"]) if kind in R.PRODUCES else 0,
            "hours_held": self.rules.production_hours_held(level) if kind in R.PRODUCES else 0,
            "next_hours_held": self.rules.production_hours_held(level + 1) if kind in R.PRODUCES else 0,
        }

    # ----- changes

    def _spend(self, uid, cost):
        """Takes cost (resource: amount) or refuses with the first shortfall's code."""
        have = self.resources(uid)
        if have["rune"] < cost.get("rune", 0):
            raise Refused(LACK_RUNE, "not enough runes")
        missing = {k: max(0, cost.get(k, 0) - have[k]) for k in ("gold", "crystal", "magic", "skill_point")}
        short = [k for k, v in missing.items() if v > 0]
        if short:
            offer = {
                "cmd": PUSH_RESOURCES_BUY,
                "gold": missing["gold"],
                "crystal": missing["crystal"],
                "magicCrystal": missing["magic"],
                "skillPoint": missing["skill_point"],
                "rune": self.rules.offer_price(missing),
            }
            raise Refused(LACK_BY_RESOURCE[short[0]], f"not enough {short[0]}", then=[offer])
        with self.transaction():
            for kind, amount in cost.items():
                if amount:
                    self.db.execute("UPDATE resources SET amount = amount - ? WHERE uid = ? AND kind = ?", (amount, uid, kind))

    def upgrade_building(self, uid, bid):
        """Starts building the next level; answers (building, time in ms)."""
        with self.transaction():
            b = self.building(uid, bid)
            if b["finish_at"] is not None:
                raise Refused(INVALID, "this building is already being built")
            if b["level"] >= self.rules.building_max_level(b["type"]):
                raise Refused(INVALID, "this building is at its highest level")
            main = self._main_level(self._buildings(uid))
            if b["type"] != R.MAIN_CAMP and (b["level"] + 1 > main or main < self.rules.open_level(b["type"], b["idx"])):
                raise Refused(MAIN_CAMP_TOO_LOW, "main camp level too low")
            if self.workers(uid)[1] <= 0:
                raise Refused(NO_FREE_WORKER, "no free worker")
            step = self.rules.building_step(b["type"], b["level"])
            self._spend(uid, step.cost())
            now = self.now()
            if step.time_ms <= 0:
                self.db.execute("UPDATE buildings SET level = level + 1 WHERE id = ?", (bid,))
            else:
                self.db.execute("UPDATE buildings SET started_at = ?, finish_at = ? WHERE id = ?", (now, now + step.time_ms, bid))
        return self.building(uid, bid), step.time_ms

    def speed_up_building(self, uid, bid):
        """Finishes a running build now for runes; answers the building."""
        with self.transaction():
            b = self.building(uid, bid)
            if b["finish_at"] is None:
                raise Refused(INVALID, "this building is not being built")
            # What the client's speed-up box shows for the time left.
            self._spend(uid, {"rune": R.runes_for_time(b["finish_at"] - self.now())})
            self.db.execute("UPDATE buildings SET level = level + 1, started_at = NULL, finish_at = NULL WHERE id = ?", (bid,))
        return self.building(uid, bid)

    def collect(self, uid, bid):
        """Credits what a producer made since its last collection, up to the store's room;
        answers (collected, left in the producer)."""
        with self.transaction():
            b = self.building(uid, bid)
            resource = R.PRODUCES.get(b["type"])
            if resource is None or b["finish_at"] is not None or b["level"] <= 0:
                raise Refused(INVALID, "this building has nothing to collect")
            per_hour = self.rules.production_per_hour(b["type"], b["level"])
            held_cap = int(per_hour * self.rules.production_hours_held(b["level"]))
            elapsed = max(0, self.now() - b["collected_at"])
            produced = min(per_hour * elapsed // 3600000, held_cap)
            room = max(0, self.caps(uid)[resource] - self.resources(uid)[resource])
            amount = min(produced, room)
            left = produced - amount
            if amount:
                self.db.execute("UPDATE resources SET amount = amount + ? WHERE uid = ? AND kind = ?", (amount, uid, resource))
            # What stays in the producer keeps its production time.
            kept_ms = left * 3600000 // per_hour if per_hour else 0
            self.db.execute("UPDATE buildings SET collected_at = ? WHERE id = ?", (self.now() - kept_ms, bid))
        return amount, left

    def cancel_building(self, uid, bid):
        """Stops a running build and gives back the share of its cost the cancel box
        announces; answers the building."""
        with self.transaction():
            b = self.building(uid, bid)
            if b["finish_at"] is None:
                raise Refused(INVALID, "this building is not being built")
            share = self.rules.refund_percent()
            for kind, cost in self.rules.building_step(b["type"], b["level"]).cost().items():
                amount = cost * share // 100
                if amount:
                    self.db.execute("UPDATE resources SET amount = amount + ? WHERE uid = ? AND kind = ?", (amount, uid, kind))
            self.db.execute("UPDATE buildings SET started_at = NULL, finish_at = NULL WHERE id = ?", (bid,))
        return self.building(uid, bid)

    def choose_camp(self, uid, side, nick):
        with self.transaction():
            p = self.player(uid)
            if side not in (1, 2) or p["side"] != -1:
                raise Refused(INVALID, "camp already chosen or not 1 or 2")
            self.set_nick(uid, nick)
            self.db.execute("UPDATE players SET side = ? WHERE uid = ?", (side, uid))

    def set_nick(self, uid, nick):
        if not isinstance(nick, str) or not nick.strip() or len(nick) > MAX_NICK:
            raise Refused(INVALID, f"a nickname has 1 to {MAX_NICK} characters")
        check_name(nick, "a nickname")
        with self.transaction():
            other = self.db.execute("SELECT uid FROM players WHERE nick = ?", (nick,)).fetchone()
            if other is not None and other["uid"] != uid:
                raise Refused(NAME_TAKEN, "nickname taken")
            self.db.execute("UPDATE players SET nick = ? WHERE uid = ?", (nick, uid))

    NICK_PARTS = (("Swift", "Iron", "Silent", "Red", "Brave", "Old", "Storm", "Frost"),
                  ("Fox", "Wolf", "Hawk", "Bear", "Lion", "Crow", "Stag", "Boar"))

    def random_nick(self):
        """A free nickname drawn from the world's seeded random source."""
        first, second = self.NICK_PARTS
        for _ in range(50):
            nick = f"{self.random.choice(first)}{self.random.choice(second)}{self.random.randrange(1000):03d}"
            if self.db.execute("SELECT 1 FROM players WHERE nick = ?", (nick,)).fetchone() is None:
                return nick
        return f"Player{self.random.randrange(10**6):06d}"
