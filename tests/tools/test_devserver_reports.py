"""Raids leave reports for both sides; a defence report is avenged once through 2012 and
2007 {type 1}; the losses while away are told once by 1058; the ranking carries armies, raids
fought, win rates and changes of place; the run's neighbours raid a player in a campaign
battle and take only what a raid takes; the run's clock step goes to the next boss start."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_battle_result import campaign, raid  # noqa: E402
from test_devserver_world import CONFIG, DevServer, Player, WorldTest, constant  # noqa: E402

import clock_step  # noqa: E402
from world.rules import Rules  # noqa: E402

REPORT_KEYS = {"id", "pid", "nickyName", "partyName", "partyIcon", "honor", "soldier", "hero", "gold", "crystal",
               "magicCrystal", "time", "status", "star", "pvpHonor", "revenge", "useIcon"}


class ReportsTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.alice, self.bob, self.carol = self.player("alice"), self.player("bob"), self.player("carol")
        for p, nick in ((self.alice, "Alice"), (self.bob, "Bob"), (self.carol, "Carol")):
            self.call("world_player", uid=p.uid, set={"nick": nick, "honor": 100})
            for kind in ("gold", "crystal", "magic"):
                self.call("world_resource", uid=p.uid, kind=kind, amount=1000)

    def raid(self, attacker, rival, **claims):
        self.assertEqual(attacker.ask({"cmd": 2008, "id": rival.uid})["status"], 0)
        return attacker.ask(raid(**claims))

    def reports(self, player, kind):
        reply = player.ask({"cmd": 2011, "type": kind})
        self.assertEqual((reply["result"], reply["type"]), (0, kind))
        return reply["report"]

    def test_a_raid_on_the_accepted_rival_reports_to_both_sides(self):
        # carol is the first other player of alice's rival search; the raid goes to bob, whom 2008 accepted.
        reply = self.raid(self.bob, self.carol, tarWall=1, tarStorage=1, soldier=[])
        self.assertEqual(reply["star"], 2)
        self.call("clock", advance=5000)
        attack, = self.reports(self.bob, 1)
        defence, = self.reports(self.carol, 0)
        self.assertEqual(set(attack), REPORT_KEYS)
        self.assertEqual(self.reports(self.alice, 0) + self.reports(self.alice, 1), [])
        self.assertEqual((attack["pid"], attack["nickyName"], defence["pid"], defence["nickyName"]),
                         (self.carol.uid, "Carol", self.bob.uid, "Bob"))
        for report, honor, status, revenge in ((attack, 20, 1, 0), (defence, -20, 0, 1)):
            self.assertEqual((report["gold"], report["crystal"], report["magicCrystal"]),
                             (reply["gold"], reply["crystal"], reply["magicCrystal"]))
            self.assertEqual((report["star"], report["pvpHonor"], report["status"], report["revenge"],
                              report["useIcon"], report["time"]), (2, honor, status, revenge, -1, 5000))
        self.assertEqual(reply["gold"], 100)
        self.assertEqual((attack["honor"], defence["honor"]), (80, 120))  # the other side's honour now

    def test_the_hint_counts_unseen_defences_and_the_hud_clears_it(self):
        self.assertEqual(self.carol.ask({"cmd": 2013, "type": 0})["status"], 1)
        self.raid(self.bob, self.carol, tarWall=1)
        self.assertEqual(self.bob.ask({"cmd": 2013, "type": 0})["status"], 1)  # an attack is no news
        self.assertEqual(self.carol.ask({"cmd": 2013, "type": 1, "status": 0})["status"], 0)
        self.assertEqual(self.carol.ask({"cmd": 2013, "type": 1, "status": 1})["status"], 1)
        self.assertEqual(self.carol.ask({"cmd": 2013, "type": 0})["status"], 1)

    def test_revenge_is_refused_for_anything_but_an_own_open_defence(self):
        self.raid(self.bob, self.carol, tarWall=1)
        defence, = self.reports(self.carol, 0)
        attack, = self.reports(self.bob, 1)
        for player, report_id, code in ((self.alice, defence["id"], -5), (self.bob, attack["id"], -5),
                                        (self.carol, 999, -5), (self.carol, "x", -5)):
            self.assertEqual(player.ask({"cmd": 2012, "id": report_id})["result"], code, (player.uid, report_id))
            self.assertEqual(player.ask({"cmd": 2007, "type": 1, "id": report_id})["result"], code)
        for guard, code in ((1, -47), (2, -48), (3, -49)):
            self.call("load", world=dict(self.call("snapshot")["world"], raid_guards=[{"uid": self.bob.uid, "status": guard}]))
            self.assertEqual(self.carol.ask({"cmd": 2012, "id": defence["id"]})["result"], code)
        self.call("load", world=dict(self.call("snapshot")["world"], raid_guards=[]))
        self.assertEqual(self.carol.ask({"cmd": 2012, "id": defence["id"]}), {"cmd": 2012, "result": 0})

    def test_the_revenge_raid_marks_its_report_taken(self):
        self.raid(self.bob, self.carol, tarWall=1)
        defence, = self.reports(self.carol, 0)
        rival = self.carol.ask({"cmd": 2007, "type": 1, "id": defence["id"]})
        self.assertEqual((rival["result"], rival["id"], rival["nickName"]), (0, self.bob.uid, "Bob"))
        # A raid on someone else carrying the id avenges nothing.
        self.raid(self.carol, self.alice, reportId=defence["id"])
        self.assertEqual(self.reports(self.carol, 0)[0]["revenge"], 1)
        self.raid(self.carol, self.bob, reportId=defence["id"])
        self.assertEqual(self.reports(self.carol, 0)[0]["revenge"], 2)
        self.assertEqual(self.carol.ask({"cmd": 2012, "id": defence["id"]})["result"], -5)
        self.assertEqual(self.carol.ask({"cmd": 2007, "type": 1, "id": defence["id"]})["result"], -5)

    def test_losses_while_away_are_told_once(self):
        self.assertEqual(self.carol.ask({"cmd": 1058})["status"], 1)
        first = self.raid(self.bob, self.carol, tarWall=1, tarStorage=1)
        self.call("world_player", uid=self.carol.uid, set={"honor": 2 ** 40})
        second = self.raid(self.alice, self.carol, tarHome=1, tarStoHp=100, tarStoFallHp=50)
        self.assertEqual((first["gold"], second["gold"]), (100, 45))
        losses = self.carol.ask({"cmd": 1058})
        self.assertEqual((losses["status"], losses["honor"]), (0, -30))
        for key in ("gold", "crystal", "magicCrystal"):
            self.assertEqual(losses[key], -first[key] - second[key], key)
        self.assertEqual(self.carol.ask({"cmd": 1058})["status"], 1)

    def test_ranking_carries_armies_fights_win_rates_and_changes(self):
        self.raid(self.bob, self.carol, tarWall=1)   # bob won
        self.raid(self.bob, self.alice)               # bob lost, alice defended
        first = {r["name"]: r for r in self.carol.ask({"cmd": 1057})["players"]}
        self.assertEqual([first[n]["ranking"] for n in ("Bob", "Alice", "Carol")], [1, 2, 3])
        self.assertEqual((first["Bob"]["pvpCount"], first["Bob"]["winRate"]), (2, 0.5))
        self.assertEqual((first["Alice"]["pvpCount"], first["Alice"]["winRate"]), (1, 1.0))
        self.assertEqual({r["rankingChange"] for r in first.values()}, {0})
        self.assertEqual((first["Bob"]["partyName"], first["Bob"]["partyIcon"]), ("", 0))
        # Carol rises two places past the others; each change counts from that player's own last ranking.
        self.call("world_player", uid=self.carol.uid, set={"honor": 500})
        self.bob.ask({"cmd": 1057})
        again = {r["name"]: r for r in self.carol.ask({"cmd": 1057})["players"]}
        self.assertEqual((again["Carol"]["ranking"], again["Carol"]["rankingChange"]), (1, 2))
        self.assertEqual(again["Bob"]["rankingChange"], 0)
        self.assertEqual(self.carol.ask({"cmd": 1057})["players"][0]["rankingChange"], 0)


class NeighbourhoodTest(WorldTest):
    extra_args = ("--neighbours", "2")

    def neighbours(self):
        rows = self.call("world_rows", table="neighbours")["rows"]
        return [self.call("world_player", uid=r["uid"]) for r in rows]

    def test_neighbours_are_made_by_the_rules_and_raid_a_campaign_player(self):
        neighbours = self.neighbours()
        self.assertEqual(len(neighbours), 2)
        for n in neighbours:
            self.assertTrue(n["player"]["nick"])
            self.assertGreater(n["player"]["honor"], 0)
            self.assertGreater(max(b["level"] for b in n["buildings"] if b["type"] == 0), 1)
            self.assertTrue(self.call("world_rows", table="soldiers", where={"uid": n["uid"]})["rows"])
        alice = self.player("alice")
        self.call("world_player", uid=alice.uid, set={"nick": "Alice", "honor": 50})
        alice.ask({"cmd": 1501, "id": 0})  # the hero rows are made on their first read
        before = self.call("snapshot")["world"]
        reply = alice.ask(campaign(0))
        self.assertEqual(reply["result"], 0)
        after = self.call("snapshot")["world"]
        defence, = alice.ask({"cmd": 2011, "type": 0})["report"]
        raider = next(n for n in neighbours if n["uid"] == defence["pid"])
        self.assertEqual((defence["star"], defence["revenge"], defence["pvpHonor"]), (2, 1, -20))

        def amounts(world, uid):
            return {r["kind"]: r["amount"] for r in world["resources"] if r["uid"] == uid}

        mine_before, mine_after = amounts(before, alice.uid), amounts(after, alice.uid)
        taken = {"gold": defence["gold"], "crystal": defence["crystal"], "magic": defence["magicCrystal"]}
        self.assertGreater(taken["gold"], 0)
        for kind in taken:
            self.assertEqual(mine_after[kind], mine_before[kind] - taken[kind], kind)
            self.assertEqual(amounts(after, raider["uid"])[kind], amounts(before, raider["uid"])[kind] + taken[kind])
        for table in ("heroes", "soldiers", "buildings"):
            self.assertEqual(after[table], before[table], table)
        self.assertEqual(alice.ask({"cmd": 1058})["gold"], -taken["gold"])


    def test_the_neighbourhood_has_an_open_army_to_join_and_a_closed_one(self):
        first, second = (r["uid"] for r in self.call("world_rows", table="neighbours")["rows"])
        alice = self.player("alice")
        listed = alice.ask({"cmd": 1080})["parties"]
        self.assertEqual(len(listed), 1, listed)  # the closed army is not offered
        army = alice.ask({"cmd": 1079, "parid": listed[0]["parid"]})
        self.assertGreater(army["parid"], 2**31)
        self.assertEqual((army["openStatus"], army["honor"]), (2, 0))
        self.assertEqual([(m["pid"], m["role"]) for m in army["players"]], [(first, 2)])
        closed, = (r for r in self.call("world_rows", table="armies")["rows"] if r["id"] != army["parid"])
        self.assertEqual(closed["leader"], second)
        self.assertEqual(alice.ask({"cmd": 1081, "parid": closed["id"]})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1081, "parid": army["parid"]})["status"], 1)
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], army["parid"])
        self.assertEqual(alice.ask({"cmd": 1082})["result"], 0)


class BiggerNeighbourhoodTest(WorldTest):
    extra_args = ("--neighbours", "5")

    def test_the_open_army_has_a_deputy_and_members(self):
        uids = [r["uid"] for r in self.call("world_rows", table="neighbours")["rows"]]
        alice = self.player("alice")
        listed, = alice.ask({"cmd": 1080})["parties"]
        members = alice.ask({"cmd": 1079, "parid": listed["parid"]})["players"]
        self.assertEqual([(m["pid"], m["role"]) for m in members], list(zip(uids[:4], (2, 1, 0, 0))))
        self.assertEqual(listed["curHonor"], sum(m["honor"] for m in members))

    def test_the_open_armys_neighbours_ask_for_support_whenever_they_may(self):
        uids = [r["uid"] for r in self.call("world_rows", table="neighbours")["rows"]]
        alice = self.player("alice")
        parid = alice.ask({"cmd": 1080})["parties"][0]["parid"]
        self.assertEqual(alice.ask({"cmd": 1081, "parid": parid})["status"], 1)
        helps = alice.ask({"cmd": 1093})["helpList"]
        self.assertEqual(sorted(h["pid"] for h in helps), sorted(uids[:4]))
        for h in helps:
            self.assertEqual((h["populace"], h["acceptCount"]), (0, 0))
            self.assertGreater(h["maxPopulace"], 0)
            self.assertTrue(h["dec"])
        # One filled (its row gone): that neighbour waits out its cool-down before asking again.
        world = self.call("snapshot")["world"]
        world["meta"] = [m for m in world["meta"] if m["key"] != f"army_support:{uids[0]}"]
        self.call("load", world=world)
        self.assertNotIn(uids[0], [h["pid"] for h in alice.ask({"cmd": 1093})["helpList"]])
        self.call("clock", advance=constant(136) * 60000 + 1000)
        self.assertIn(uids[0], [h["pid"] for h in alice.ask({"cmd": 1093})["helpList"]])
        # The player's own request leaves the army with her; back in, she may ask at once.
        self.call("world_building", uid=alice.uid, type=8, idx=0, set={"level": 1})
        self.assertEqual(alice.ask({"cmd": 1092, "dec": "help"})["result"], 0)
        self.assertIn(alice.uid, [h["pid"] for h in alice.ask({"cmd": 1093})["helpList"]])
        self.assertEqual(alice.ask({"cmd": 1082})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 1081, "parid": parid})["status"], 1)
        self.assertNotIn(alice.uid, [h["pid"] for h in alice.ask({"cmd": 1093})["helpList"]])
        self.assertEqual(alice.ask({"cmd": 1092, "dec": "help"})["result"], 0)


class KeptNeighbourhoodTest(unittest.TestCase):
    def test_a_kept_world_keeps_its_armies_and_who_joined_them(self):
        with tempfile.TemporaryDirectory(prefix="devserver-armies-") as tmp:
            args = ["--world", os.path.join(tmp, "world.sqlite"), "--neighbours"]
            with DevServer(CONFIG, extra_args=args + ["2"]) as first:
                alice = Player(first, "alice", password="s3cret-pass")
                parid = alice.ask({"cmd": 1080})["parties"][0]["parid"]
                self.assertEqual(alice.ask({"cmd": 1081, "parid": parid})["status"], 1)
                armies = first.control.call("world_rows", table="armies")["rows"]
                alice.close()
            with DevServer(CONFIG, extra_args=args + ["4"]) as second:
                again = Player(second, "alice", password="s3cret-pass")
                self.assertEqual(again.ask({"cmd": 1097})["parid"], parid)
                self.assertEqual(second.control.call("world_rows", table="armies")["rows"], armies)
                again.close()


class ClockStepTest(WorldTest):
    def test_the_clock_goes_forward_to_just_after_the_next_boss_start(self):
        rules = Rules()
        day, offset = rules.DAY_MS, rules.boss_offset_ms(0)
        for now, expected in ((10 * day + offset - 5, 10 * day + offset), (10 * day + offset, 11 * day + offset),
                              (10 * day + offset + 10, 11 * day + offset)):
            self.call("clock", set=now)
            before, after = clock_step.step(self.server.control, rules)
            self.assertEqual((before, after), (now, expected + clock_step.AFTER_START_MS))


if __name__ == "__main__":
    unittest.main()
