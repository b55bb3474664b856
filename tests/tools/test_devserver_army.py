"""The development server's armies: founding and editing, the armies offered to join, joining
at once or by application, leaving, the roles' rights over the members, the search, the ranking
and the applications."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest, constant  # noqa: E402

LEGION_CAMP = 8
BIG = (1 << 31) + 7


class ArmyTest(WorldTest):
    def camp(self, player, level):
        self.call("world_building", uid=player.uid, type=LEGION_CAMP, idx=0, set={"level": level})

    def runes(self, player, amount=None):
        if amount is not None:
            self.call("world_resource", uid=player.uid, kind="rune", amount=amount)
        return self.call("world_resource", uid=player.uid, kind="rune")["amount"]

    def army(self, name, members, **kw):
        return self.call("world_army", army=name, members=members, **kw)

    def found(self, player, **kw):
        ask = {"cmd": 1078, "name": "wolves", "icon": 3, "dec": "hunt", "openStatus": 2,
               "honor": constant(116)}
        ask.update(kw)
        return player.ask(ask)

    def test_founding_needs_the_camp_a_new_name_and_the_price(self):
        alice = self.player("alice")
        price = constant(166)
        self.runes(alice, price + 5)
        cases = [
            ({}, 2, -5),  # the camp below level 3
            ({"name": ""}, 3, -5),
            ({"name": "x" * 17}, 3, -5),
            ({"name": "bad\u202ename"}, 3, -4),
            ({"dec": "y" * 26}, 3, -5),
            ({"icon": 0}, 3, -5),
            ({"icon": 11}, 3, -5),
            ({"openStatus": 3}, 3, -5),
            ({"honor": 7}, 3, -5),
        ]
        for ask, level, result in cases:
            with self.subTest(ask=ask, level=level):
                self.camp(alice, level)
                self.assertEqual(self.found(alice, **ask)["result"], result)
        self.assertEqual(self.runes(alice), price + 5)
        reply = self.found(alice, name="x" * 16)
        self.assertEqual(reply["result"], 0)
        self.assertEqual(self.runes(alice), 5)
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], reply["parid"])
        army = alice.ask({"cmd": 1079, "parid": reply["parid"]})
        self.assertEqual((army["name"], army["icon"], army["dec"], army["openStatus"], army["honor"]),
                         ("x" * 16, 3, "hunt", 2, constant(116)))
        self.assertEqual([(p["pid"], p["role"]) for p in army["players"]], [(alice.uid, 2)])

    def test_a_taken_name_or_too_few_runes_is_refused(self):
        alice, bob = self.player("alice"), self.player("bob")
        self.army("wolves", [{"name": "carol", "role": 2}])
        for p in (alice, bob):
            self.camp(p, 3)
        self.runes(alice, 1000)
        self.runes(bob, constant(166) - 1)
        self.assertEqual(self.found(alice)["result"], -4)
        self.assertEqual(self.found(bob, name="bears")["result"], -10)
        self.assertEqual(bob.ask({"cmd": 1097})["parid"], 0)

    def test_a_leader_or_deputy_edits_all_but_the_name_free(self):
        alice, bob, carol = self.player("alice"), self.player("bob"), self.player("carol")
        army_id = self.army("wolves", [{"name": "alice", "role": 2}, {"name": "bob", "role": 1},
                                       {"name": "carol", "role": 0}])["id"]
        runes = self.runes(bob)
        edit = {"name": "ignored", "icon": 9, "dec": "new", "openStatus": 0, "honor": constant(118)}
        self.assertEqual(self.found(carol, **edit)["result"], -5)
        self.assertEqual(self.found(bob, **edit), {"cmd": 1078, "result": 0, "parid": army_id})
        self.assertEqual(self.runes(bob), runes)
        army = alice.ask({"cmd": 1079, "parid": army_id})
        self.assertEqual((army["name"], army["icon"], army["dec"], army["openStatus"], army["honor"]),
                         ("wolves", 9, "new", 0, constant(118)))

    def test_joining_follows_the_open_status_room_and_honour(self):
        alice = self.player("alice")
        self.call("world_player", uid=alice.uid, set={"honor": 50})
        cap = constant(114)
        open_id = self.army("open", [{"name": "o1", "role": 2}], requirement=50)["id"]
        ask_id = self.army("asks", [{"name": "a1", "role": 2}], open_status=1)["id"]
        closed_id = self.army("closed", [{"name": "c1", "role": 2}], open_status=0)["id"]
        proud_id = self.army("proud", [{"name": "p1", "role": 2}], requirement=51)["id"]
        full_id = self.army("full", [{"name": f"f{i}", "role": 2 if i == 0 else 0} for i in range(cap)])["id"]
        offered = {p["name"]: p for p in alice.ask({"cmd": 1080})["parties"]}
        self.assertEqual(set(offered), {"open", "asks", "proud"})
        self.assertEqual((offered["open"]["curPlayer"], offered["open"]["honor"], offered["asks"]["openStatus"]),
                         (1, 50, 1))
        for parid in (closed_id, proud_id, full_id, 999):
            with self.subTest(parid=parid):
                self.assertEqual(alice.ask({"cmd": 1081, "parid": parid})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1081, "parid": ask_id}), {"cmd": 1081, "result": 0, "status": 0,
                                                                      "parid": ask_id})
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], 0)
        self.assertEqual(len(self.call("world_rows", table="army_applications", where={"uid": alice.uid})["rows"]), 1)
        self.assertEqual(alice.ask({"cmd": 1081, "parid": open_id})["status"], 1)
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], open_id)
        self.assertEqual(self.call("world_rows", table="army_applications", where={"uid": alice.uid})["rows"], [])
        self.assertEqual(alice.ask({"cmd": 1081, "parid": ask_id})["result"], -5, "already in an army")
        self.assertNotIn("open", {p["name"] for p in alice.ask({"cmd": 1080})["parties"]})

    def test_the_lead_passes_on_and_the_last_one_out_closes_the_army(self):
        alice, bob, carol = self.player("alice"), self.player("bob"), self.player("carol")
        army_id = self.army("wolves", [{"name": "alice", "role": 2}, {"name": "bob", "role": 0},
                                       {"name": "carol", "role": 1}])["id"]
        self.assertEqual(alice.ask({"cmd": 1082})["result"], 0)
        army = bob.ask({"cmd": 1079, "parid": army_id})
        self.assertEqual({p["pid"]: p["role"] for p in army["players"]}, {bob.uid: 0, carol.uid: 2})
        self.assertEqual(carol.ask({"cmd": 1082})["result"], 0)
        army = bob.ask({"cmd": 1079, "parid": army_id})
        self.assertEqual({p["pid"]: p["role"] for p in army["players"]}, {bob.uid: 2}, "the oldest member")
        self.assertEqual(bob.ask({"cmd": 1082})["result"], 0)
        self.assertEqual(bob.ask({"cmd": 1079, "parid": army_id})["result"], -5)
        self.assertEqual(bob.ask({"cmd": 1082})["result"], -5)

    def test_roles_change_only_along_the_rights(self):
        names = ["lead", "dep", "dep2", "mem", "mem2"]
        for n in names:
            self.player(n)
        uid = {n: p.uid for n, p in zip(names, self.players)}
        who = dict(zip(names, self.players))
        cases = [
            # (actor, cmd, target, up, result)
            ("mem", 1085, "mem2", 1, -5),
            ("mem", 1086, "mem2", None, -5),
            ("dep", 1085, "dep2", 0, -5),
            ("dep", 1086, "dep2", None, -5),
            ("dep", 1085, "lead", 0, -5),
            ("lead", 1085, "lead", 1, -5),
            ("lead", 1085, "dep", 1, -5),
            ("lead", 1085, "mem", 0, -5),
            ("dep", 1085, "mem", 1, 0),
            ("lead", 1085, "dep", 0, 0),
            ("lead", 1086, "dep2", None, 0),
            ("dep", 1086, "mem2", None, -5),  # dep was demoted above
            ("lead", 1086, "mem2", None, 0),
        ]
        army_id = self.army("wolves", [{"name": "lead", "role": 2}, {"name": "dep", "role": 1},
                                       {"name": "dep2", "role": 1}, {"name": "mem", "role": 0},
                                       {"name": "mem2", "role": 0}])["id"]
        for actor, cmd, target, up, result in cases:
            with self.subTest(actor=actor, cmd=cmd, target=target, up=up):
                ask = {"cmd": cmd, "pid": uid[target]}
                if up is not None:
                    ask["up"] = up
                self.assertEqual(who[actor].ask(ask)["result"], result)
        army = who["lead"].ask({"cmd": 1079, "parid": army_id})
        self.assertEqual({p["pid"]: p["role"] for p in army["players"]},
                         {uid["lead"]: 2, uid["dep"]: 0, uid["mem"]: 1})
        self.assertEqual(who["mem2"].ask({"cmd": 1097})["parid"], 0)
        self.assertEqual(who["mem2"].ask({"cmd": 3000, "channel": 1, "chat": "x"})["result"], -5,
                         "an expelled player is out of the army chat")

    def test_ids_above_two_to_the_31_round_trip(self):
        alice = self.player("alice")
        army_id = self.army("wolves", [{"name": "alice", "role": 2}, {"name": "big", "role": 0, "uid": BIG}],
                            id=BIG + 1)["id"]
        self.assertEqual(army_id, BIG + 1)
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], BIG + 1)
        self.assertEqual(alice.ask({"cmd": 1085, "pid": BIG, "up": 1})["result"], 0)
        army = alice.ask({"cmd": 1079, "parid": BIG + 1})
        self.assertEqual({p["pid"]: p["role"] for p in army["players"]}, {alice.uid: 2, BIG: 1})

    def test_search_finds_the_exact_name_only(self):
        alice = self.player("alice")
        army_id = self.army("wolves", [{"name": "lupa", "role": 2}], dec="pack")["id"]
        found = alice.ask({"cmd": 1091, "name": "wolves"})
        self.assertEqual((found["result"], found["parid"], found["dec"]), (0, army_id, "pack"))
        self.assertEqual(len(found["players"]), 1)
        for name in ("wolf", "Wolves", "", 5, None):
            with self.subTest(name=name):
                self.assertEqual(alice.ask({"cmd": 1091, "name": name})["result"], -5)

    def test_the_ranking_goes_by_honour_with_the_change_since_last_asked(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1090})["parties"], [])
        a = self.army("ants", [{"name": "a1", "role": 2}], honor=10)["id"]
        b = self.army("bees", [{"name": "b1", "role": 2}, {"name": "b2", "role": 0}], honor=30)["id"]
        first = alice.ask({"cmd": 1090})["parties"]
        self.assertEqual([(p["parid"], p["ranking"], p["change"], p["curPlayer"], p["curHonor"]) for p in first],
                         [(b, 1, 0, 2, 30), (a, 2, 0, 1, 10)])
        self.army("ants", [{"name": "a1", "role": 2}], id=a, honor=50)
        c = self.army("cats", [{"name": "c1", "role": 2}], honor=40)["id"]
        second = alice.ask({"cmd": 1090})["parties"]
        self.assertEqual([(p["parid"], p["change"]) for p in second], [(a, 1), (c, 0), (b, -2)])
        self.assertEqual([p["change"] for p in alice.ask({"cmd": 1090})["parties"]], [0, 0, 0])

    def test_applications_are_for_a_leader_or_deputy(self):
        who = {n: self.player(n) for n in ("lead", "dep", "mem", "out")}
        app = self.player("app")
        self.army("wolves", [{"name": "lead", "role": 2}, {"name": "dep", "role": 1}, {"name": "mem", "role": 0}],
                  applicants=[{"name": "app", "jid": BIG, "honor": 7}])
        for name, result in (("lead", 0), ("dep", 0), ("mem", -5), ("out", -5)):
            with self.subTest(name=name):
                reply = who[name].ask({"cmd": 1083})
                self.assertEqual(reply["result"], result)
                if result == 0:
                    self.assertEqual([(j["jid"], j["pid"], j["honor"]) for j in reply["joinList"]],
                                     [(BIG, app.uid, 7)])
        self.assertEqual(who["mem"].ask({"cmd": 1084, "jid": BIG, "decision": 1})["result"], -5)
        self.assertEqual(who["dep"].ask({"cmd": 1084, "jid": BIG, "decision": 2})["result"], -5)

    def test_accepting_joins_while_there_is_room_and_refusing_drops(self):
        lead, x, y = self.player("lead"), self.player("x"), self.player("y")
        cap = constant(114)
        members = [{"name": "lead", "role": 2}] + [{"name": f"m{k}", "role": 0} for k in range(cap - 2)]
        army_id = self.army("wolves", members,
                            applicants=[{"name": "x", "jid": 11}, {"name": "y", "jid": 12}, {"name": "z", "jid": 13}])["id"]
        self.assertEqual(lead.ask({"cmd": 1084, "jid": 11, "decision": 1}), {"cmd": 1084, "result": 0, "jid": 11})
        self.assertEqual(lead.ask({"cmd": 1084, "jid": 12, "decision": 1})["result"], -5, "the army is full")
        self.assertEqual(lead.ask({"cmd": 1084, "jid": 12, "decision": 0})["result"], 0)
        self.assertEqual(lead.ask({"cmd": 1084, "jid": 12, "decision": 0})["result"], -5, "already decided")
        self.assertEqual([j["jid"] for j in lead.ask({"cmd": 1083})["joinList"]], [13])
        players = lead.ask({"cmd": 1079, "parid": army_id})["players"]
        self.assertEqual(len(players), cap)
        self.assertIn(x.uid, [p["pid"] for p in players])
        self.assertEqual(y.ask({"cmd": 1097})["parid"], 0)
    def test_welfare_donations_raise_the_property_and_the_player(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1087})["result"], -5)
        self.army("wolves", [{"name": "alice", "role": 0}, {"name": "lupa", "role": 2}])
        welfare = alice.ask({"cmd": 1087})
        self.assertEqual([(a["level"], a["curDonation"], a["nextDonation"], a["addPercent"]) for a in welfare["additions"]],
                         [(0, 0, 50, 0)] * 3)
        self.assertEqual((welfare["everydayRewardStatus"], welfare["everyweekRewardStatus"]), (0, 0))
        self.assertEqual(sorted(welfare["everydayReward"][0]), ["crystal", "gold", "magicCrystal", "rune"])
        self.call("world_resource", uid=alice.uid, kind="gold", amount=10 ** 7)
        gold = self.call("world_resource", uid=alice.uid, kind="gold")["amount"]
        # option 4 gives constant 148 (100): level 0 needs 50, level 1 needs 100 -> level 1 with 50 over.
        reply = alice.ask({"cmd": 1088, "index": 1, "type": 0, "resIndex": 4})
        self.assertEqual((reply["result"], reply["index"], reply["level"], reply["curDonation"], reply["nextDonation"],
                          reply["donation"]), (0, 1, 1, 50, 50, constant(148)))
        self.assertAlmostEqual(reply["addPercent"], 0.025)
        self.assertEqual(self.call("world_resource", uid=alice.uid, kind="gold")["amount"], gold - constant(142))
        army = alice.ask({"cmd": 1079, "parid": alice.ask({"cmd": 1097})["parid"]})
        self.assertEqual({p["pid"]: p["donation"] for p in army["players"]}[alice.uid], constant(148))
        for ask in ({"index": 3, "type": 0, "resIndex": 0}, {"index": 0, "type": 3, "resIndex": 0},
                    {"index": 0, "type": 0, "resIndex": 6}):
            with self.subTest(ask=ask):
                self.assertEqual(alice.ask(dict(ask, cmd=1088))["result"], -5)
        self.call("world_resource", uid=alice.uid, kind="crystal", amount=0)
        self.assertEqual(alice.ask({"cmd": 1088, "index": 0, "type": 1, "resIndex": 0})["result"], -8)

    def test_a_property_stops_at_its_highest_level(self):
        alice = self.player("alice")
        self.army("wolves", [{"name": "alice", "role": 2}])
        self.call("world_resource", uid=alice.uid, kind="gold", amount=10 ** 9)
        top = constant(154)
        reply = None
        for _ in range(100):
            reply = alice.ask({"cmd": 1088, "index": 0, "type": 0, "resIndex": 5})
            if reply["result"] != 0:
                break
            last = reply
        self.assertEqual(reply["result"], -5)
        self.assertEqual((last["level"], last["curDonation"], last["nextDonation"]), (top, 0, 0))

    def test_the_rewards_go_once_a_day_and_once_a_week(self):
        alice = self.player("alice")
        self.army("wolves", [{"name": "alice", "role": 2}])
        daily = alice.ask({"cmd": 1087})["everydayReward"][0]
        gold = self.call("world_resource", uid=alice.uid, kind="gold")["amount"]
        self.assertEqual(alice.ask({"cmd": 1089, "type": 2})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1089, "type": 0})["type"], 0)
        self.assertEqual(self.call("world_resource", uid=alice.uid, kind="gold")["amount"], gold + daily["gold"])
        self.assertEqual(alice.ask({"cmd": 1089, "type": 0})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1089, "type": 1})["result"], 0)
        welfare = alice.ask({"cmd": 1087})
        self.assertEqual((welfare["everydayRewardStatus"], welfare["everyweekRewardStatus"]), (1, 1))
        self.call("clock", advance=24 * 3600 * 1000)
        welfare = alice.ask({"cmd": 1087})
        self.assertEqual(welfare["everydayRewardStatus"], 0)
    def give_soldiers(self, player, kind, count):
        snapshot = self.call("snapshot")["world"]
        snapshot["soldiers"] = [s for s in snapshot.get("soldiers", []) if (s["uid"], s["type"]) != (player.uid, kind)]
        snapshot["soldiers"].append({"uid": player.uid, "type": kind, "level": 1, "count": count, "research_until": None})
        self.call("load", world=snapshot)

    def test_support_asks_gives_and_cools_down(self):
        alice, bob = self.player("alice"), self.player("bob")
        self.army("wolves", [{"name": "alice", "role": 2}, {"name": "bob", "role": 0}])
        self.camp(alice, 2)
        camp = [b for b in self.call("world_player", uid=alice.uid)["buildings"] if b["type"] == LEGION_CAMP][0]
        self.assertEqual(alice.ask({"cmd": 1004, "id": camp["id"]})["value"], 20)
        self.assertEqual(alice.ask({"cmd": 1092, "dec": "help"})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 1092, "dec": "again"})["result"], -5, "one open request")
        cd = alice.ask({"cmd": 1096})
        self.assertEqual(cd["cd"], constant(136) * 60000)
        self.assertGreater(cd["rune"], 0)
        helps = bob.ask({"cmd": 1093})["helpList"]
        self.assertEqual([(h["pid"], h["populace"], h["maxPopulace"], h["dec"], h["acceptCount"]) for h in helps],
                         [(alice.uid, 0, 20, "help", 0)])
        self.give_soldiers(bob, 0, 2)
        self.assertEqual(bob.ask({"cmd": 1094, "pid": alice.uid, "type": 1})["result"], -5, "not owned")
        self.assertEqual(alice.ask({"cmd": 1094, "pid": alice.uid, "type": 0})["result"], -5, "own request")
        given = bob.ask({"cmd": 1094, "pid": alice.uid, "type": 0})
        self.assertEqual(given["result"], 0)
        self.assertGreater(given["donation"], 0)
        self.assertEqual(bob.ask({"cmd": 1093})["helpList"][0]["acceptCount"], 1)
        self.assertEqual(alice.ask({"cmd": 1098, "id": 0})["soldiers"], [{"type": 0, "level": 1, "count": 1}])
        self.assertEqual(bob.ask({"cmd": 1098, "id": alice.uid})["soldiers"], [{"type": 0, "level": 1, "count": 1}])
        runes = self.runes(alice, 1000)
        self.assertEqual(alice.ask({"cmd": 1095}), {"cmd": 1095, "result": 0, "rune": runes - cd["rune"]})
        self.assertEqual(alice.ask({"cmd": 1096})["cd"], 0)

    def test_a_request_takes_five_givers_and_what_fits(self):
        names = ["lead", "g1", "g2", "g3", "g4", "g5", "g6"]
        who = {n: self.player(n) for n in names}
        self.army("wolves", [{"name": n, "role": 2 if n == "lead" else 0} for n in names])
        self.camp(who["lead"], 10)
        self.assertEqual(who["lead"].ask({"cmd": 1092, "dec": ""})["result"], 0)
        for n in names[1:]:
            self.give_soldiers(who[n], 0, 1)
        for n in names[1:6]:
            self.assertEqual(who[n].ask({"cmd": 1094, "pid": who["lead"].uid, "type": 0})["result"], 0, n)
        self.assertEqual(who["g6"].ask({"cmd": 1094, "pid": who["lead"].uid, "type": 0})["result"], -5, "a sixth giver")


if __name__ == "__main__":
    unittest.main()
