"""The development server's home city: collection on the server clock, cancelling a build,
the main camp's stat records and the legion camp's follow-up commands."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import MAIN_CAMP, Player, WorldTest, constant  # noqa: E402

GOLD_MINE = 3
NO_RIVAL = -50


class HomeCityTest(WorldTest):
    def gold_mine_built(self, alice):
        mine = alice.building(GOLD_MINE)
        self.call("world_building", uid=alice.uid, id=mine["id"], set={"level": 1})
        return mine["id"]

    def test_a_producer_yields_on_the_server_clock_up_to_what_it_holds(self):
        alice = self.player("alice")
        mine = self.gold_mine_built(alice)
        gold = alice.profile()["gold"]
        self.call("world_building", uid=alice.uid, id=mine, set={"collected_at": 0})
        self.call("clock", set=30 * 60 * 1000)  # half an hour at 200 an hour
        reply = alice.ask({"cmd": 1020, "id": mine})
        self.assertEqual((reply["result"], reply["id"], reply["value"], reply["remain"]), (0, mine, 100, 0))
        self.assertEqual(alice.profile()["gold"], gold + 100)
        self.assertEqual(alice.ask({"cmd": 1020, "id": mine})["value"], 0)
        self.call("clock", advance=100 * 3600 * 1000)  # far past what it holds (2.5 hours)
        self.assertEqual(alice.ask({"cmd": 1020, "id": mine})["value"], 500)

    def test_collecting_from_a_building_that_produces_nothing_is_refused(self):
        alice = self.player("alice")
        main = alice.building(MAIN_CAMP)["id"]
        self.assertEqual(alice.ask({"cmd": 1020, "id": main})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1020, "id": "x"})["result"], -5)

    def test_cancel_gives_the_announced_share_of_the_cost_and_the_worker_back(self):
        alice = self.player("alice")
        main = alice.building(MAIN_CAMP)["id"]
        before = alice.profile()
        self.assertEqual(alice.upgrade(main)["result"], 0)
        paid = alice.profile()
        reply = alice.ask({"cmd": 1008, "id": main})
        self.assertEqual(reply["result"], 0)
        after = alice.profile()
        share = constant(52)  # the percentage the cancel box names
        self.assertLess(share, 100)
        for key in ("gold", "crystal"):
            cost = before[key] - paid[key]
            self.assertGreater(cost, 0, key)
            self.assertEqual(after[key], paid[key] + cost * share // 100, key)
        self.assertEqual(reply["gold"], after["gold"])
        self.assertEqual(after["freeWorker"], after["worker"])
        self.assertEqual(alice.building(MAIN_CAMP)["status"], 0)
        self.assertEqual(alice.ask({"cmd": 1008, "id": main})["result"], -5)

    def test_main_camp_stats_and_the_legion_camp_follow_ups(self):
        alice = self.player("alice")
        stats = alice.ask({"cmd": 1005, "mainLevel": 2})
        self.assertEqual((stats["result"], stats["mainLevel"], stats["mainHP"]), (0, 2, 2000))
        self.assertEqual(alice.ask({"cmd": 1005, "mainLevel": 0})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1087})["result"], -5, "welfare is for army members")
        self.assertEqual(alice.ask({"cmd": 1098, "id": 0})["list"], [])
        self.assertEqual(alice.ask({"cmd": 1096})["cd"], 0)

    def test_profile_task_and_rival_search_say_what_the_world_holds(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 2007, "type": 0})["result"], NO_RIVAL, "nobody else in the world")
        lineup = [h["id"] for h in alice.ask({"cmd": 2002, "id": 0})["heros"] if h["id"]]
        self.assertTrue(lineup)
        fighting = sum(alice.ask({"cmd": 1502, "hid": hid})["ability"] for hid in lineup)
        self.assertGreater(fighting, 0)
        self.assertEqual(alice.profile()["fighting"], fighting)
        task = alice.ask({"cmd": 1070})
        self.assertEqual(task["result"], 0)
        self.assertTrue(task["dec"] and task["name"], task)


if __name__ == "__main__":
    unittest.main()
