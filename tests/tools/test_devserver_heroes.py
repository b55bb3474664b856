"""Refusals the hero screens can provoke, each leaving the world as it was."""

import unittest

import test_devserver_player as player


class HeroScreenRefusalTest(player.PlayerTest):
    def first_hero(self):
        return next(h for h in self.alice.ask({"cmd": 1501, "id": 0})["heros"] if h["type"] == 0)

    def test_training_at_the_stars_top_level_and_star_up_at_five_stars(self):
        hid = self.first_hero()["id"]
        self.edit("heroes", {"id": hid}, level=5)  # constant 11: one star tops at level 5
        self.assert_refused(self.alice, {"cmd": 1503, "hid": hid}, -5)
        self.edit("heroes", {"id": hid}, star=5, soul=999)
        self.assert_refused(self.alice, {"cmd": 1505, "hid": hid}, -5)

    def test_world_hero_gives_soul_stones_for_a_star(self):
        hid = self.first_hero()["id"]
        row = self.call("world_hero", name="alice", type=0, set={"soul": 10})["hero"]
        self.assertEqual((row["id"], row["soul"]), (hid, 10))
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=5000)
        reply = self.alice.ask({"cmd": 1505, "hid": hid})
        self.assertEqual(reply["result"], 0, reply)
        self.assertEqual(self.call("world_hero", name="alice", id=hid)["hero"]["soul"], 0)
        self.assertFalse(self.server.control.call("world_hero", check=False, name="alice", type=99)["ok"])


if __name__ == "__main__":
    unittest.main()
