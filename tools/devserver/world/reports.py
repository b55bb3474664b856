"""Raids between players and what they leave behind: the loot and honour a raid
moves, a report for each side, the losses a player is told about once on the
next home entry, the player ranking with each player's change of place, and
the neighbourhood: a few players the server makes by its own rules so that a
world kept for runs has someone to raid and someone who raids back.

A report row belongs to one player: kind 0 is a defence (someone raided the
player), kind 1 an attack (the player's own raid); "other" is the opponent. A
defence report may be avenged once: revenge 1 open, 2 taken (attack reports
carry 0). The losses while away add up in away_changes until the player's next
1058 reads and clears them."""

import json
import os

from . import rules as R
from .results import INVALID, Refused

DEFENCE, ATTACK = 0, 1
REVENGE_NONE, REVENGE_OPEN, REVENGE_TAKEN = 0, 1, 2
LOOT_SHARE_DIVISOR = 10  # the share of each resource a raid may take, as the rival search offers it
HONOR_PER_STAR = 10
# The raid guard's states 1-3 and the codes of the texts that tell them (the central box).
GUARD_REFUSALS = {1: -47, 2: -48, 3: -49}

NEIGHBOUR_ACCOUNT = "neighbour-{}"
NEIGHBOUR_SHARE = 0.5  # a neighbour's raid takes half of what the storages offer


def _json_list(text):
    try:
        value = json.loads(text)
    except (TypeError, ValueError):
        return []
    return value if isinstance(value, list) else []


class ReportsMixin:
    # The run's option (devserver --neighbours): neighbours raid players in campaign battles.
    neighbour_raids = False

    # ----- the raid and its reports

    def raid_loot(self, attacker, defender, stars, share):
        """Moves what a raid takes: of each resource the tenth the rival search offers, in the
        share (0-1) of storage hit points lost, never beyond the attacker's storage room; honour
        10 a star from the defender to the attacker (never below 0). Answers (taken, honour)."""
        with self.transaction():
            have, theirs, caps = self.resources(attacker), self.resources(defender), self.caps(attacker)
            taken = {}
            for kind in ("gold", "crystal", "magic"):
                offered = min(theirs[kind], int(theirs[kind] // LOOT_SHARE_DIVISOR * share))
                room = max(0, caps[kind] - have[kind]) if kind in caps else offered
                taken[kind] = max(0, min(offered, room))
                if taken[kind]:
                    self.set_resource(attacker, kind, have[kind] + taken[kind])
                    self.set_resource(defender, kind, theirs[kind] - taken[kind])
            honor = HONOR_PER_STAR * stars if stars > 0 else 0
            if honor:
                me, them = self.player(attacker), self.player(defender)
                lost = min(honor, them.get("honor") or 0)
                self.db.execute("UPDATE players SET honor = ? WHERE uid = ?", ((me.get("honor") or 0) + honor, attacker))
                self.db.execute("UPDATE players SET honor = ? WHERE uid = ?", ((them.get("honor") or 0) - lost, defender))
        return taken, honor

    def record_raid(self, attacker, defender, stars, taken, honor, soldiers=(), heroes=(), use_icon=-1):
        """A report for each side (the attacker's heroes and soldiers in both) and the defender's
        losses while away. Answers the ids (attack report, defence report)."""
        now = self.now()
        won = stars > 0
        soldiers, heroes = json.dumps(list(soldiers)), json.dumps(list(heroes))
        ids = []
        with self.transaction():
            for uid, kind, other, status, pvp, revenge, seen in (
                (attacker, ATTACK, defender, 1 if won else 0, honor, REVENGE_NONE, 1),
                (defender, DEFENCE, attacker, 0 if won else 1, -honor, REVENGE_OPEN, 0),
            ):
                cur = self.db.execute(
                    "INSERT INTO reports (uid, kind, other, at, star, status, gold, crystal, magic, pvp_honor, revenge, "
                    "use_icon, soldiers, heroes, seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    (uid, kind, other, now, stars, status, taken["gold"], taken["crystal"], taken["magic"], pvp, revenge,
                     use_icon, soldiers, heroes, seen))
                ids.append(cur.lastrowid)
            self.db.execute("INSERT OR IGNORE INTO away_changes (uid) VALUES (?)", (defender,))
            self.db.execute(
                "UPDATE away_changes SET gold = gold - ?, crystal = crystal - ?, magic = magic - ?, honor = honor - ? "
                "WHERE uid = ?", (taken["gold"], taken["crystal"], taken["magic"], honor, defender))
        return tuple(ids)

    def report(self, report_id):
        row = self.db.execute("SELECT * FROM reports WHERE id = ?", (report_id,)).fetchone()
        return dict(row) if row else None

    def _army_name_icon(self, uid):
        army = self.army_of(uid)
        row = self.db.execute("SELECT name, icon FROM armies WHERE id = ?", (army,)).fetchone() if army else None
        return (row["name"], row["icon"]) if row else ("", 0)

    def report_list(self, uid, kind):
        """The player's reports of one kind, newest first, in the keys the client reads."""
        self.player(uid)
        now = self.now()
        out = []
        for r in self.db.execute("SELECT * FROM reports WHERE uid = ? AND kind = ? ORDER BY id DESC", (uid, kind)):
            other = self.db.execute("SELECT nick, honor FROM players WHERE uid = ?", (r["other"],)).fetchone()
            party_name, party_icon = self._army_name_icon(r["other"])
            out.append({
                "id": r["id"], "pid": r["other"], "nickyName": (other["nick"] if other else "") or "",
                "partyName": party_name, "partyIcon": party_icon, "honor": other["honor"] if other else 0,
                "soldier": _json_list(r["soldiers"]), "hero": _json_list(r["heroes"]),
                "gold": r["gold"], "crystal": r["crystal"], "magicCrystal": r["magic"],
                "time": max(0, now - r["at"]), "status": r["status"], "star": r["star"],
                "pvpHonor": r["pvp_honor"], "revenge": r["revenge"], "useIcon": r["use_icon"],
            })
        return out

    def has_unseen_defence(self, uid):
        return self.db.execute("SELECT 1 FROM reports WHERE uid = ? AND kind = ? AND seen = 0",
                               (uid, DEFENCE)).fetchone() is not None

    def mark_defences_seen(self, uid):
        with self.transaction():
            self.db.execute("UPDATE reports SET seen = 1 WHERE uid = ? AND kind = ?", (uid, DEFENCE))

    # ----- revenge

    def _open_defence(self, uid, report_id):
        r = self.report(report_id) if isinstance(report_id, int) and not isinstance(report_id, bool) else None
        if r is None or r["uid"] != uid or r["kind"] != DEFENCE:
            raise Refused(INVALID, "not a defence report of this player")
        if r["revenge"] != REVENGE_OPEN:
            raise Refused(INVALID, "this report has no revenge open")
        return r

    def revenge_check(self, uid, report_id):
        """The attacker of the player's open defence report, refused by that rival's raid guard."""
        r = self._open_defence(uid, report_id)
        guard = self.raid_guard(r["other"])
        if guard in GUARD_REFUSALS:
            raise Refused(GUARD_REFUSALS[guard], "the rival's raid guard")
        return r["other"]

    def revenge_rival(self, uid, report_id):
        return self._open_defence(uid, report_id)["other"]

    def take_revenge(self, uid, report_id, rival):
        """The raid on rival that carries this report id avenges it (once)."""
        r = self.report(report_id) if isinstance(report_id, int) and not isinstance(report_id, bool) else None
        if r is None or r["uid"] != uid or r["kind"] != DEFENCE or r["other"] != rival or r["revenge"] != REVENGE_OPEN:
            return False
        with self.transaction():
            self.db.execute("UPDATE reports SET revenge = ? WHERE id = ?", (REVENGE_TAKEN, report_id))
        return True

    # ----- the losses while away

    def take_away_changes(self, uid):
        """{"gold", "crystal", "magic", "honor"} changed since the last call (told once), or None."""
        self.player(uid)
        row = self.db.execute("SELECT * FROM away_changes WHERE uid = ?", (uid,)).fetchone()
        with self.transaction():
            self.db.execute("DELETE FROM away_changes WHERE uid = ?", (uid,))
        if row is None or not any(row[k] for k in ("gold", "crystal", "magic", "honor")):
            return None
        return {k: row[k] for k in ("gold", "crystal", "magic", "honor")}

    # ----- the ranking

    def ranking(self):
        """Every player with a nickname by honour (then uid), with raids fought, win rate, army and
        the change of place since the player's own last ranking (positive: risen)."""
        rows = [dict(r) for r in self.db.execute(
            "SELECT uid, nick, honor, ranking FROM players ORDER BY honor DESC, uid")]
        fights = {r["uid"]: (r["n"], r["won"]) for r in self.db.execute(
            "SELECT uid, COUNT(*) AS n, SUM(status) AS won FROM reports GROUP BY uid")}
        out = []
        for place, p in enumerate(rows, 1):
            n, won = fights.get(p["uid"], (0, 0))
            name, icon = self._army_name_icon(p["uid"])
            out.append({"pid": p["uid"], "name": p["nick"] or "", "partyName": name, "partyIcon": icon, "honor": p["honor"],
                        "pvpCount": n, "winRate": (won or 0) / n if n else 0.0, "ranking": place,
                        "rankingChange": p["ranking"] - place if p["ranking"] > 0 else 0})
        return out

    def remember_place(self, uid, ranking):
        """The asker's place becomes the one the next change is counted from."""
        for row in ranking:
            if row["pid"] == uid:
                with self.transaction():
                    self.db.execute("UPDATE players SET ranking = ?, ranking_change = ? WHERE uid = ?",
                                    (row["ranking"], row["rankingChange"], uid))

    # ----- the neighbourhood

    def neighbour_ids(self):
        return [r["uid"] for r in self.db.execute("SELECT uid FROM neighbours ORDER BY uid")]

    def make_neighbours(self, count):
        """Makes the neighbours a world lacks (a kept world keeps its own): accounts nobody can
        log in to, a city grown with the server's rules, heroes in line-up, soldiers, honour."""
        made = []
        for i in range(1, count + 1):
            name = NEIGHBOUR_ACCOUNT.format(i)
            if self.account(name=name) is not None:
                continue
            with self.transaction():
                uid = self.log_in(name, os.urandom(16).hex())
                self._grow_neighbour(uid, i)
                self.db.execute("INSERT INTO neighbours (uid) VALUES (?)", (uid,))
            made.append(uid)
        if made and self.log:
            self.log.info(f"world: {len(made)} neighbour(s) made")
        return made

    def _grow_neighbour(self, uid, i):
        main = 2 + i % 3
        self.db.execute("UPDATE buildings SET level = ? WHERE uid = ? AND type = ?", (main, uid, R.MAIN_CAMP))
        for b in self._buildings(uid):
            if b["type"] != R.MAIN_CAMP and b["level"] == 0 and self.rules.open_level(b["type"], b["idx"]) <= main:
                self.db.execute("UPDATE buildings SET level = ? WHERE id = ?", (max(1, main - 1), b["id"]))
        nick = self.random_nick()
        self.db.execute("UPDATE players SET nick = ?, side = ?, guide_step = 99, honor = ? WHERE uid = ?",
                        (nick, 1 + i % 2, 100 + 40 * i + self.random.randrange(40), uid))
        self.settle_heroes(uid)
        barracks = max((b["level"] for b in self._buildings(uid) if b["type"] == R.BARRACKS), default=0)
        kinds = [k for k in self.rules.soldier_types() if self.rules.soldier_open_level(k) <= max(1, barracks)]
        for kind in kinds[:3]:
            self._put_soldier(uid, kind, count=10 + self.random.randrange(20))
        self.save_lineup_soldiers(uid, kinds[:3])

    def neighbour_raid(self, uid):
        """While uid fights a campaign battle a neighbour raids its base, judged as a client raid
        (two stars, half the storages' hit points). Answers the defence report id, or None."""
        neighbours = [n for n in self.neighbour_ids() if n != uid]
        if not self.neighbour_raids or not neighbours or uid in self.neighbour_ids():
            return None
        if self.raid_guard(uid):
            return None
        done = self.db.execute("SELECT COUNT(*) AS n FROM reports WHERE uid = ? AND kind = ?", (uid, DEFENCE)).fetchone()
        raider = neighbours[done["n"] % len(neighbours)]
        stars = 2
        taken, honor = self.raid_loot(raider, uid, stars, NEIGHBOUR_SHARE)
        heroes = {h["id"]: h for h in self.heroes(raider)}
        line_up = [{"heroType": heroes[h]["type"], "heroLevel": heroes[h]["level"], "heroQuality": heroes[h]["star"]}
                   for h in self.lineup_heroes(raider) if h in heroes]
        soldiers = [{"soldierType": s["type"], "soldierLevel": s["level"], "soldierCount": min(5, s["count"])}
                    for s in self.lineup_soldiers(raider)]
        _, defence = self.record_raid(raider, uid, stars, taken, honor, soldiers, line_up)
        if self.log:
            self.log.info(f"world: neighbour {raider} raided {uid}")
        return defence
