"""The development server's sign-in calendar, gift codes and first purchase, from its world."""

import calendar
import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest  # noqa: E402

DAY = 86400000
SIGNED_TODAY, NO_MAKE_UP_DAY, NOT_CLAIMABLE, CODE_UNKNOWN, CODE_USED = -112, -113, -114, -110, -111
LACK_RUNE, INVALID = -10, -5
RESOURCE = {0: "gold", 1: "crystal", 2: "magic", 3: "rune"}


def ms(year, month, day, hour=12):
    return int(calendar.timegm(datetime.datetime(year, month, day, hour).timetuple())) * 1000


class SignInTest(WorldTest):
    def at(self, *date):
        self.call("clock", set=ms(*date))

    def resources(self, name):
        return self.call("world_player", name=name)["resources"]

    def runes(self, name, amount):
        self.call("world_resource", name=name, kind="rune", amount=amount)

    def test_the_calendar_is_the_server_months_and_signing_pays_the_next_sign_once_a_day(self):
        self.at(2026, 4, 3)
        alice = self.player("alice")
        info = alice.ask({"cmd": 1110})
        self.assertEqual((info["today"], info["month"], info["signed"]), (2, 3, 0))
        self.assertEqual(len(info["signs"]), 30)
        self.assertGreater(info["resignCost"], 0)
        for key in ("status", "type", "typeId", "count"):
            self.assertIn(key, info["signs"][0])

        first = info["signs"][0]
        before = self.resources("alice")
        self.assertEqual(alice.ask({"cmd": 1111})["result"], 0)
        if first["type"] in RESOURCE:
            kind = RESOURCE[first["type"]]
            self.assertEqual(self.resources("alice")[kind], before[kind] + first["count"])
        info = alice.ask({"cmd": 1110})
        self.assertEqual(info["signed"], 1)
        self.assertEqual([s["status"] for s in info["signs"][:3]], [1, 0, 0])
        self.assertEqual(alice.ask({"cmd": 1111})["result"], SIGNED_TODAY)

        # The next server day signs again, the following sign of the calendar.
        self.call("clock", advance=DAY)
        self.assertEqual(alice.ask({"cmd": 1110})["signed"], 0)
        self.assertEqual(alice.ask({"cmd": 1111})["result"], 0)
        self.assertEqual([s["status"] for s in alice.ask({"cmd": 1110})["signs"][:3]], [1, 1, 0])

        # A new month starts the calendar again.
        self.at(2026, 5, 1)
        info = alice.ask({"cmd": 1110})
        self.assertEqual((info["month"], info["signed"], len(info["signs"])), (4, 0, 31))
        self.assertFalse(any(s["status"] for s in info["signs"]))

    def test_make_up_costs_runes_while_missed_days_remain(self):
        self.at(2026, 4, 3)  # two days passed unsigned
        alice = self.player("alice")
        cost = alice.ask({"cmd": 1110})["resignCost"]
        self.runes("alice", cost - 1)
        self.assertEqual(alice.ask({"cmd": 1112})["result"], LACK_RUNE)
        self.assertEqual(self.resources("alice")["rune"], cost - 1)

        self.runes("alice", 3 * cost)
        self.assertEqual(alice.ask({"cmd": 1112})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 1112})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 1112})["result"], NO_MAKE_UP_DAY)
        # Today's sign leaves no missed day either.
        self.assertEqual(alice.ask({"cmd": 1111})["result"], 0)
        self.assertEqual(alice.ask({"cmd": 1112})["result"], NO_MAKE_UP_DAY)
        rune_signs = sum(s["count"] for s in alice.ask({"cmd": 1110})["signs"][:3] if s["type"] == 3)
        self.assertEqual(self.resources("alice")["rune"], 3 * cost - 2 * cost + rune_signs)
        self.assertEqual(sum(s["status"] for s in alice.ask({"cmd": 1110})["signs"]), 3)

    def test_streak_rewards_unlock_every_five_signs_and_are_taken_once(self):
        self.at(2026, 3, 28)
        alice = self.player("alice")
        self.runes("alice", 10000)
        cases = [(4, [0, 0, 0, 0, 0]), (5, [1, 0, 0, 0, 0]), (25, [1, 1, 1, 1, 1])]
        signed = 0
        for count, statuses in cases:
            while signed < count:
                self.assertEqual(alice.ask({"cmd": 1112})["result"], 0)
                signed += 1
            with self.subTest(signed=count):
                rewards = alice.ask({"cmd": 1113})["rewards"]
                self.assertEqual([r["status"] for r in rewards], statuses)
                for key in ("type", "typeId", "count"):
                    self.assertIn(key, rewards[0])

        reward = alice.ask({"cmd": 1113})["rewards"][2]
        before = self.resources("alice")[RESOURCE[reward["type"]]]
        self.assertEqual(alice.ask({"cmd": 1114, "index": 2}), {"cmd": 1114, "result": 0, "index": 2})
        self.assertEqual(self.resources("alice")[RESOURCE[reward["type"]]], before + reward["count"])
        self.assertEqual(alice.ask({"cmd": 1114, "index": 2})["result"], NOT_CLAIMABLE)
        self.assertEqual(alice.ask({"cmd": 1113})["rewards"][2]["status"], 2)
        for bad in (5, -1, "1", None):
            with self.subTest(index=bad):
                self.assertEqual(alice.ask({"cmd": 1114, "index": bad})["result"], INVALID)

    def test_the_control_channel_sets_the_calendar(self):
        self.at(2026, 4, 10)
        alice = self.player("alice")
        self.call("world_sign_in", name="alice", signed=5, streak_taken=1, signed_today=True)
        info = alice.ask({"cmd": 1110})
        self.assertEqual((info["signed"], sum(s["status"] for s in info["signs"])), (1, 5))
        self.assertEqual([r["status"] for r in alice.ask({"cmd": 1113})["rewards"]], [2, 0, 0, 0, 0])
        self.assertEqual(alice.ask({"cmd": 1111})["result"], SIGNED_TODAY)

    def test_a_locked_streak_reward_is_refused(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1114, "index": 0})["result"], NOT_CLAIMABLE)


class GiftCodeTest(WorldTest):
    def test_a_kept_code_pays_once_per_player(self):
        self.call("world_code", code="SPRING", reward=[{"type": 0, "typeId": -1, "count": 777}])
        alice, bob = self.player("alice"), self.player("bob")
        gold = self.call("world_player", name="alice")["resources"]["gold"]
        reply = alice.ask({"cmd": 1121, "code": "SPRING"})
        self.assertEqual(reply["result"], 0)
        self.assertEqual(reply["reward"], [{"type": 0, "typeId": -1, "count": 777}])
        self.assertEqual(self.call("world_player", name="alice")["resources"]["gold"], gold + 777)
        self.assertEqual(alice.ask({"cmd": 1121, "code": "SPRING"})["result"], CODE_USED)
        self.assertEqual(bob.ask({"cmd": 1121, "code": "SPRING"})["result"], 0)

    def test_unknown_and_empty_codes_are_refused(self):
        alice = self.player("alice")
        for code in ("NOPE", "", None, 12):
            with self.subTest(code=code):
                self.assertEqual(alice.ask({"cmd": 1121, "code": code})["result"], CODE_UNKNOWN)

    def test_the_worlds_default_codes_exist(self):
        alice = self.player("alice")
        self.assertEqual(alice.ask({"cmd": 1121, "code": "WELCOME"})["result"], 0)


class FirstPayTest(WorldTest):
    def test_a_charge_makes_the_first_purchase_claimable_once(self):
        alice = self.player("alice")
        info = alice.ask({"cmd": 1099})
        self.assertEqual(info["status"], 0)
        runes = [r for r in info["reward"] if r["type"] == 3]
        self.assertEqual(len(runes), 1)
        self.assertGreater(runes[0]["rate"], 1.0)
        for r in info["reward"]:
            self.assertEqual(set(r), {"type", "typeId", "count", "rate"})
        self.assertEqual(alice.ask({"cmd": 1100})["result"], NOT_CLAIMABLE)

        before = self.call("world_player", name="alice")["resources"]["rune"]
        self.assertEqual(self.call("charge", name="alice", rune=60)["status"], 1)
        push = alice.game.recv_until(lambda m: m.get("cmd") == 1105)
        self.assertEqual(push["rune"], 60)
        self.assertEqual(self.call("world_player", name="alice")["resources"]["rune"], before + 60)
        self.assertEqual(alice.ask({"cmd": 1099})["status"], 1)

        self.assertEqual(alice.ask({"cmd": 1100})["result"], 0)
        self.assertEqual(self.call("world_player", name="alice")["resources"]["rune"], before + 60 + runes[0]["count"])
        self.assertEqual(alice.ask({"cmd": 1099})["status"], 2)
        self.assertEqual(alice.ask({"cmd": 1100})["result"], NOT_CLAIMABLE)
        self.assertEqual(self.call("charge", name="alice", rune=10)["status"], 2)

    def test_the_control_channel_sets_the_status(self):
        alice = self.player("alice")
        self.assertEqual(self.call("world_first_pay", name="alice", status=1)["status"], 1)
        self.assertEqual(alice.ask({"cmd": 1099})["status"], 1)
        self.assertEqual(alice.ask({"cmd": 1100})["result"], 0)


if __name__ == "__main__":
    unittest.main()
