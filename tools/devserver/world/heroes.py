"""A player's heroes: who is owned, levels, stars, soul stones, the training
cool-down on the server clock and the skill slots.

Every hero type of the data set has a row per player (status 0 until it
joins); rows are made on the first read, so a player from an older world file
gets them too. A hero joins when the main camp reaches its unlock level."""

from . import rules as R
from .results import INVALID, Refused

UNLOCK_BY_MAIN_CAMP = 0


class HeroesMixin:
    # ----- reads

    def _hero_rows(self, uid):
        return [dict(r) for r in self.db.execute("SELECT * FROM heroes WHERE uid = ? ORDER BY type", (uid,))]

    def settle_heroes(self, uid):
        """Makes the missing hero rows and lets in every hero the main camp now opens."""
        main = self._main_level(self._buildings(uid))
        with self.transaction():
            have = {h["type"] for h in self._hero_rows(uid)}
            for kind in self.rules.hero_types():
                if kind not in have:
                    self.db.execute("INSERT INTO heroes (uid, type) VALUES (?, ?)", (uid, kind))
            for h in self._hero_rows(uid):
                if h["status"] == 0 and main >= self.rules.hero_unlock_level(h["type"]):
                    self.db.execute("UPDATE heroes SET status = 1 WHERE id = ?", (h["id"],))

    def heroes(self, uid):
        """Every hero row of the player, with its unlock rule."""
        self.player(uid)
        self.settle_heroes(uid)
        return [dict(h, unlock_type=UNLOCK_BY_MAIN_CAMP, unlock_req=self.rules.hero_unlock_level(h["type"]))
                for h in self._hero_rows(uid)]

    def new_heroes(self, uid):
        """Ids of owned heroes the client has not presented yet."""
        return [h["id"] for h in self.heroes(uid) if h["status"] == 1 and not h["shown"]]

    def mark_heroes_shown(self, uid):
        with self.transaction():
            self.settle_heroes(uid)
            self.db.execute("UPDATE heroes SET shown = 1 WHERE uid = ? AND status = 1", (uid,))

    def hero(self, uid, hid, owned=True):
        self.player(uid)
        self.settle_heroes(uid)
        row = self.db.execute("SELECT * FROM heroes WHERE id = ? AND uid = ?", (hid, uid)).fetchone()
        if row is None:
            raise Refused(INVALID, "no such hero of this player")
        if owned and row["status"] != 1:
            raise Refused(INVALID, "this hero has not joined yet")
        return dict(row)

    def hero_skills(self, hero):
        """The four skill slots: {"slot", "id", "level", "lock", "limit"}. A slot
        opens at level 1 when the hero reaches its lock level; the passive follows
        the stars (its level is the stat row's)."""
        stored = {r["slot"]: r["level"] for r in self.db.execute(
            "SELECT slot, level FROM hero_skills WHERE hero_id = ?", (hero["id"],))}
        stats = self.rules.hero(hero["type"], hero["star"], hero["level"]) or {}
        passive = R._composite(stats.get("heroPassKill"), "p")
        out = []
        for slot in range(len(R.HERO_SKILL_BASES)):
            sid = R.hero_skill_id(hero["type"], slot)
            lock = self.rules.hero_skill_lock(slot)
            if slot == R.HERO_PASSIVE_SLOT:
                level = passive[1] if passive else 0
                limit = level
            else:
                level = max(stored.get(slot, 0), 1) if hero["level"] >= lock else 0
                limit = self.rules.hero_skill_limit(sid, hero["level"])
            out.append({"slot": slot, "id": sid, "level": level, "lock": lock, "limit": limit})
        return out

    def hero_detail(self, uid, hid):
        """Everything the hero detail reply carries, in the world's names."""
        h = self.hero(uid, hid, owned=False)
        skills = self.hero_skills(h)
        now = self.now()
        soul, price_kind, price = self.rules.hero_star_up(h["star"])
        # Equipment belongs to the line-up places: the hero wears what is worn on its place's page.
        places = self.lineup_heroes(uid)
        equips = self.worn_equipment(uid, places.index(h["id"])) if h["id"] in places else []
        return {
            "hero": h,
            "ability": self.rules.hero_ability(h["type"], h["star"], h["level"], [s["level"] for s in skills]),
            "cd": max(0, h["train_until"] - now) if h["train_until"] is not None else 0,
            "total_cd": self.rules.HERO_TRAIN_CD_CAP_MS,
            "cd_cost": self.rules.hero_clear_cd_price(),
            "level_exp": self.rules.hero_level_exp(h["level"]),
            "star_soul": soul,
            "star_kind": price_kind,
            "star_price": price,
            "skills": skills,
            "equips": equips,
        }

    # ----- changes

    def train_hero(self, uid, hid):
        """One training: crystal for experience, a level when it is full; adds to
        the cool-down, refused while the cool-down is at its cap."""
        with self.transaction():
            h = self.hero(uid, hid)
            now = self.now()
            cd = max(0, h["train_until"] - now) if h["train_until"] is not None else 0
            if cd >= self.rules.HERO_TRAIN_CD_CAP_MS:
                raise Refused(INVALID, "training cool-down at its cap")
            top = self.rules.hero_max_level(h["star"])
            if h["level"] >= top:
                raise Refused(INVALID, "this hero is at the highest level of its stars")
            price, gain = self.rules.hero_training(self._main_level(self._buildings(uid)))
            self._spend(uid, {"crystal": price})
            level, exp = h["level"], h["exp"] + gain
            while level < top and exp >= self.rules.hero_level_exp(level):
                exp -= self.rules.hero_level_exp(level)
                level += 1
            if level >= top:
                exp = 0
            self.db.execute("UPDATE heroes SET level = ?, exp = ?, train_until = ? WHERE id = ?",
                            (level, exp, now + cd + self.rules.HERO_TRAIN_CD_MS, h["id"]))
        return self.hero_detail(uid, hid)

    def clear_hero_cd(self, uid, hid):
        with self.transaction():
            h = self.hero(uid, hid)
            if h["train_until"] is None or h["train_until"] <= self.now():
                raise Refused(INVALID, "no training cool-down to clear")
            self._spend(uid, {"rune": self.rules.hero_clear_cd_price()})
            self.db.execute("UPDATE heroes SET train_until = NULL WHERE id = ?", (h["id"],))

    def star_up_hero(self, uid, hid):
        with self.transaction():
            h = self.hero(uid, hid)
            if self.rules.hero_max_level(h["star"] + 1) <= 0:
                raise Refused(INVALID, "this hero has all its stars")
            soul, kind, price = self.rules.hero_star_up(h["star"])
            if h["soul"] < soul:
                raise Refused(INVALID, "not enough soul stones")
            self._spend(uid, {kind: price})
            self.db.execute("UPDATE heroes SET star = star + 1, soul = soul - ? WHERE id = ?", (soul, h["id"]))

    def raise_skill(self, uid, hid, slot):
        """One level more for an active skill; answers its new level."""
        with self.transaction():
            h = self.hero(uid, hid)
            if not isinstance(slot, int) or not 0 <= slot < R.HERO_PASSIVE_SLOT:
                raise Refused(INVALID, "no such active skill slot")
            skill = self.hero_skills(h)[slot]
            if skill["level"] <= 0:
                raise Refused(INVALID, "this skill is still locked")
            if skill["level"] >= skill["limit"]:
                raise Refused(INVALID, "this skill is at its limit")
            price = self.rules.skill_price(skill["id"], skill["level"])
            if price is None:
                raise Refused(INVALID, "no next level of this skill")
            self._spend(uid, price)
            self.db.execute("INSERT OR REPLACE INTO hero_skills (uid, hero_id, slot, level) VALUES (?, ?, ?, ?)",
                            (uid, h["id"], slot, skill["level"] + 1))
        return skill["level"] + 1

    def buy_skill_points(self, uid):
        """Constant 177 skill points for constant 178 runes."""
        with self.transaction():
            self.player(uid)
            self._spend(uid, {"rune": int(self.rules.constant(178, 20))})
            have = self.resources(uid)["skill_point"]
            self.set_resource(uid, "skill_point", have + int(self.rules.constant(177, 5)))
