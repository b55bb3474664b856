"""Claims the development server does not take on the client's word: goods worth no runes,
purchases past the storage caps, account ids chosen by the client, and names or chat lines
holding characters that are not shown as themselves."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import Player, WorldTest  # noqa: E402

NAME_TAKEN, INVALID, STORAGE_FULL = -4, -5, -12


def buy(gold=0, crystal=0, magic=0, skill=0):
    return {"cmd": 1108, "gold": gold, "crystal": crystal, "magicCrystal": magic, "skillPoint": skill}


class PurchaseTest(WorldTest):
    def test_goods_are_never_free_and_purchases_stay_within_the_caps(self):
        alice = self.player("alice")
        self.call("world_resource", uid=alice.uid, kind="rune", amount=100000)
        # 99 gold, 99 crystal and 9 magic crystal each price below one rune: they cost one, so a
        # small shortage can still be bought through its offer and nothing is given away.
        start = alice.profile()
        reply = alice.ask(buy(99, 99, 9))
        self.assertEqual((reply["result"], reply["rune"]), (0, start["rune"] - 1))
        before = alice.profile()
        room = before["max_gold"] - before["gold"]
        self.assertEqual(alice.ask(buy(gold=room + 1))["result"], STORAGE_FULL)
        after = alice.profile()
        self.assertEqual([after[k] for k in ("gold", "crystal", "magicCrystal", "rune")],
                         [before[k] for k in ("gold", "crystal", "magicCrystal", "rune")])
        reply = alice.ask(buy(gold=room))
        self.assertEqual((reply["result"], reply["gold"]), (0, before["max_gold"]))
        self.assertLess(reply["rune"], 100000)


class AccountIdTest(WorldTest):
    def login(self, message):
        with self.server.client("login") as c:
            return Player.ask_on(c, dict({"cmd": 1, "channel": 0, "pass": "pw"}, **message))

    def test_the_account_id_is_the_servers_choice(self):
        top = 9223372036854775807
        first = self.login({"name": "mallory", "uid": top})
        self.assertEqual(first["result"], 0)
        self.assertNotEqual(first["uid"], top)
        self.assertEqual(self.login({"name": "mallory", "uid": 5})["uid"], first["uid"], "ignored for a known one")
        # A world file from before may hold an id at the end of the range; later accounts still open.
        world = self.call("snapshot")["world"]
        player = dict(world["players"][0], uid=top, nick=None)
        world["accounts"].append({"uid": top, "name": "old", "password_hash": "x", "created_at": 0})
        world["players"].append(player)
        self.call("load", world=world)
        later = self.login({"name": "trent"})
        self.assertEqual(later["result"], 0)
        self.assertEqual(later["uid"], first["uid"] + 1)
        uids = {r["uid"] for r in self.call("world_rows", table="accounts")["rows"]}
        self.assertEqual(uids, {first["uid"], top, later["uid"]})
        # A reconnection naming a new account with an id of its own: the id is the server's, and
        # the client's next logins with its id still name that account.
        with self.server.client("game") as g:
            made = Player.ask_on(g, {"cmd": 9, "name": "peggy", "pass": "pw", "uid": 5, "device": 0, "language": 0})
            self.assertEqual(made["result"], 0)
            self.assertEqual(Player.ask_on(g, {"cmd": 6, "name": "peggy", "pass": "pw", "uid": 5})["result"], 0)
        peggy = self.call("world_player", name="peggy")["uid"]
        self.assertEqual(peggy, later["uid"] + 1)


class UnshowableTextTest(WorldTest):
    BAD = ["a\x00b", "line\nfeed", "esc\x1b[31m", "ab\u202ecd", "zero\u200bwidth"]

    def test_names_and_chat_lines_with_control_or_format_characters_are_refused(self):
        alice = self.player("alice")
        for text in self.BAD:
            with self.subTest(text=text):
                self.assertEqual(alice.ask({"cmd": 1002, "nickyName": text})["result"], NAME_TAKEN)
                self.assertEqual(alice.ask({"cmd": 1001, "side": 1, "nickyName": text})["result"], NAME_TAKEN)
                self.assertEqual(alice.ask({"cmd": 3000, "channel": 0, "chat": text})["result"], NAME_TAKEN)
        self.assertEqual(alice.profile()["nickyName"], "")
        self.assertEqual(self.call("received", cmd=3000)["counts"], {"3000": len(self.BAD)})
        self.assertEqual([f for f in self.call("sent")["frames"] if f["cmd"] == 3002], [], "no line was pushed")
        # Names and lines of other scripts are fine.
        self.assertEqual(alice.ask({"cmd": 1002, "nickyName": "龍騎士"})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 3000, "channel": 0, "chat": "你好, world!"})["result"], 0)


if __name__ == "__main__":
    unittest.main()
