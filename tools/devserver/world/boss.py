"""World bosses: shared by every player, on a daily schedule of the server
clock (rules.py). A boss's id is its BossDetail id; each appearance is one
fight (boss id, start) with its hit points, and each player who took part has
a row with the damage dealt, the heartens bought and the attack cool-down. The
neighbourhood fights every running appearance, so its ranking has rows."""

import math

from .results import BOSS_CLOSED, INVALID, Refused

# A neighbour's damage in a fight: its place in the neighbourhood times this, and up to this more.
NEIGHBOUR_HURT = 5000


class BossMixin:
    def _boss_row(self, boss_id):
        row = self.rules.bosses.get(boss_id) if isinstance(boss_id, int) else None
        if row is None:
            raise Refused(INVALID, "no such boss")
        return row

    def boss_window(self, boss_id, now=None):
        """(start, end) of the boss's appearance running now, or of the next one."""
        self._boss_row(boss_id)
        now = self.now() if now is None else now
        index = sorted(self.rules.bosses).index(boss_id)
        offset, day = self.rules.boss_offset_ms(index), self.rules.DAY_MS
        start = (now - offset) // day * day + offset
        if start + self.rules.BOSS_LENGTH_MS <= now:
            start += day
        return start, start + self.rules.BOSS_LENGTH_MS

    def _fight(self, boss_id, start):
        row = self.db.execute("SELECT * FROM boss_fights WHERE boss_id = ? AND start = ?", (boss_id, start)).fetchone()
        if row:
            return dict(row)
        hp = int(self._boss_row(boss_id).get("hp", 0))
        return {"boss_id": boss_id, "start": start, "hp": hp, "hp_max": hp}

    def _boss_player(self, uid, boss_id, start):
        row = self.db.execute("SELECT * FROM boss_players WHERE boss_id = ? AND start = ? AND uid = ?",
                              (boss_id, start, uid)).fetchone()
        return dict(row) if row else {"uid": uid, "boss_id": boss_id, "start": start, "hurt": 0, "hearten": 0, "cd_until": None}

    def _put_boss_player(self, row):
        self.db.execute(
            "INSERT OR REPLACE INTO boss_players (uid, boss_id, start, hurt, hearten, cd_until) VALUES (?, ?, ?, ?, ?, ?)",
            (row["uid"], row["boss_id"], row["start"], row["hurt"], row["hearten"], row["cd_until"]),
        )

    def _open_fight(self, boss_id):
        start, end = self.boss_window(boss_id)
        if not start <= self.now() < end:
            raise Refused(BOSS_CLOSED, "the boss is not there now")
        return start

    # ----- reads

    def boss_list(self, uid):
        """Every boss with its next (or running) appearance and the player's bonus there."""
        self.player(uid)
        out = []
        for index, boss_id in enumerate(sorted(self.rules.bosses)):
            start, end = self.boss_window(boss_id)
            me = self._boss_player(uid, boss_id, start)
            out.append({
                "id": boss_id,
                "name": f"Boss {boss_id}",
                "level": index + 1,
                "start": start,
                "end": end,
                "hurt_rate": me["hearten"] * self.rules.BOSS_HURT_ADD,
                "hearten_cost": self.rules.boss_hearten_cost(me["hearten"]),
                "hurt_add": self.rules.BOSS_HURT_ADD,
                "awards": self.rules.boss_awards(boss_id),
            })
        return out

    def _neighbours_fight(self, boss_id, start, end):
        """The neighbourhood takes part in every running fight: a neighbour without a row yet
        deals its damage (seeded, within what the boss has left) the first time the fight is read."""
        if not start <= self.now() < end:
            return
        with self.transaction():
            for i, uid in enumerate(self.neighbour_ids()):
                if self._boss_player(uid, boss_id, start)["hurt"] > 0:
                    continue
                fight = self._fight(boss_id, start)
                hurt = min(fight["hp"], NEIGHBOUR_HURT * (i + 1) + self.random.randrange(NEIGHBOUR_HURT))
                if hurt <= 0:
                    continue
                self.db.execute("INSERT OR REPLACE INTO boss_fights (boss_id, start, hp, hp_max) VALUES (?, ?, ?, ?)",
                                (boss_id, start, fight["hp"] - hurt, fight["hp_max"]))
                me = self._boss_player(uid, boss_id, start)
                me["hurt"] = hurt
                self._put_boss_player(me)

    def boss_trend(self, uid, boss_id):
        """(hp, hp_max, attack cool-down left in whole seconds) of the boss's current fight."""
        self.player(uid)
        start, end = self.boss_window(boss_id)
        self._neighbours_fight(boss_id, start, end)
        fight = self._fight(boss_id, start)
        cd_until = self._boss_player(uid, boss_id, start)["cd_until"]
        cd = math.ceil(max(0, cd_until - self.now()) / 1000) if cd_until is not None else 0
        return fight["hp"], fight["hp_max"], cd

    def boss_ranking(self, boss_id):
        """[{"uid", "nick", "side", "hurt"}] of the current fight, most damage first."""
        start, end = self.boss_window(boss_id)
        self._neighbours_fight(boss_id, start, end)
        return [dict(r) for r in self.db.execute(
            "SELECT b.uid, p.nick, p.side, b.hurt FROM boss_players b JOIN players p ON p.uid = b.uid "
            "WHERE b.boss_id = ? AND b.start = ? AND b.hurt > 0 ORDER BY b.hurt DESC, b.uid", (boss_id, start))]

    # ----- changes

    def attack_boss(self, uid, boss_id):
        """Lets the player into the fight; the attack cool-down starts."""
        with self.transaction():
            self.player(uid)
            start = self._open_fight(boss_id)
            me = self._boss_player(uid, boss_id, start)
            if me["cd_until"] is not None and me["cd_until"] > self.now():
                raise Refused(INVALID, "attack cool-down running")
            if self._fight(boss_id, start)["hp"] <= 0:
                raise Refused(BOSS_CLOSED, "the boss has fallen")
            me["cd_until"] = self.now() + self.rules.BOSS_ATTACK_CD_MS
            self._put_boss_player(me)

    def hurt_boss(self, uid, boss_id, hurt):
        """Counts the damage of a player's fight (the battle result reports it)."""
        with self.transaction():
            start = self._open_fight(boss_id)
            fight = self._fight(boss_id, start)
            fight["hp"] = max(0, fight["hp"] - max(0, int(hurt)))
            self.db.execute("INSERT OR REPLACE INTO boss_fights (boss_id, start, hp, hp_max) VALUES (?, ?, ?, ?)",
                            (boss_id, start, fight["hp"], fight["hp_max"]))
            me = self._boss_player(uid, boss_id, start)
            me["hurt"] += max(0, int(hurt))
            self._put_boss_player(me)

    def hearten_boss(self, uid, boss_id):
        """Buys one more damage bonus; answers the price of the next."""
        with self.transaction():
            self.player(uid)
            start = self._open_fight(boss_id)
            me = self._boss_player(uid, boss_id, start)
            if me["hearten"] >= self.rules.BOSS_MAX_HEARTEN:
                raise Refused(INVALID, "bonus at its maximum")
            self._spend(uid, {"rune": self.rules.boss_hearten_cost(me["hearten"])})
            me["hearten"] += 1
            self._put_boss_player(me)
        return self.rules.boss_hearten_cost(me["hearten"])

    def clear_boss_cd(self, uid, boss_id):
        with self.transaction():
            self.player(uid)
            start, _ = self.boss_window(boss_id)
            me = self._boss_player(uid, boss_id, start)
            if me["cd_until"] is None or me["cd_until"] <= self.now():
                raise Refused(INVALID, "no attack cool-down to clear")
            self._spend(uid, {"rune": self.rules.speed_up_price(me["cd_until"] - self.now())})
            me["cd_until"] = None
            self._put_boss_player(me)
