"""Requests sent again after a reconnection: one the server ran but could not answer gets
its first reply and is not run twice; a battle result counts once whatever became of its
answer; anything else runs as a new request."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest  # noqa: E402
from client import wait_for  # noqa: E402
from world import campaign as C  # noqa: E402

PASSWORD = "pw-" + "x" * 6
BUY = {"cmd": 1108, "gold": 1000, "crystal": 0, "magicCrystal": 0, "skillPoint": 0}


def level_result(**claims):
    return dict({"cmd": 2010, "fb": 0, "tarWall": 1, "tarStorage": 0, "tarHome": 0, "tarStoHp": 0,
                 "tarStoFallHp": 0, "soldier": [], "party": 0}, **claims)


class ResendTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.alice = self.player("alice")
        self.dropped = False
        self.call("world_resource", uid=self.alice.uid, kind="rune", amount=1000)
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=0)

    def reconnect(self, cmd=9):
        """The link drops and the client logs in again on a new connection."""
        self.drop()
        self.alice.game = self.server.client("game")
        self.dropped = False
        reply = self.alice.ask({"cmd": cmd, "name": "alice", "pass": PASSWORD, "uid": self.alice.uid,
                                "device": 0, "language": 0})
        self.assertEqual(reply["result"], 0)

    def drop(self):
        if self.dropped:
            return
        self.dropped = True
        open_before = set(self.call("status")["listeners"]["game"]["connections"])
        self.alice.game.close()
        self.assertTrue(wait_for(lambda: len(self.call("status")["listeners"]["game"]["connections"]) < len(open_before)))

    def lost_reply(self, message):
        """message runs, but its reply is held until the link is gone and then dropped."""
        self.call("reply_mode", cmd=message["cmd"], mode="hold", times=1)
        self.alice.game.send(message)
        self.assertTrue(wait_for(lambda: self.call("status")["held"].get(str(message["cmd"])) == 1))
        self.drop()
        self.assertEqual(self.call("release")["released"], 1)

    def runes(self):
        return self.call("world_player", uid=self.alice.uid)["resources"]["rune"]

    def test_a_purchase_whose_reply_was_lost_runs_once(self):
        self.lost_reply(BUY)
        charged = 1000 - self.runes()
        self.assertGreater(charged, 0)
        self.reconnect()
        reply = self.alice.ask(BUY)
        self.assertEqual((reply["result"], reply["gold"], reply["rune"]), (0, 1000, 1000 - charged))
        self.assertEqual(self.runes(), 1000 - charged, "charged once")
        self.assertIn("sent again after a reconnection", self.server.log_text())
        # The same purchase once more is a new one.
        self.assertEqual(self.alice.ask(BUY)["gold"], 2000)
        self.assertEqual(self.runes(), 1000 - 2 * charged)

    def test_only_a_lost_reply_to_a_reconnection_is_given_again(self):
        # Delivered before the link dropped: the same request afterwards is a new purchase.
        self.assertEqual(self.alice.ask(BUY)["gold"], 1000)
        self.reconnect()
        self.assertEqual(self.alice.ask(BUY)["gold"], 2000)
        # Lost, but the client logged in afresh (6): its old requests are not sent again.
        self.lost_reply(BUY)
        self.reconnect(cmd=6)
        self.assertEqual(self.alice.ask(BUY)["gold"], 4000)
        # Lost, and the reconnection sends something else first: the old request is no longer pending.
        self.lost_reply(BUY)
        self.reconnect()
        self.assertEqual(self.alice.ask({"cmd": 1000})["result"], 0)
        self.assertEqual(self.alice.ask(BUY)["gold"], 6000)

    def test_a_battle_result_counts_once_after_a_reconnection(self):
        cost = C.level(0)["costPower"]
        now = self.call("clock")["now"]  # frozen: no stamina grows back meanwhile
        self.call("world_player", uid=self.alice.uid, set={"power": 10 * cost, "power_at": now})
        power = lambda: self.call("world_player", uid=self.alice.uid)["player"]["power"]  # noqa: E731
        start = power()
        self.lost_reply(level_result())
        self.assertEqual(power(), start - cost)
        self.reconnect()
        first = self.alice.ask(level_result())
        self.assertEqual((first["result"], first["fb"], first["star"]), (0, 0, 1))
        self.assertEqual(power(), start - cost, "stamina taken once")
        # Its answer went out this time, yet the link drops again before the client read it.
        self.reconnect()
        self.assertEqual(self.alice.ask(level_result()), first)
        self.assertEqual(power(), start - cost)

    def test_a_raid_result_sent_again_gets_the_same_answer(self):
        bob = self.player("bob")
        self.call("world_resource", uid=bob.uid, kind="gold", amount=10000)
        self.assertEqual(self.alice.ask({"cmd": 2008, "id": bob.uid})["status"], 0)
        result = {"cmd": 2009, "tarWall": 1, "tarStorage": 1, "tarHome": 0, "tarStoHp": 1000, "tarStoFallHp": 1000,
                  "soldier": []}
        first = self.alice.ask(result)
        self.assertEqual((first["result"], first["gold"]), (0, 1000))
        self.reconnect()
        self.assertEqual(self.alice.ask(result), first)
        resources = self.call("world_player", uid=bob.uid)["resources"]
        self.assertEqual(resources["gold"], 9000, "looted once")
        # Without a reconnection the raid is over.
        self.assertEqual(self.alice.ask(result)["result"], -5)


if __name__ == "__main__":
    unittest.main()
