"""The development server answers the home scene's entry batch from its world, with the keys
the client reads; tasks can be claimed once complete; an army is described to its members."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import Player, WorldTest  # noqa: E402

# (request, keys its reply carries) for every request of the entry batch.
ENTRY_BATCH = [
    ({"cmd": 1005, "mainLevel": 1}, ["mainLevel", "mainHP"]),
    ({"cmd": 1031, "pid": 0}, []),
    ({"cmd": 1097}, ["parid"]),
    ({"cmd": 1116}, ["curIndex", "status", "remain", "online"]),
    ({"cmd": 1045, "num": 0}, ["num", "weapon"]),
    ({"cmd": 1045, "num": 1}, ["num", "armour"]),
    ({"cmd": 1045, "num": 2}, ["num", "adorn"]),
    ({"cmd": 2011, "type": 0}, ["type", "report"]),
    ({"cmd": 2011, "type": 1}, ["type", "report"]),
    ({"cmd": 2013, "type": 0}, ["type", "status"]),
    ({"cmd": 1057}, ["players"]),
    ({"cmd": 1075, "id": 0}, ["id", "content"]),
    ({"cmd": 1070}, ["id", "mid", "reward", "complated", "target"]),
    ({"cmd": 2002, "id": 0}, ["id", "heros", "soldiers", "additions"]),
    ({"cmd": 1022}, []),
    ({"cmd": 2000}, ["fbs", "chapters"]),
    ({"cmd": 2050}, ["bossList"]),
    ({"cmd": 1103}, ["lastLogin", "days"]),
    ({"cmd": 1118}, ["start", "end", "open", "remain"]),
    ({"cmd": 1099}, ["status", "reward"]),
    ({"cmd": 1106}, ["items"]),
    ({"cmd": 1109}, ["status", "race"]),
    ({"cmd": 1110}, ["today", "signs"]),
    ({"cmd": 1113}, ["curIndex", "online"]),
    ({"cmd": 1501, "id": 0}, ["heros"]),
    ({"cmd": 1058}, ["status"]),
]


class HomeSceneServerTest(WorldTest):
    def test_every_entry_request_is_answered_with_the_keys_the_client_reads(self):
        alice = self.player("alice")
        for request, keys in ENTRY_BATCH:
            with self.subTest(cmd=request["cmd"]):
                reply = alice.ask(request)
                self.assertEqual(reply["result"], 0, reply)
                for key in keys:
                    self.assertIn(key, reply)

    def test_the_notice_is_given_once_until_a_newer_one_comes(self):
        alice = self.player("alice")
        first = alice.ask({"cmd": 1075, "id": 0})
        self.assertNotEqual(first["content"], "")
        again = alice.ask({"cmd": 1075, "id": first["id"]})
        self.assertEqual((again["id"], again["content"]), (first["id"], ""))

    def test_a_task_is_claimed_only_when_complete_and_only_once(self):
        alice = self.player("alice")
        task = alice.ask({"cmd": 1070})
        self.assertEqual((task["complated"], task["target"]), (0, 1))
        self.assertEqual(alice.ask({"cmd": 1071})["result"], -5)
        self.world_db_set_progress(alice, task["id"], 1)
        gold = alice.profile()["gold"]
        self.assertEqual(alice.ask({"cmd": 1071})["result"], 0)
        self.assertEqual(alice.profile()["gold"], gold + task["reward"][0])
        self.assertEqual(alice.ask({"cmd": 1070})["id"], -1)

    def world_db_set_progress(self, player, task_id, progress):
        snapshot = self.call("snapshot")["world"]
        for row in snapshot["tasks"]:
            if row["uid"] == player.uid and row["task_id"] == task_id:
                row["progress"] = progress
        self.call("load", world=snapshot)

    def test_an_unknown_army_is_refused_and_a_raid_needs_a_rival(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1079, "parid": 5})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 1095})["result"], -5)
        self.assertEqual(alice.ask({"cmd": 2007})["result"], -50, "no rival")
        self.player("bob")
        rival = alice.ask({"cmd": 2007})
        self.assertEqual(rival["result"], 0)
        self.assertIn("nickName", rival)

    def test_buying_stamina_adds_to_the_players_stamina(self):
        alice = self.player("alice")
        first = alice.ask({"cmd": 1513})["power"]
        self.assertEqual(alice.ask({"cmd": 1513})["power"], first + 30)


if __name__ == "__main__":
    unittest.main()
