"""A player's soldiers: the army (one research level per type, every soldier of
a type at that level), the research in the institute and the production queues
of the barracks, both on the server clock.

A barracks trains one soldier at a time: its queue rows run in id order, a type
at most once per barracks, and the head row's started_at is when its soldier in
work began. Every read first settles what the clock has finished: research
first, then each queue soldier by soldier, each taking "timeMake" of its type
at the type's level."""

from . import rules as R
from .results import INVALID, NO_ROOM, Refused

# Research states as the client's institute reads them.
RESEARCH_NORMAL, RESEARCH_RUNNING, RESEARCH_LOCKED = 0, 1, 3


def _count(value):
    if isinstance(value, bool) or not isinstance(value, int) or value < 1:
        raise Refused(INVALID, "a count is a whole number above 0")
    return value


class SoldiersMixin:
    # ----- rows

    def _soldier(self, uid, kind):
        row = self.db.execute("SELECT * FROM soldiers WHERE uid = ? AND type = ?", (uid, kind)).fetchone()
        return dict(row) if row else {"uid": uid, "type": kind, "level": 1, "count": 0, "research_until": None}

    def _soldier_level(self, uid, kind):
        return self._soldier(uid, kind)["level"]

    def _put_soldier(self, uid, kind, **values):
        row = self._soldier(uid, kind)
        row.update(values)
        self.db.execute(
            "INSERT OR REPLACE INTO soldiers (uid, type, level, count, research_until) VALUES (?, ?, ?, ?, ?)",
            (uid, kind, row["level"], row["count"], row["research_until"]),
        )

    def _add_to_army(self, uid, kind, n):
        if n:
            self._put_soldier(uid, kind, count=self._soldier(uid, kind)["count"] + n)

    def _queue(self, uid, bid):
        return [dict(r) for r in self.db.execute(
            "SELECT * FROM barracks_queue WHERE uid = ? AND building_id = ? ORDER BY id", (uid, bid))]

    def _top_level(self, uid, kind):
        return max((b["level"] for b in self._buildings(uid) if b["type"] == kind), default=0)

    def _soldier_open(self, uid, kind, barracks_level=None):
        level = self._top_level(uid, R.BARRACKS) if barracks_level is None else barracks_level
        return kind in self.rules.soldier_types() and level >= self.rules.soldier_open_level(kind)

    def _gain(self, uid, amounts):
        """Gives resources back, each held to its cap as the client holds it."""
        have, caps = self.resources(uid), self.caps(uid)
        for kind, amount in amounts.items():
            if amount:
                total = have[kind] + amount
                if kind in ("gold", "crystal", "magic"):
                    total = min(total, max(caps[kind], have[kind]))
                self.set_resource(uid, kind, total)

    # ----- timers

    def settle_soldiers(self, uid):
        """Finishes the research and the queued soldiers whose time has come."""
        now = self.now()
        with self.transaction():
            self.db.execute(
                "UPDATE soldiers SET level = level + 1, research_until = NULL "
                "WHERE uid = ? AND research_until IS NOT NULL AND research_until <= ?",
                (uid, now),
            )
            bids = [r["building_id"] for r in self.db.execute(
                "SELECT DISTINCT building_id FROM barracks_queue WHERE uid = ? ORDER BY building_id", (uid,))]
            for bid in bids:
                entries = self._queue(uid, bid)
                t = entries[0]["started_at"]
                for e in entries:
                    unit = self.rules.soldier_unit_ms(e["soldier_type"], self._soldier_level(uid, e["soldier_type"]))
                    done = e["count"] if unit <= 0 else min(e["count"], max(0, now - t) // unit)
                    self._add_to_army(uid, e["soldier_type"], done)
                    t += done * max(unit, 0)
                    if done == e["count"]:
                        self.db.execute("DELETE FROM barracks_queue WHERE id = ?", (e["id"],))
                        continue
                    self.db.execute("UPDATE barracks_queue SET count = ?, unit_ms = ?, started_at = ? WHERE id = ?",
                                    (e["count"] - done, unit, t, e["id"]))
                    break

    # ----- army

    def army(self, uid):
        """[{"type", "level", "count"}] of every type the player has soldiers of."""
        self.player(uid)
        self.settle_soldiers(uid)
        return [dict(r) for r in self.db.execute(
            "SELECT type, level, count FROM soldiers WHERE uid = ? AND count > 0 ORDER BY type", (uid,))]

    def queued_population(self, uid):
        total = 0
        for e in self.db.execute("SELECT soldier_type, count FROM barracks_queue WHERE uid = ?", (uid,)):
            total += e["count"] * self.rules.soldier_taken(e["soldier_type"], self._soldier_level(uid, e["soldier_type"]))
        return total

    # ----- research

    def research_list(self, uid):
        """[{"type", "level", "status", "remain" (ms)}] for every type the data set lets research."""
        self.player(uid)
        self.settle_soldiers(uid)
        now = self.now()
        out = []
        for kind in self.rules.soldier_types():
            s = self._soldier(uid, kind)
            if s["research_until"] is not None:
                status, remain = RESEARCH_RUNNING, max(0, s["research_until"] - now)
            else:
                status, remain = (RESEARCH_NORMAL if self._soldier_open(uid, kind) else RESEARCH_LOCKED), 0
            out.append({"type": kind, "level": s["level"], "status": status, "remain": remain})
        return out

    def _researching(self, uid, kind):
        self.player(uid)
        self.settle_soldiers(uid)
        s = self._soldier(uid, kind)
        if s["research_until"] is None:
            raise Refused(INVALID, "this type is not under research")
        return s

    def start_research(self, uid, kind):
        with self.transaction():
            self.player(uid)
            self.settle_soldiers(uid)
            if not isinstance(kind, int) or not self._soldier_open(uid, kind):
                raise Refused(INVALID, "this soldier type is not open")
            if self.db.execute("SELECT 1 FROM soldiers WHERE uid = ? AND research_until IS NOT NULL", (uid,)).fetchone():
                raise Refused(INVALID, "a research is already running")
            level = self._soldier_level(uid, kind)
            if level >= self.rules.soldier_max_level(kind) or self.rules.soldier(kind, level + 1) is None:
                raise Refused(INVALID, "this type is at its highest level")
            institute = self._top_level(uid, R.INSTITUTE)
            if institute < max(1, self.rules.research_institute_level(level)):
                raise Refused(INVALID, "the institute is too low for this research")
            # The research towards level + 1 costs and lasts what that level's row says.
            self._spend(uid, self.rules.soldier_research_cost(kind, level + 1))
            self._put_soldier(uid, kind, research_until=self.now() + self.rules.soldier_research_ms(kind, level + 1))

    def speed_up_research(self, uid, kind):
        with self.transaction():
            s = self._researching(uid, kind)
            # The rune price of the time left, as the client's box shows it.
            self._spend(uid, {"rune": R.runes_for_time(s["research_until"] - self.now())})
            self._put_soldier(uid, kind, level=s["level"] + 1, research_until=None)

    def cancel_research(self, uid, kind):
        with self.transaction():
            s = self._researching(uid, kind)
            self._put_soldier(uid, kind, research_until=None)
            # The share of the price that the cancel box announces (constant 52, a percentage).
            share = self.rules.constant(52, 0)
            cost = self.rules.soldier_research_cost(kind, s["level"] + 1)
            self._gain(uid, {res: amount * share // 100 for res, amount in cost.items()})

    # ----- barracks

    def barracks(self, uid, bid):
        b = self.building(uid, bid)
        if b["type"] != R.BARRACKS or b["level"] < 1:
            raise Refused(INVALID, "not a built barracks")
        return b

    def production(self, uid, bid):
        """(queue [{"type", "count"}], ms left for the soldier in work) of a barracks."""
        # The home screen asks for every barracks it has, built or not: one not built yet has none.
        b = self.building(uid, bid)
        if b["type"] == R.BARRACKS and b["level"] < 1:
            return [], 0
        self.barracks(uid, bid)
        self.settle_soldiers(uid)
        queue = self._queue(uid, bid)
        remain = 0
        if queue:
            head = queue[0]
            unit = self.rules.soldier_unit_ms(head["soldier_type"], self._soldier_level(uid, head["soldier_type"]))
            remain = max(0, head["started_at"] + unit - self.now())
        return [{"type": e["soldier_type"], "count": e["count"]} for e in queue], remain

    def produce(self, uid, bid, kind, count):
        with self.transaction():
            b = self.barracks(uid, bid)
            self.settle_soldiers(uid)
            count = _count(count)
            if not isinstance(kind, int) or not self._soldier_open(uid, kind, b["level"]):
                raise Refused(INVALID, "this barracks cannot train this type")
            queue = self._queue(uid, bid)
            if sum(e["count"] for e in queue) + count > self.rules.barracks_room(b["level"]):
                raise Refused(INVALID, "the barracks queue is full")
            level = self._soldier_level(uid, kind)
            room = self.caps(uid)["population"] - self.population(uid) - self.queued_population(uid)
            if count * self.rules.soldier_taken(kind, level) > room:
                raise Refused(NO_ROOM, "no room for these soldiers")
            self._spend(uid, self.rules.soldier_make_cost(kind, level, count))
            entry = next((e for e in queue if e["soldier_type"] == kind), None)
            if entry:
                self.db.execute("UPDATE barracks_queue SET count = count + ? WHERE id = ?", (count, entry["id"]))
            else:
                self.db.execute(
                    "INSERT INTO barracks_queue (uid, building_id, soldier_type, count, unit_ms, started_at) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    (uid, bid, kind, count, self.rules.soldier_unit_ms(kind, level), self.now()),
                )

    def cancel_production(self, uid, bid, kind, count):
        """Takes soldiers out of a queue for their price back. Taking the whole
        head row starts the next row from the beginning."""
        with self.transaction():
            self.barracks(uid, bid)
            self.settle_soldiers(uid)
            count = _count(count)
            queue = self._queue(uid, bid)
            entry = next((e for e in queue if e["soldier_type"] == kind), None)
            if entry is None or count > entry["count"]:
                raise Refused(INVALID, "not that many soldiers of this type queued")
            if count < entry["count"]:
                self.db.execute("UPDATE barracks_queue SET count = count - ? WHERE id = ?", (count, entry["id"]))
            else:
                self.db.execute("DELETE FROM barracks_queue WHERE id = ?", (entry["id"],))
                if entry is queue[0] and len(queue) > 1:
                    self.db.execute("UPDATE barracks_queue SET started_at = ? WHERE id = ?", (self.now(), queue[1]["id"]))
            self._gain(uid, self.rules.soldier_make_cost(kind, self._soldier_level(uid, kind), count))

    def speed_up_production(self, uid, bid):
        """Finishes the whole queue now for "speedUpRuneMake" runes per soldier."""
        with self.transaction():
            self.barracks(uid, bid)
            self.settle_soldiers(uid)
            queue = self._queue(uid, bid)
            if not queue:
                raise Refused(INVALID, "nothing queued in this barracks")
            price = 0
            for e in queue:
                row = self.rules.soldier(e["soldier_type"], self._soldier_level(uid, e["soldier_type"])) or {}
                price += e["count"] * int(row.get("speedUpRuneMake", 0))
            self._spend(uid, {"rune": price})
            for e in queue:
                self._add_to_army(uid, e["soldier_type"], e["count"])
            self.db.execute("DELETE FROM barracks_queue WHERE uid = ? AND building_id = ?", (uid, bid))
