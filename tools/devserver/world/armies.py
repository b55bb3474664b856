"""Armies: founding and editing one, joining (at once or by application), leaving, and the
leader's and deputies' rights over the members. The army's own settings (open status, the
honour asked of a new member, the description) and each member's joining time live in tables
of their own, so world files written before them still open (an army without settings is open
to all, asks no honour and has no description)."""

import json

from . import rules as R
from .home import check_name, showable
from .results import INVALID, LACK_RUNE, NAME_TAKEN, Refused

MEMBER, DEPUTY, LEADER = 0, 1, 2
CLOSED, BY_APPLICATION, OPEN = 0, 1, 2
MAX_NAME = 16
MAX_DEC = 25
ICONS = range(1, 11)
CAMP_LEVEL_TO_FOUND = 3
# 1081 "status": 1 the player joined, APPLIED an application waits for the leaders.
JOINED, APPLIED = 1, 0
# Welfare: honour, resource and experience; what each donation kind takes.
WELFARE_PROPERTIES = 3
WELFARE_BONUS_STEP = 0.025
DONATION_KINDS = {0: "gold", 1: "crystal", 2: "magic"}
DAY_MS = 24 * 3600 * 1000
# Support: the camp's housing for lent soldiers per level, the request text, givers per request.
SUPPORT_HOUSING_PER_LEVEL = 10
MAX_SUPPORT_DEC = 25
MAX_GIVERS = 5
# What the neighbourhood's members write when they ask.
NEIGHBOUR_SUPPORT_DEC = "Soldiers for the raids"


def welfare_need(level):
    """The contribution a property at `level` needs to rise one level."""
    return 50 * (level + 1)


class ArmiesMixin:
    # ----- rules read from the sample tables

    def army_capacity(self):
        return int(self.rules.constant(114, 30))

    def army_price(self):
        return int(self.rules.constant(166, 100))

    def honour_options(self):
        """The honour a new army may ask of a member: constants 116 .. 115 + constant 115."""
        count = int(self.rules.constant(115, 1))
        return [int(self.rules.constant(116 + k, 0)) for k in range(max(count, 1))]

    # ----- reads

    def army_settings(self, army_id):
        row = self.db.execute("SELECT * FROM army_settings WHERE id = ?", (army_id,)).fetchone()
        if row is None:
            return {"open_status": OPEN, "requirement": 0, "dec": ""}
        return dict(row)

    def army_members(self, army_id):
        """The members (uid, nick, role, honor, contribution, joined_at), the leader first, then
        deputies, then members, each group by joining time."""
        return [dict(r) for r in self.db.execute(
            "SELECT m.uid, p.nick, m.role, p.honor, m.contribution, COALESCE(j.joined_at, 0) AS joined_at "
            "FROM army_members m JOIN players p ON p.uid = m.uid LEFT JOIN army_joined j ON j.uid = m.uid "
            "WHERE m.army_id = ? ORDER BY m.role DESC, joined_at, m.uid", (army_id,))]

    def army_detail(self, army_id):
        """The army row with its settings and members, or None."""
        row = self.db.execute("SELECT * FROM armies WHERE id = ?", (army_id,)).fetchone()
        if row is None:
            return None
        army = dict(row)
        army.update(self.army_settings(army_id))
        army["members"] = self.army_members(army_id)
        return army

    def open_armies(self, uid):
        """Armies a player could join: open (status 1 or 2) with room, not the player's own; the
        most honoured first."""
        own = self.army_of(uid)
        out = []
        for row in self.db.execute("SELECT id FROM armies ORDER BY honor DESC, id"):
            army = self.army_detail(row["id"])
            if army["id"] == own or army["open_status"] == CLOSED:
                continue
            if len(army["members"]) >= self.army_capacity():
                continue
            out.append(army)
        return out

    def army_role(self, uid):
        row = self.db.execute("SELECT role FROM army_members WHERE uid = ?", (uid,)).fetchone()
        return None if row is None else row["role"]

    # ----- changes

    def _check_army_texts(self, name, dec):
        if not isinstance(dec, str) or len(dec) > MAX_DEC:
            raise Refused(INVALID, "a description of at most 25 characters")
        if not showable(dec):
            raise Refused(INVALID, "a description with a control or format character")
        if name is not None:
            if not isinstance(name, str) or not name or len(name) > MAX_NAME:
                raise Refused(INVALID, "a name of 1 to 16 characters")
            check_name(name, "an army name")

    def _check_army_choices(self, icon, open_status, honor):
        if icon not in ICONS:
            raise Refused(INVALID, f"no army icon {icon}")
        if open_status not in (CLOSED, BY_APPLICATION, OPEN):
            raise Refused(INVALID, f"no open status {open_status}")
        if honor not in self.honour_options():
            raise Refused(INVALID, f"honour {honor} is not one of the options")

    def _set_settings(self, army_id, open_status, honor, dec):
        self.db.execute("INSERT OR REPLACE INTO army_settings (id, open_status, requirement, dec) VALUES (?, ?, ?, ?)",
                        (army_id, open_status, honor, dec))

    def _add_member(self, uid, army_id, role):
        self.db.execute("DELETE FROM army_applications WHERE uid = ?", (uid,))
        self.db.execute("INSERT INTO army_members (uid, army_id, role) VALUES (?, ?, ?)", (uid, army_id, role))
        self.db.execute("INSERT OR REPLACE INTO army_joined (uid, joined_at) VALUES (?, ?)", (uid, self.now()))

    def found_army(self, uid, name, icon, dec, open_status, honor):
        """A new army led by the player, for constant 166 runes; answers its id."""
        with self.transaction():
            if self.army_of(uid):
                raise Refused(INVALID, "already in an army")
            self._check_army_texts(name, dec)
            self._check_army_choices(icon, open_status, honor)
            camp = max((b["level"] for b in self._buildings(uid) if b["type"] == R.LEGION_CAMP), default=0)
            if camp < CAMP_LEVEL_TO_FOUND:
                raise Refused(INVALID, "the army camp is below level 3")
            if self.db.execute("SELECT 1 FROM armies WHERE name = ?", (name,)).fetchone():
                raise Refused(NAME_TAKEN, "an army of that name exists")
            price = self.army_price()
            if self.resources(uid)["rune"] < price:
                raise Refused(LACK_RUNE, "not enough runes")
            self.db.execute("UPDATE resources SET amount = amount - ? WHERE uid = ? AND kind = 'rune'", (price, uid))
            cur = self.db.execute("INSERT INTO armies (name, icon, leader, honor, created_at) VALUES (?, ?, ?, 0, ?)",
                                  (name, icon, uid, self.now()))
            army_id = cur.lastrowid
            self._set_settings(army_id, open_status, honor, dec)
            self._add_member(uid, army_id, LEADER)
            return army_id

    def edit_army(self, uid, icon, dec, open_status, honor):
        """A leader or deputy changes all but the name, free; answers the army id."""
        with self.transaction():
            army_id = self.army_of(uid)
            if not army_id:
                raise Refused(INVALID, "not in an army")
            if self.army_role(uid) not in (DEPUTY, LEADER):
                raise Refused(INVALID, "only a leader or deputy edits the army")
            self._check_army_texts(None, dec)
            self._check_army_choices(icon, open_status, honor)
            self.db.execute("UPDATE armies SET icon = ? WHERE id = ?", (icon, army_id))
            self._set_settings(army_id, open_status, honor, dec)
            return army_id

    def join_army(self, uid, army_id):
        """Answers JOINED when the army takes members at once, APPLIED when an application waits."""
        with self.transaction():
            if self.army_of(uid):
                raise Refused(INVALID, "already in an army")
            army = self.army_detail(army_id)
            if army is None:
                raise Refused(INVALID, f"no army {army_id}")
            if army["open_status"] == CLOSED:
                raise Refused(INVALID, "the army takes no one")
            if len(army["members"]) >= self.army_capacity():
                raise Refused(INVALID, "the army is full")
            if self.player(uid)["honor"] < army["requirement"]:
                raise Refused(INVALID, "too little honour")
            if army["open_status"] == OPEN:
                self._add_member(uid, army_id, MEMBER)
                return JOINED
            if not self.db.execute("SELECT 1 FROM army_applications WHERE uid = ? AND army_id = ?",
                                   (uid, army_id)).fetchone():
                self.db.execute("INSERT INTO army_applications (army_id, uid, created_at) VALUES (?, ?, ?)",
                                (army_id, uid, self.now()))
            return APPLIED

    def _remove_member(self, uid):
        # An open request is to the army left behind: it goes with the member.
        self.set_meta(f"army_support:{uid}", None)
        self.db.execute("DELETE FROM army_joined WHERE uid = ?", (uid,))
        self.db.execute("DELETE FROM army_members WHERE uid = ?", (uid,))

    def leave_army(self, uid):
        """The player leaves; a leaving leader hands the lead to the oldest deputy, else the
        oldest member; the last one out closes the army."""
        with self.transaction():
            army_id = self.army_of(uid)
            if not army_id:
                raise Refused(INVALID, "not in an army")
            was_leader = self.army_role(uid) == LEADER
            self._remove_member(uid)
            rest = self.army_members(army_id)
            if not rest:
                for table in ("army_applications", "army_settings"):
                    key = "army_id" if table == "army_applications" else "id"
                    self.db.execute(f"DELETE FROM {table} WHERE {key} = ?", (army_id,))
                self.db.execute("DELETE FROM armies WHERE id = ?", (army_id,))
                return
            if was_leader:
                heir = min(rest, key=lambda m: (m["role"] != DEPUTY, m["joined_at"], m["uid"]))
                self.db.execute("UPDATE army_members SET role = ? WHERE uid = ?", (LEADER, heir["uid"]))
                self.db.execute("UPDATE armies SET leader = ? WHERE id = ?", (heir["uid"], army_id))

    def _rights_over(self, uid, pid):
        army_id = self.army_of(uid)
        if not army_id:
            raise Refused(INVALID, "not in an army")
        if pid == uid or self.army_of(pid) != army_id:
            raise Refused(INVALID, f"{pid} is no other member of the army")
        return self.army_role(uid), self.army_role(pid)

    def change_role(self, uid, pid, up):
        """A leader promotes a member or demotes a deputy; a deputy promotes a member."""
        with self.transaction():
            own, theirs = self._rights_over(uid, pid)
            if up:
                allowed = own in (LEADER, DEPUTY) and theirs == MEMBER
            else:
                allowed = own == LEADER and theirs == DEPUTY
            if not allowed:
                raise Refused(INVALID, "no such right")
            self.db.execute("UPDATE army_members SET role = ? WHERE uid = ?", (DEPUTY if up else MEMBER, pid))

    def expel_member(self, uid, pid):
        """A leader expels a member or a deputy; a deputy expels a member."""
        with self.transaction():
            own, theirs = self._rights_over(uid, pid)
            if not ((own == LEADER and theirs in (MEMBER, DEPUTY)) or (own == DEPUTY and theirs == MEMBER)):
                raise Refused(INVALID, "no such right")
            self._remove_member(pid)

    # ----- search, the ranking and the applications

    def army_by_name(self, name):
        """The army of exactly that name with its settings and members, or None."""
        if not isinstance(name, str):
            return None
        row = self.db.execute("SELECT id FROM armies WHERE name = ?", (name,)).fetchone()
        return None if row is None else self.army_detail(row["id"])

    def army_ranking(self):
        """Every army by honour (the most honoured first, then the oldest), each with its place
        (1 first) and "change", the places it rose (positive) or fell since the ranking was last
        asked; an army new to the ranking has changed 0. The places asked now become the last."""
        import json

        with self.transaction():
            last = json.loads(self.meta("army_ranking") or "{}")
            out = []
            for place, row in enumerate(self.db.execute("SELECT id FROM armies ORDER BY honor DESC, id"), 1):
                army = self.army_detail(row["id"])
                before = last.get(str(army["id"]))
                army["place"] = place
                army["change"] = 0 if before is None else before - place
                out.append(army)
            self.set_meta("army_ranking", json.dumps({str(a["id"]): a["place"] for a in out}))
            return out

    def _ruling_army(self, uid):
        army_id = self.army_of(uid)
        if not army_id:
            raise Refused(INVALID, "not in an army")
        if self.army_role(uid) not in (DEPUTY, LEADER):
            raise Refused(INVALID, "only a leader or deputy sees the applications")
        return army_id

    def army_applications(self, uid):
        """The applications to the player's army, the oldest first: (jid, uid, nick, honor)."""
        army_id = self._ruling_army(uid)
        return [dict(r) for r in self.db.execute(
            "SELECT a.id AS jid, a.uid, p.nick, p.honor FROM army_applications a JOIN players p ON p.uid = a.uid "
            "WHERE a.army_id = ? ORDER BY a.created_at, a.id", (army_id,))]

    def decide_application(self, uid, jid, accept):
        """A leader or deputy accepts (while the army has room and the applicant no army) or
        refuses an application to the own army; either way it is gone."""
        with self.transaction():
            army_id = self._ruling_army(uid)
            row = self.db.execute("SELECT uid FROM army_applications WHERE id = ? AND army_id = ?",
                                  (jid, army_id)).fetchone()
            if row is None:
                raise Refused(INVALID, f"no application {jid} to this army")
            if accept:
                if self.army_of(row["uid"]):
                    raise Refused(INVALID, "the applicant is in an army already")
                if len(self.army_members(army_id)) >= self.army_capacity():
                    raise Refused(INVALID, "the army is full")
                self._add_member(row["uid"], army_id, MEMBER)
            self.db.execute("DELETE FROM army_applications WHERE id = ?", (jid,))

    # ----- welfare: three properties the members' donations raise, and the army's rewards

    def welfare_max_levels(self):
        return [int(self.rules.constant(154 + i, 10)) for i in range(WELFARE_PROPERTIES)]

    def donation_options(self):
        """(amount, contribution) of each of the six donation choices: constants 138-143, 144-149."""
        return [(int(self.rules.constant(138 + k, 0)), int(self.rules.constant(144 + k, 0))) for k in range(6)]

    def _welfare_state(self, army_id):
        state = json.loads(self.meta(f"army_welfare:{army_id}") or "[]")
        return (state + [[0, 0]] * WELFARE_PROPERTIES)[:WELFARE_PROPERTIES]

    def army_welfare(self, uid):
        """The player's army's properties, each {level, progress, need, bonus}: progress is the
        contribution gathered towards the next level, need what it still lacks (0 at the
        highest), bonus a fraction."""
        army_id = self.army_of(uid)
        if not army_id:
            raise Refused(INVALID, "not in an army")
        out = []
        for (level, progress), top in zip(self._welfare_state(army_id), self.welfare_max_levels()):
            need = 0 if level >= top else welfare_need(level) - progress
            out.append({"level": level, "progress": progress, "need": need, "bonus": level * WELFARE_BONUS_STEP})
        return out

    def army_rewards(self, uid):
        """The daily and the weekly reward ({gold, crystal, magic, rune}), larger with the
        army's property levels, and whether the player took each in this day and week."""
        levels = sum(p["level"] for p in self.army_welfare(uid))
        daily = {"gold": 1000 + 100 * levels, "crystal": 1000 + 100 * levels, "magic": 0, "rune": 5}
        weekly = {"gold": 5000 + 500 * levels, "crystal": 5000 + 500 * levels, "magic": 100, "rune": 20}
        claims = json.loads(self.meta(f"army_claims:{uid}") or "{}")
        day = self.now() // DAY_MS
        return {"daily": daily, "weekly": weekly, "daily_taken": claims.get("day") == day,
                "weekly_taken": claims.get("week") == day // 7}

    def donate(self, uid, index, kind, option):
        """The player gives donation option `option` of resource kind (0 gold, 1 crystal, 2
        magic crystal) to property `index`: the contribution goes to the property and to the
        player's own; the property rises a level each time its need is met, up to its highest.
        Answers (property as army_welfare, the player's contribution total)."""
        with self.transaction():
            army_id = self.army_of(uid)
            if not army_id:
                raise Refused(INVALID, "not in an army")
            if index not in range(WELFARE_PROPERTIES):
                raise Refused(INVALID, f"no property {index}")
            if kind not in DONATION_KINDS:
                raise Refused(INVALID, f"no donation kind {kind}")
            options = self.donation_options()
            if option not in range(len(options)):
                raise Refused(INVALID, f"no donation option {option}")
            state = self._welfare_state(army_id)
            top = self.welfare_max_levels()[index]
            level, progress = state[index]
            if level >= top:
                raise Refused(INVALID, "the property is at its highest level")
            amount, contribution = options[option]
            self._spend(uid, {DONATION_KINDS[kind]: amount})
            progress += contribution
            while level < top and progress >= welfare_need(level):
                progress -= welfare_need(level)
                level += 1
            if level >= top:
                progress = 0
            state[index] = [level, progress]
            self.set_meta(f"army_welfare:{army_id}", json.dumps(state))
            self.db.execute("UPDATE army_members SET contribution = contribution + ? WHERE uid = ?",
                            (contribution, uid))
            total = self.db.execute("SELECT contribution FROM army_members WHERE uid = ?", (uid,)).fetchone()
            return self.army_welfare(uid)[index], total["contribution"]

    def claim_army_reward(self, uid, weekly):
        """The daily (or weekly) reward, once a day (a week); answers its amounts."""
        with self.transaction():
            rewards = self.army_rewards(uid)
            if rewards["weekly_taken" if weekly else "daily_taken"]:
                raise Refused(INVALID, "already taken")
            claims = json.loads(self.meta(f"army_claims:{uid}") or "{}")
            day = self.now() // DAY_MS
            claims["week" if weekly else "day"] = day // 7 if weekly else day
            self.set_meta(f"army_claims:{uid}", json.dumps(claims))
            amounts = rewards["weekly" if weekly else "daily"]
            have = self.resources(uid)
            for kind, amount in amounts.items():
                if amount:
                    self.set_resource(uid, kind, have[kind] + amount)
            return amounts

    # ----- soldier support: a member asks for housing's worth of soldiers, others give one each

    def support_capacity(self, level):
        """The housing of soldiers an army camp of that level holds for the army's support."""
        return SUPPORT_HOUSING_PER_LEVEL * max(0, level)

    def _camp_level(self, uid):
        return max((b["level"] for b in self._buildings(uid) if b["type"] == R.LEGION_CAMP), default=0)

    def support_cd_ms(self):
        return int(self.rules.constant(136, 5)) * 60 * 1000

    def _received(self, uid):
        return {int(k): v for k, v in json.loads(self.meta(f"army_received:{uid}") or "{}").items()}

    def received_housing(self, uid):
        return sum(self.rules.soldier_taken(kind, self._soldier_level(uid, kind)) * n
                   for kind, n in self._received(uid).items())

    def received_soldiers(self, uid):
        """(type, level, count) the army lent the player; the level is the player's own."""
        return [(kind, self._soldier_level(uid, kind), n) for kind, n in sorted(self._received(uid).items()) if n]

    def support_cool_down(self, uid):
        """(ms left before the player may ask again, runes to clear it)."""
        row = self.db.execute("SELECT support_cd_until FROM army_members WHERE uid = ?", (uid,)).fetchone()
        left = max(0, (row["support_cd_until"] or 0) - self.now()) if row else 0
        return left, self.rules.speed_up_price(left) if left else 0

    def _request(self, uid):
        text = self.meta(f"army_support:{uid}")
        return json.loads(text) if text else None

    def ask_support(self, uid, dec):
        """One open request per member outside its cool-down, for the camp's housing left."""
        with self.transaction():
            if not self.army_of(uid):
                raise Refused(INVALID, "not in an army")
            if not isinstance(dec, str) or len(dec) > MAX_SUPPORT_DEC or not showable(dec):
                raise Refused(INVALID, "a request text of at most 25 showable characters")
            if self.support_cool_down(uid)[0] > 0:
                raise Refused(INVALID, "the cool-down still runs")
            if self._request(uid):
                raise Refused(INVALID, "a request is open")
            asked = self.support_capacity(self._camp_level(uid)) - self.received_housing(uid)
            if asked <= 0:
                raise Refused(INVALID, "the camp is full")
            self.set_meta(f"army_support:{uid}", json.dumps({"dec": dec, "max": asked, "populace": 0,
                                                             "givers": [], "at": self.now()}))
            self.db.execute("UPDATE army_members SET support_cd_until = ? WHERE uid = ?",
                            (self.now() + self.support_cd_ms(), uid))

    def support_requests(self, uid):
        """The open requests of the player's army, the oldest first."""
        army_id = self.army_of(uid)
        if not army_id:
            raise Refused(INVALID, "not in an army")
        self._neighbours_ask(army_id)
        out = []
        for m in self.army_members(army_id):
            req = self._request(m["uid"])
            if req:
                out.append(dict(req, uid=m["uid"], nick=m["nick"] or "", time=self.now() - req["at"]))
        return sorted(out, key=lambda r: (r["at"], r["uid"]))

    def _neighbours_ask(self, army_id):
        """The neighbourhood's members of the army ask whenever they may (no open request, the
        cool-down over). What they were lent went into their raids: they ask for the whole camp."""
        neighbours = set(self.neighbour_ids())
        with self.transaction():
            for m in self.army_members(army_id):
                uid = m["uid"]
                if uid not in neighbours or self._request(uid) or self.support_cool_down(uid)[0] > 0:
                    continue
                asked = self.support_capacity(self._camp_level(uid))
                if asked <= 0:
                    continue
                self.set_meta(f"army_received:{uid}", None)
                self.set_meta(f"army_support:{uid}", json.dumps({"dec": NEIGHBOUR_SUPPORT_DEC, "max": asked,
                                                                 "populace": 0, "givers": [], "at": self.now()}))
                self.db.execute("UPDATE army_members SET support_cd_until = ? WHERE uid = ?",
                                (self.now() + self.support_cd_ms(), uid))

    def give_support(self, uid, pid, kind):
        """One soldier the giver owns, fitting the housing left, to another member's request, at
        most MAX_GIVERS givers; the soldier moves to the requester's received soldiers. Answers
        the contribution credited."""
        with self.transaction():
            army_id = self.army_of(uid)
            if not army_id or pid == uid or self.army_of(pid) != army_id:
                raise Refused(INVALID, "no other member's request")
            req = self._request(pid)
            if not req:
                raise Refused(INVALID, "no open request")
            if len(req["givers"]) >= MAX_GIVERS and uid not in req["givers"]:
                raise Refused(INVALID, "the request has its givers")
            own = self._soldier(uid, kind) if kind in self.rules.soldier_types() else None
            if not own or own["count"] < 1:
                raise Refused(INVALID, "no such soldier to give")
            taken = self.rules.soldier_taken(kind, own["level"])
            if req["populace"] + taken > req["max"]:
                raise Refused(INVALID, "the soldier does not fit")
            self._put_soldier(uid, kind, count=own["count"] - 1)
            received = self._received(pid)
            received[kind] = received.get(kind, 0) + 1
            self.set_meta(f"army_received:{pid}", json.dumps(received))
            req["populace"] += taken
            if uid not in req["givers"]:
                req["givers"].append(uid)
            done = req["populace"] >= req["max"]
            self.set_meta(f"army_support:{pid}", None if done else json.dumps(req))
            self.db.execute("UPDATE army_members SET contribution = contribution + ? WHERE uid = ?", (taken, uid))
            return taken

    def clear_support_cool_down(self, uid):
        """Clears the player's request cool-down for its price in runes; answers the runes left."""
        with self.transaction():
            if not self.army_of(uid):
                raise Refused(INVALID, "not in an army")
            left, price = self.support_cool_down(uid)
            if left > 0:
                self._spend(uid, {"rune": price})
                self.db.execute("UPDATE army_members SET support_cd_until = NULL WHERE uid = ?", (uid,))
            return self.resources(uid)["rune"]

    # ----- for the control channel: armies a test or the road's neighbourhood stands up

    def seat_account(self, name, uid=None):
        """The uid of account name, made (password "dev") under the given uid when it is new."""
        from .accounts import hash_password

        row = self.account(name=name)
        if row is not None:
            return row["uid"]
        if uid is None:
            return self.log_in(name, "dev")
        with self.transaction():
            self.db.execute("INSERT INTO accounts (uid, name, password_hash, created_at) VALUES (?, ?, ?, ?)",
                            (uid, name, hash_password("dev"), self.now()))
            self.create_player(uid)
        return uid

    def stand_up_army(self, name, members, army_id=None, icon=1, open_status=OPEN, requirement=0, dec="",
                      honor=0, applicants=()):
        """An army of (uid, role) members, the first leader-role one leading; an army of that name
        is first dissolved. Answers its id."""
        with self.transaction():
            old = self.db.execute("SELECT id FROM armies WHERE name = ?", (name,)).fetchone()
            if old is not None:
                for m in self.army_members(old["id"]):
                    self._remove_member(m["uid"])
                self.db.execute("DELETE FROM army_applications WHERE army_id = ?", (old["id"],))
                self.db.execute("DELETE FROM army_settings WHERE id = ?", (old["id"],))
                self.db.execute("DELETE FROM armies WHERE id = ?", (old["id"],))
            leader = next((uid for uid, role in members if role == LEADER), members[0][0])
            cur = self.db.execute("INSERT INTO armies (id, name, icon, leader, honor, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                                  (army_id, name, icon, leader, honor, self.now()))
            army_id = cur.lastrowid
            self._set_settings(army_id, open_status, requirement, dec)
            for uid, role in members:
                if self.army_of(uid):
                    self._remove_member(uid)
                self._add_member(uid, army_id, role)
            for uid, jid in applicants:
                self.db.execute("INSERT INTO army_applications (id, army_id, uid, created_at) VALUES (?, ?, ?, ?)",
                                (jid, army_id, uid, self.now()))
            return army_id
