"""Battle line-ups: the three hero slots (line-up 0, hero ids, 0 for an empty
slot) and up to six soldier types (line-up 1) a player fights and defends
with, the raid guard that makes a player refuse raids for a while, and the
rival of each player's last accepted raid start.

A player who never saved a hero line-up defends with the first owned heroes
(at most three); soldiers count what the army holds when asked."""

from .results import INVALID, Refused

HERO_LINEUP, SOLDIER_LINEUP = 0, 1
HERO_SLOTS, SOLDIER_ENTRIES = 3, 6


class LineupsMixin:
    def _lineup_rows(self, uid, lineup):
        return [dict(r) for r in self.db.execute(
            "SELECT * FROM lineups WHERE uid = ? AND lineup = ? ORDER BY position", (uid, lineup))]

    def lineup_heroes(self, uid):
        """The three slots' hero ids (0 empty)."""
        rows = self._lineup_rows(uid, HERO_LINEUP)
        if not rows:
            owned = [h["id"] for h in self.heroes(uid) if h["status"] == 1][:HERO_SLOTS]
            return owned + [0] * (HERO_SLOTS - len(owned))
        slots = [0] * HERO_SLOTS
        for r in rows:
            if 0 <= r["position"] < HERO_SLOTS:
                slots[r["position"]] = r["hero_id"] or 0
        return slots

    def lineup_soldiers(self, uid):
        """[{"type", "level", "count"}] of the chosen types the army still holds, in line-up order."""
        army = {s["type"]: s for s in self.army(uid)}
        return [dict(army[r["soldier_type"]]) for r in self._lineup_rows(uid, SOLDIER_LINEUP)
                if r["soldier_type"] in army]

    def save_lineup_heroes(self, uid, ids):
        if not isinstance(ids, list) or len(ids) != HERO_SLOTS:
            raise Refused(INVALID, f"a hero line-up has {HERO_SLOTS} slots")
        owned = {h["id"] for h in self.heroes(uid) if h["status"] == 1}
        chosen = [i for i in ids if i != 0]
        if any(isinstance(i, bool) or not isinstance(i, int) for i in ids):
            raise Refused(INVALID, "hero ids must be integers")
        if any(i not in owned for i in chosen) or len(set(chosen)) != len(chosen):
            raise Refused(INVALID, "a hero that is not the player's, or twice")
        with self.transaction():
            self.db.execute("DELETE FROM lineups WHERE uid = ? AND lineup = ?", (uid, HERO_LINEUP))
            for pos, hid in enumerate(ids):
                self.db.execute("INSERT INTO lineups (uid, lineup, position, hero_id) VALUES (?, ?, ?, ?)",
                                (uid, HERO_LINEUP, pos, hid or None))

    def save_lineup_soldiers(self, uid, types):
        if not isinstance(types, list) or len(types) > SOLDIER_ENTRIES:
            raise Refused(INVALID, f"a soldier line-up has at most {SOLDIER_ENTRIES} types")
        if any(isinstance(t, bool) or not isinstance(t, int) for t in types) or len(set(types)) != len(types):
            raise Refused(INVALID, "soldier types must be distinct integers")
        army = {s["type"] for s in self.army(uid)}
        if any(t not in army for t in types):
            raise Refused(INVALID, "a soldier type the army does not hold")
        with self.transaction():
            self.db.execute("DELETE FROM lineups WHERE uid = ? AND lineup = ?", (uid, SOLDIER_LINEUP))
            for pos, kind in enumerate(types):
                self.db.execute("INSERT INTO lineups (uid, lineup, position, soldier_type) VALUES (?, ?, ?, ?)",
                                (uid, SOLDIER_LINEUP, pos, kind))

    def raid_guard(self, uid):
        """0 when the player may be raided now, else the reason (1-3) the raid is refused."""
        row = self.db.execute("SELECT status FROM raid_guards WHERE uid = ?", (uid,)).fetchone()
        return row["status"] if row else 0

    def set_raid_guard(self, uid, status):
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO raid_guards (uid, status) VALUES (?, ?)", (uid, status))

    def set_raid_target(self, uid, rival):
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO raid_targets (uid, rival) VALUES (?, ?)", (uid, rival))

    def raid_target(self, uid):
        """The rival of uid's accepted raid start, None when no raid was started."""
        row = self.db.execute("SELECT rival FROM raid_targets WHERE uid = ?", (uid,)).fetchone()
        return row["rival"] if row else None

    def end_raid(self, uid):
        """The raid is judged: its result is taken once."""
        with self.transaction():
            self.db.execute("DELETE FROM raid_targets WHERE uid = ?", (uid,))

    def raid_hero_owner(self, uid, hid):
        """The rival whose line-up hero hid is, when that rival is uid's raid target; else None."""
        row = self.db.execute("SELECT rival FROM raid_targets WHERE uid = ?", (uid,)).fetchone()
        if row is None or row["rival"] == uid:
            return None
        return row["rival"] if hid in self.lineup_heroes(row["rival"]) else None
