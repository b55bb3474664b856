"""The development server's answers to the home dialogs: a worker and missing goods bought
for runes, the rune shop's purchase, and the chat."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest  # noqa: E402


class PurchaseTest(WorldTest):
    def runes(self, player, amount):
        self.call("world_resource", uid=player.uid, kind="rune", amount=amount)

    def test_a_worker_costs_runes_until_the_most_workers(self):
        alice = self.player("alice")
        self.runes(alice, 10000)
        workers = self.call("world_player", uid=alice.uid)["workers"]["all"]
        price = alice.profile()["nextWorkerCost"]
        reply = alice.ask({"cmd": 1009})
        self.assertEqual(reply["result"], 0)
        self.assertEqual(reply["rune"], 10000 - price)
        self.assertEqual(reply["nextWorkerCost"], 100 * (workers + 1))
        self.assertEqual(self.call("world_player", uid=alice.uid)["workers"]["all"], workers + 1)
        while self.call("world_player", uid=alice.uid)["workers"]["all"] < 5:
            self.assertEqual(alice.ask({"cmd": 1009})["result"], 0)
        runes = self.call("world_resource", uid=alice.uid, kind="rune")["amount"]
        self.assertEqual(alice.ask({"cmd": 1009})["result"], -90)
        self.assertEqual(self.call("world_resource", uid=alice.uid, kind="rune")["amount"], runes)

    def test_a_worker_without_the_runes_is_refused_and_nothing_changes(self):
        alice = self.player("alice")
        self.runes(alice, 0)
        workers = self.call("world_player", uid=alice.uid)["workers"]["all"]
        self.assertEqual(alice.ask({"cmd": 1009})["result"], -10)
        self.assertEqual(self.call("world_player", uid=alice.uid)["workers"]["all"], workers)

    def test_missing_goods_are_bought_at_the_offers_price(self):
        alice = self.player("alice")
        self.runes(alice, 50)
        have = self.call("world_player", uid=alice.uid)["resources"]
        # 150 gold is 1 rune, as the 1107 offer prices it.
        reply = alice.ask({"cmd": 1108, "gold": 150, "crystal": 0, "magicCrystal": 0, "skillPoint": 0})
        self.assertEqual(reply["result"], 0)
        self.assertEqual((reply["gold"], reply["crystal"], reply["rune"]),
                         (have["gold"] + 150, have["crystal"], 49))
        self.assertIn("skillPoint", reply)
        self.assertIn("magicCrystal", reply)

    def test_a_bad_or_unaffordable_purchase_is_refused(self):
        alice = self.player("alice")
        self.runes(alice, 0)
        cases = [
            ({"gold": -1, "crystal": 0, "magicCrystal": 0, "skillPoint": 0}, -5),
            ({"gold": 0, "crystal": 0, "magicCrystal": 0, "skillPoint": 0}, -5),
            ({"gold": "x", "crystal": 0, "magicCrystal": 0, "skillPoint": 0}, -5),
            ({"crystal": 10}, -5),
            ({"gold": 150, "crystal": 0, "magicCrystal": 0, "skillPoint": 0}, -10),
        ]
        gold = self.call("world_player", uid=alice.uid)["resources"]["gold"]
        for ask, result in cases:
            with self.subTest(ask=ask):
                self.assertEqual(alice.ask(dict(ask, cmd=1108))["result"], result)
        self.assertEqual(self.call("world_player", uid=alice.uid)["resources"]["gold"], gold)

    def test_the_shop_knows_its_goods(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1500, "goodsID": 3}), {"cmd": 1500, "result": 0, "goodsID": 3})
        self.assertEqual(alice.ask({"cmd": 1500, "goodsID": 99})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1500})["result"], -5)


class ChatTest(WorldTest):
    def test_a_public_line_reaches_every_player(self):
        alice = self.player("alice")
        bob = self.player("bob")
        alice.game.send({"cmd": 3000, "channel": 0, "chat": "hello"})
        # The sender's push comes before its reply.
        first, reply = alice.game.recv(), alice.game.recv()
        self.assertEqual((first["cmd"], reply["cmd"], reply["result"]), (3002, 3000, 0))
        for push in (first, bob.game.recv_until(lambda m: m.get("cmd") == 3002)):
            self.assertIsNotNone(push)
            self.assertEqual((push["channel"], push["pid"], push["content"]), (0, alice.uid, "hello"))
            self.assertIn("nickyName", push)
            self.assertIn("side", push)
        alice.ask({"cmd": 3000, "channel": 0, "chat": "again"})
        second = bob.game.recv_until(lambda m: m.get("cmd") == 3002)
        self.assertGreater(second["id"], push["id"])

    def test_a_bad_line_or_an_army_line_outside_an_army_is_refused(self):
        alice = self.player("alice")
        for ask in ({"channel": 0, "chat": ""}, {"channel": 0}, {"channel": 0, "chat": 5},
                    {"channel": 2, "chat": "x"}, {"channel": 1, "chat": "x"}):
            with self.subTest(ask=ask):
                self.assertEqual(alice.ask(dict(ask, cmd=3000))["result"], -5)

    def test_an_army_line_comes_back_to_its_sender(self):
        alice = self.player("alice")
        snapshot = self.call("snapshot")["world"]
        snapshot["armies"] = [{"id": 7, "name": "wall", "icon": 0, "leader": alice.uid, "honor": 0,
                               "created_at": 0}]
        snapshot["army_members"] = [{"uid": alice.uid, "army_id": 7, "role": 1, "contribution": 0,
                                     "support_cd_until": None}]
        self.call("load", world=snapshot)
        self.assertEqual(alice.ask({"cmd": 1097})["parid"], 7)
        self.assertEqual(alice.ask({"cmd": 3000, "channel": 1, "chat": "to arms"})["result"], 0)
        push = alice.game.recv_until(lambda m: m.get("cmd") == 3002)
        self.assertEqual((push["channel"], push["content"]), (1, "to arms"))

    def test_the_chat_state_is_answered(self):
        alice = self.player("alice")
        for status in (1, 0):
            reply = alice.ask({"cmd": 3001, "status": status, "id0": 0, "id1": 0})
            self.assertEqual((reply["result"], reply["status"]), (0, status))


if __name__ == "__main__":
    unittest.main()
