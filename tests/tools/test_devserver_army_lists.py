"""The development server's army search, ranking and applications."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_army import BIG, ArmyTest  # noqa: E402
from test_devserver_world import constant  # noqa: E402


class ArmyListsTest(ArmyTest):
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


if __name__ == "__main__":
    unittest.main()
