"""The development server's campaign: the forty levels and the chapter chests as the progress
in the world implies them, the level information with a soul stone only where a level gives one,
stamina that grows with the server clock up to the cap, and the day's stamina purchases."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest, constant  # noqa: E402

from world import World, campaign  # noqa: E402
from world.results import Refused  # noqa: E402

MINUTE = 60000


class CampaignTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.alice = self.player("alice")

    def win(self, levels, stars=3):
        """Makes exactly these levels the won ones in the world (as battle results would)."""
        world = self.call("snapshot")["world"]
        world["campaign"] = [r for r in world["campaign"] if r["uid"] != self.alice.uid]
        world["campaign"] += [{"uid": self.alice.uid, "level_id": i, "stars": stars} for i in levels]
        self.call("load", world=world)

    def level_list(self):
        reply = self.alice.ask({"cmd": 2000})
        self.assertEqual(reply["result"], 0)
        return reply["fbs"], reply["chapters"]

    def test_levels_open_one_after_another(self):
        fbs, chapters = self.level_list()
        self.assertEqual([f["id"] for f in fbs], list(range(40)))
        self.assertEqual([f["open"] for f in fbs[:2]], [1, 0])
        self.assertEqual([c["status"] for c in chapters], [0, 0, 0, 0])
        self.win(range(23), stars=2)
        fbs, _ = self.level_list()
        # Level 23 is the furthest open one: page 3 on the client.
        self.assertEqual(max(f["id"] for f in fbs if f["open"]), 23)
        self.assertEqual(fbs[22]["star"], 2)

    def test_level_info_names_a_soul_only_where_one_is_given(self):
        self.win(range(39))
        for fb, soul in ((0, None), (9, 0), (19, 1), (38, None)):
            with self.subTest(fb=fb):
                reply = self.alice.ask({"cmd": 2001, "fb": fb})
                self.assertEqual(reply["result"], 0)
                self.assertEqual(reply.get("soul"), soul)
                self.assertGreater(reply["costPower"], 0)
                self.assertTrue(reply["heroList"] and reply["soldierList"])
        self.win(range(38))
        for fb in (39, 40, -1, "3"):
            with self.subTest(refused=fb):
                self.assertEqual(self.alice.ask({"cmd": 2001, "fb": fb})["result"], -5)

    def test_a_chapter_chest_is_given_once_after_all_its_levels(self):
        self.assertEqual(self.alice.ask({"cmd": 2060, "id": 1})["result"], -5)
        self.win(range(10, 20))
        self.assertEqual(self.level_list()[1][1]["status"], 1)
        runes = self.alice.profile()["rune"]
        claim = self.alice.ask({"cmd": 2060, "id": 1})
        self.assertEqual((claim["result"], claim["id"]), (0, 1))
        self.assertEqual(self.alice.profile()["rune"], runes + 40)
        self.assertEqual(self.level_list()[1][1]["status"], 2)
        self.assertEqual(self.alice.ask({"cmd": 2060, "id": 1})["result"], -5)
        self.assertEqual(self.alice.profile()["rune"], runes + 40)
        for bad in (-1, 4, None):
            self.assertEqual(self.alice.ask({"cmd": 2060, "id": bad})["result"], -5)

    def test_stamina_grows_one_point_per_interval_up_to_the_cap(self):
        interval = constant(174) * MINUTE
        cap = self.alice.ask({"cmd": 1005, "mainLevel": 1})["maxPower"]
        self.call("world_player", uid=self.alice.uid, set={"power": cap - 2, "power_at": 0})
        self.call("clock", set=10 * interval)
        bought = self.alice.ask({"cmd": 1513})
        # The two missing points came back first; the purchase goes above the cap.
        self.assertEqual((bought["power"], bought["moreTime"]), (cap + 30, 0))
        now = self.call("clock")["now"]
        self.call("world_player", uid=self.alice.uid, set={"power": cap - 3, "power_at": now})
        self.call("clock", advance=interval + 1000)
        self.assertEqual(self.alice.ask({"cmd": 1513})["power"], cap - 2 + 30)

    def test_three_purchases_a_day_each_for_the_constants_runes(self):
        price = constant(175)
        runes = self.alice.profile()["rune"]
        for _ in range(3):
            self.assertEqual(self.alice.ask({"cmd": 1513})["result"], 0)
        self.assertEqual(self.alice.ask({"cmd": 1513})["result"], -5)
        self.assertEqual(self.alice.profile()["rune"], runes - 3 * price)
        self.call("clock", advance=24 * 3600 * 1000)
        self.call("world_resource", uid=self.alice.uid, kind="rune", amount=price - 1)
        self.assertEqual(self.alice.ask({"cmd": 1513})["result"], -10)


class StaminaSpendTest(unittest.TestCase):
    """What a campaign battle takes, on a world of its own."""

    def test_spending_below_the_cap_starts_the_countdown_and_a_shortfall_is_refused(self):
        world = World()
        world.clock.freeze(True)
        uid = world.log_in("alice", "pw-xxxxxx")
        cap = campaign.max_power(world, uid)
        power, more = campaign.settle_power(world, uid)
        self.assertEqual((power, more), (cap, 0))
        world.clock.advance(5 * MINUTE)
        self.assertEqual(campaign.spend_power(world, uid, 6), cap - 6)
        # The countdown runs from the spending, not from the time spent at the cap.
        world.clock.advance(campaign.regen_ms(world) - 1)
        self.assertEqual(campaign.settle_power(world, uid), (cap - 6, campaign.regen_ms(world) - 1))
        world.clock.advance(1)
        self.assertEqual(campaign.settle_power(world, uid)[0], cap - 5)
        with self.assertRaises(Refused):
            campaign.spend_power(world, uid, cap)
        self.assertEqual(campaign.settle_power(world, uid)[0], cap - 5)
        world.close()


if __name__ == "__main__":
    unittest.main()
