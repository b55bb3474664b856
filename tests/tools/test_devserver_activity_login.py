"""The development server's login reward and quiz: the seven-day cycle counted from the first
request, each day paid once and only on its day, and the day's quiz judged on the server with
one try per question."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest  # noqa: E402

DAY = 24 * 3600 * 1000
# A server day at noon, so that moving by whole days never crosses the quiz's closing minute.
NOON = 20000 * DAY + DAY // 2


class ActivityLoginTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.call("clock", set=NOON)
        self.alice = self.player("alice")

    def resources(self):
        return self.call("world_player", name="alice")["resources"]

    def soul(self, hero_type):
        self.alice.ask({"cmd": 1501, "id": 0})  # the hero list makes the player's hero rows
        rows = self.call("world_rows", table="heroes", where={"uid": self.alice.uid})["rows"]
        return next(h["soul"] for h in rows if h["type"] == hero_type)

    def info(self):
        reply = self.alice.ask({"cmd": 1103})
        self.assertEqual(reply["result"], 0)
        return reply

    def test_the_cycle_counts_days_from_the_first_request_and_pays_each_day_once(self):
        first = self.info()
        self.assertEqual(first["lastLogin"], 1)
        self.assertEqual(len(first["days"]), 7)
        self.assertEqual([d["status"] for d in first["days"]], [0] * 7)
        kinds = {r["type"] for d in first["days"] for r in d["rewards"]}
        self.assertLessEqual({0, 1, 2, 3, 4}, kinds)
        self.assertEqual(len(first["days"][6]["rewards"]), 5)

        gold = self.resources()["gold"]
        claim = self.alice.ask({"cmd": 1104})
        self.assertEqual((claim["result"], claim["day"]), (0, 1))
        self.assertEqual(claim["reward"], first["days"][0]["rewards"])
        self.assertEqual(self.resources()["gold"], gold + first["days"][0]["rewards"][0]["count"])
        self.assertNotEqual(self.alice.ask({"cmd": 1104})["result"], 0)
        self.assertEqual(self.resources()["gold"], gold + first["days"][0]["rewards"][0]["count"])
        self.assertEqual(self.info()["days"][0]["status"], 1)

        # Three days on: day 4, with its hero soul paid to that hero's row.
        self.call("clock", advance=3 * DAY)
        fourth = self.info()
        self.assertEqual(fourth["lastLogin"], 4)
        self.assertEqual([d["status"] for d in fourth["days"]], [1, 0, 0, 0, 0, 0, 0])
        soul = next(r for r in fourth["days"][3]["rewards"] if r["type"] == 4)
        before = self.soul(soul["typeId"])
        self.assertEqual(self.alice.ask({"cmd": 1104})["day"], 4)
        self.assertEqual(self.soul(soul["typeId"]), before + soul["count"])

        # A week after the first day a new cycle starts with nothing claimed.
        self.call("clock", advance=4 * DAY)
        again = self.info()
        self.assertEqual(again["lastLogin"], 1)
        self.assertEqual([d["status"] for d in again["days"]], [0] * 7)


class QuizTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.call("clock", set=NOON)
        self.alice = self.player("alice")

    def runes(self):
        return self.call("world_player", name="alice")["resources"]["rune"]

    def test_the_day_quiz_is_open_around_now_with_its_tries(self):
        info = self.alice.ask({"cmd": 1118})
        self.assertEqual(info["result"], 0)
        self.assertLessEqual(info["start"], NOON)
        self.assertLess(NOON, info["end"])
        self.assertEqual(info["open"], 0)
        self.assertGreater(info["sum"], 1)
        self.assertEqual(info["remain"], info["sum"])
        self.assertEqual(info["curRune"], 0)
        self.assertGreater(info["sumRune"], 0)
        self.assertGreater(info["time"], 0)

    def test_answers_are_judged_once_each_and_use_a_try(self):
        info = self.alice.ask({"cmd": 1118})
        runes = self.runes()
        won = 0
        seen = set()
        for k, given in enumerate([1, 0, 2] + [1] * (info["sum"] - 3)):
            q = self.alice.ask({"cmd": 1119})
            self.assertEqual(q["result"], 0)
            self.assertNotIn(q["index"], seen)
            seen.add(q["index"])
            self.assertTrue(q["content"])
            a = self.alice.ask({"cmd": 1120, "index": q["index"], "answer": given})
            self.assertEqual(a["result"], 0)
            if given == 2:
                self.assertEqual((a["right"], a["rune"]), (2, 0))
            else:
                self.assertIn(a["right"], (0, 1))
                self.assertEqual(a["rune"], q["reward"] if a["right"] == 1 else 0)
            won += a["rune"]
            # The same question is not judged twice.
            self.assertNotEqual(self.alice.ask({"cmd": 1120, "index": q["index"], "answer": 1})["result"], 0)
            after = self.alice.ask({"cmd": 1118})
            self.assertEqual((after["remain"], after["curRune"]), (info["sum"] - k - 1, won))
        self.assertEqual(self.runes(), runes + won)
        # No tries left: no further question until the next day.
        self.assertNotEqual(self.alice.ask({"cmd": 1119})["result"], 0)
        self.call("clock", advance=DAY)
        self.assertEqual(self.alice.ask({"cmd": 1118})["remain"], info["sum"])
        self.assertEqual(self.alice.ask({"cmd": 1119})["result"], 0)

    def test_refused_outside_the_window_and_for_a_question_not_asked(self):
        self.assertNotEqual(self.alice.ask({"cmd": 1120, "index": 0, "answer": 1})["result"], 0)
        end = self.alice.ask({"cmd": 1118})["end"]
        self.call("clock", set=end)
        self.assertEqual(self.alice.ask({"cmd": 1118})["open"], 1)
        self.assertNotEqual(self.alice.ask({"cmd": 1119})["result"], 0)


if __name__ == "__main__":
    unittest.main()
