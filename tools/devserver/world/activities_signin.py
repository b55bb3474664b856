"""The monthly sign-in calendar, gift codes and the first-purchase offer.

A month's calendar has one sign per day of the server clock's month (UTC); the
player signs once per server day (one reward of the calendar, in order), makes
up a missed day for RESIGN_COST runes while the days passed outnumber the signs,
and takes each of the five streak rewards once at 5, 10, 15, 20 and 25 signs.
A new month starts the calendar again.

Gift codes live in the gift_codes table (the defaults below are written the
first time one is asked for); each is redeemed once per player.

The first purchase: status 0 before any charge, 1 after one (a charge made
through the control channel), 2 once its rewards are taken."""

import calendar
import datetime
import json

from .results import INVALID, Refused

# Result codes with their own error texts.
CODE_UNKNOWN = -110
CODE_USED = -111
SIGNED_TODAY = -112
NO_MAKE_UP_DAY = -113
NOT_CLAIMABLE = -114

RESIGN_COST = 10
STREAK_STEP = 5
STREAK_COUNT = 5

# Reward kinds, in the client's numbering.
GOLD, CRYSTAL, MAGIC, RUNE, SOUL, HERO = 0, 1, 2, 3, 4, 9
KIND_RESOURCE = {GOLD: "gold", CRYSTAL: "crystal", MAGIC: "magic", RUNE: "rune"}

# The calendar's rewards repeat every five days and grow each week of signs.
SIGN_CYCLE = ((GOLD, 1000), (CRYSTAL, 1000), (MAGIC, 100), (SOUL, 2), (RUNE, 5))
STREAK_REWARDS = ((GOLD, 5000), (CRYSTAL, 5000), (RUNE, 20), (MAGIC, 500), (RUNE, 50))

DEFAULT_CODES = {
    "WELCOME": [(GOLD, -1, 2000), (RUNE, -1, 20)],
    "DEVGIFT": [(CRYSTAL, -1, 3000)],
}

# The first-purchase offer: runes at the first charge's rate, and what the claim pays.
FIRST_PAY_RUNES = 100
FIRST_PAY_RATE = 2.0


def _reward(kind, type_id, count):
    return {"type": kind, "typeId": type_id, "count": count}


class SignInMixin:
    # ----- shared

    def _month_of(self, now):
        """(month key "YYYY-MM", 0-based month, 0-based day, days in the month, server day)."""
        t = datetime.datetime.fromtimestamp(now / 1000, tz=datetime.timezone.utc)
        days = calendar.monthrange(t.year, t.month)[1]
        return f"{t.year:04d}-{t.month:02d}", t.month - 1, t.day - 1, days, now // 86400000

    def _soul_hero(self):
        types = self.rules.hero_types()
        return types[0] if types else -1

    def give_rewards(self, uid, rewards):
        """Credits reward records {"type", "typeId", "count"} to the player's world."""
        with self.transaction():
            have = self.resources(uid)
            for r in rewards:
                kind, type_id, count = r["type"], r["typeId"], r["count"]
                if kind in KIND_RESOURCE:
                    name = KIND_RESOURCE[kind]
                    have[name] += count
                    self.set_resource(uid, name, have[name])
                elif kind in (SOUL, HERO):
                    self.settle_heroes(uid)
                    if kind == SOUL:
                        self.db.execute("UPDATE heroes SET soul = soul + ? WHERE uid = ? AND type = ?",
                                        (count, uid, type_id))
                    else:
                        self.db.execute("UPDATE heroes SET status = 1 WHERE uid = ? AND type = ? AND status = 0",
                                        (uid, type_id))

    # ----- the sign-in calendar

    def _sign_row(self, uid):
        """The player's calendar of this month, a new one when the month changed."""
        key, _, _, _, _ = self._month_of(self.now())
        row = self.db.execute("SELECT * FROM sign_ins WHERE uid = ?", (uid,)).fetchone()
        if row is None or row["month"] != key:
            with self.transaction():
                self.db.execute("INSERT OR REPLACE INTO sign_ins (uid, month, signed, last_day, streak_taken) "
                                "VALUES (?, ?, 0, NULL, 0)", (uid, key))
            row = self.db.execute("SELECT * FROM sign_ins WHERE uid = ?", (uid,)).fetchone()
        return dict(row)

    def set_sign_in(self, uid, signed=None, streak_taken=None, signed_today=None):
        """Changes this month's calendar of the player (the control channel's tests); answers the row."""
        self.player(uid)
        row = self._sign_row(uid)
        _, _, _, _, server_day = self._month_of(self.now())
        values = {}
        if signed is not None:
            values["signed"] = signed
        if streak_taken is not None:
            values["streak_taken"] = streak_taken
        if signed_today is not None:
            values["last_day"] = server_day if signed_today else None
        if values:
            with self.transaction():
                cols = ", ".join(f"{c} = ?" for c in values)
                self.db.execute(f"UPDATE sign_ins SET {cols} WHERE uid = ?", [*values.values(), uid])
        return dict(self.db.execute("SELECT * FROM sign_ins WHERE uid = ?", (uid,)).fetchone() or row)

    def sign_rewards(self, days):
        soul = self._soul_hero()
        out = []
        for i in range(days):
            kind, count = SIGN_CYCLE[i % len(SIGN_CYCLE)]
            if kind == SOUL and soul < 0:
                kind, count = GOLD, 1000
            out.append(_reward(kind, soul if kind == SOUL else -1, count * (1 + i // 7)))
        return out

    def sign_in_state(self, uid):
        """The 1110 reply's keys."""
        self.player(uid)
        row = self._sign_row(uid)
        _, month, today, days, server_day = self._month_of(self.now())
        signs = [dict(r, status=1 if i < row["signed"] else 0) for i, r in enumerate(self.sign_rewards(days))]
        return {"today": today, "month": month, "signed": 1 if row["last_day"] == server_day else 0,
                "resignCost": RESIGN_COST, "signs": signs}

    def sign_streak_state(self, uid):
        """The 1113 reply's keys: "rewards" with "status" 0 locked, 1 claimable, 2 taken."""
        self.player(uid)
        row = self._sign_row(uid)
        rewards = []
        for c, (kind, count) in enumerate(STREAK_REWARDS):
            if row["streak_taken"] & (1 << c):
                status = 2
            elif row["signed"] >= STREAK_STEP * (c + 1):
                status = 1
            else:
                status = 0
            rewards.append(dict(_reward(kind, -1, count), status=status))
        return {"rewards": rewards}

    def _next_sign(self, uid, row):
        _, _, _, days, _ = self._month_of(self.now())
        if row["signed"] >= days:
            raise Refused(NOT_CLAIMABLE, "every day of the month is signed")
        reward = self.sign_rewards(days)[row["signed"]]
        with self.transaction():
            self.db.execute("UPDATE sign_ins SET signed = signed + 1 WHERE uid = ?", (uid,))
            self.give_rewards(uid, [reward])
        return reward

    def sign_in(self, uid):
        """Today's sign: the next reward of the calendar, once per server day."""
        self.player(uid)
        row = self._sign_row(uid)
        _, _, _, _, server_day = self._month_of(self.now())
        if row["last_day"] == server_day:
            raise Refused(SIGNED_TODAY, "already signed today")
        with self.transaction():
            reward = self._next_sign(uid, row)
            self.db.execute("UPDATE sign_ins SET last_day = ? WHERE uid = ?", (server_day, uid))
        return reward

    def sign_make_up(self, uid):
        """A missed day signed for RESIGN_COST runes."""
        self.player(uid)
        row = self._sign_row(uid)
        _, _, today, _, server_day = self._month_of(self.now())
        signed_today = 1 if row["last_day"] == server_day else 0
        if today + signed_today - row["signed"] < 1:
            raise Refused(NO_MAKE_UP_DAY, "no missed day to make up")
        with self.transaction():
            self._spend(uid, {"rune": RESIGN_COST})
            return self._next_sign(uid, row)

    def sign_streak_reward(self, uid, index):
        self.player(uid)
        if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < STREAK_COUNT:
            raise Refused(INVALID, '"index" must be 0-4')
        row = self._sign_row(uid)
        if row["streak_taken"] & (1 << index) or row["signed"] < STREAK_STEP * (index + 1):
            raise Refused(NOT_CLAIMABLE, "this streak reward is locked or taken")
        kind, count = STREAK_REWARDS[index]
        reward = _reward(kind, -1, count)
        with self.transaction():
            self.db.execute("UPDATE sign_ins SET streak_taken = streak_taken | ? WHERE uid = ?", (1 << index, uid))
            self.give_rewards(uid, [reward])
        return reward

    # ----- gift codes

    def _seed_codes(self):
        if self.db.execute("SELECT 1 FROM gift_codes LIMIT 1").fetchone() is None:
            for code, rewards in DEFAULT_CODES.items():
                self.add_gift_code(code, [_reward(*r) for r in rewards])

    def add_gift_code(self, code, rewards):
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO gift_codes (code, rewards) VALUES (?, ?)",
                            (code, json.dumps(rewards)))

    def redeem_code(self, uid, code):
        """The code's rewards, credited; refused for an unknown code or one this player used."""
        self.player(uid)
        with self.transaction():
            self._seed_codes()
            row = self.db.execute("SELECT rewards FROM gift_codes WHERE code = ?", (code,)).fetchone()
            if row is None:
                raise Refused(CODE_UNKNOWN, "no such code")
            if self.db.execute("SELECT 1 FROM gift_code_uses WHERE uid = ? AND code = ?", (uid, code)).fetchone():
                raise Refused(CODE_USED, "code already redeemed")
            rewards = json.loads(row["rewards"])
            self.db.execute("INSERT INTO gift_code_uses (uid, code, used_at) VALUES (?, ?, ?)",
                            (uid, code, self.now()))
            self.give_rewards(uid, rewards)
        return rewards

    # ----- the first purchase

    def first_pay_status(self, uid):
        row = self.db.execute("SELECT status FROM first_pay WHERE uid = ?", (uid,)).fetchone()
        return row["status"] if row else 0

    def first_pay_rewards(self):
        types = self.rules.hero_types()
        rewards = [dict(_reward(RUNE, -1, FIRST_PAY_RUNES), rate=FIRST_PAY_RATE),
                   dict(_reward(GOLD, -1, 10000), rate=-1.0)]
        if types:
            rewards.append(dict(_reward(SOUL, types[0], 10), rate=-1.0))
            rewards.append(dict(_reward(HERO, types[-1], 1), rate=-1.0))
        return rewards

    def set_first_pay(self, uid, status):
        self.player(uid)
        self._set_first_pay(uid, status)

    def _set_first_pay(self, uid, status):
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO first_pay (uid, status) VALUES (?, ?)", (uid, status))

    def charge(self, uid, rune):
        """A recharge of rune runes: credited, and a first purchase not made becomes claimable.
        Answers the charge notice the payment side pushes (1105)."""
        self.player(uid)
        with self.transaction():
            if self.first_pay_status(uid) == 0:
                self._set_first_pay(uid, 1)
            self.set_resource(uid, "rune", self.resources(uid)["rune"] + rune)
        return {"cmd": 1105, "rune": rune, "rune_r": 0, "gold_r": 0, "crystal_r": 0}

    def claim_first_pay(self, uid):
        self.player(uid)
        if self.first_pay_status(uid) != 1:
            raise Refused(NOT_CLAIMABLE, "no first purchase to claim")
        rewards = self.first_pay_rewards()
        with self.transaction():
            self._set_first_pay(uid, 2)
            self.give_rewards(uid, rewards)
        return rewards
