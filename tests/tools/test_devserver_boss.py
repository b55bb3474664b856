"""The development server's world-boss ranking: the running fight's first ten, then the asking
player's own entry with its place, damage and rewards."""

import unittest

from test_devserver_player import HOUR, PlayerTest
from test_devserver_world import table


class BossRankingTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.boss = sorted(r["id"] for r in table("BossDetail.json"))[0]
        self.call("clock", set=12 * HOUR + 1)

    def fight(self, who, hurt):
        self.assertEqual(who.ask({"cmd": 2053, "bid": self.boss})["result"], 0)
        self.edit("boss_players", {"uid": who.uid}, hurt=hurt)

    def ranking(self, who=None):
        return (who or self.alice).ask({"cmd": 2054, "bid": self.boss})["ranking"]

    def test_own_entry_comes_last_inside_and_outside_the_top_ten(self):
        # Nobody fought yet: only the own entry, place and damage 0.
        own = self.ranking()
        self.assertEqual([(r["index"], r["pid"], r["hurt"], r["rewards"]) for r in own],
                         [(0, self.alice.uid, 0, [])])
        others = [self.player(f"n{i}") for i in range(11)]
        for i, p in enumerate(others):
            self.fight(p, 1000 - 10 * i)
        self.fight(self.alice, 5)
        rows = self.ranking()
        self.assertEqual(len(rows), 11)
        self.assertEqual([r["index"] for r in rows], list(range(1, 11)) + [12])
        self.assertEqual([r["pid"] for r in rows[:10]], [p.uid for p in others[:10]])
        self.assertEqual((rows[-1]["pid"], rows[-1]["hurt"], rows[-1]["rewards"]), (self.alice.uid, 5, []))
        self.assertEqual(set(rows[-1]), {"index", "pid", "nickyName", "hurt", "side", "rewards"})

        # Inside the top ten the own entry is also repeated last, with its place's rewards.
        self.edit("boss_players", {"uid": self.alice.uid}, hurt=995)
        rows = self.ranking()
        self.assertEqual(rows[1]["pid"], self.alice.uid)
        self.assertEqual(rows[-1], rows[1])
        self.assertEqual(len(rows[-1]["rewards"]), 3)
        first, third = rows[0]["rewards"], rows[2]["rewards"]
        self.assertEqual([r["count"] for r in first], [3 * r["count"] for r in third])


if __name__ == "__main__":
    unittest.main()


class NeighboursFightTest(PlayerTest):
    extra_args = ("--neighbours", "2")

    def test_neighbours_fight_the_running_boss_once_so_its_ranking_has_rows(self):
        boss = sorted(r["id"] for r in table("BossDetail.json"))[0]
        neighbours = [r["uid"] for r in self.call("world_rows", table="neighbours")["rows"]]
        # Before the appearance nobody has fought.
        self.call("clock", set=11 * HOUR)
        self.assertEqual([r["pid"] for r in self.alice.ask({"cmd": 2054, "bid": boss})["ranking"]], [self.alice.uid])

        self.call("clock", set=12 * HOUR + 1)
        rows = self.alice.ask({"cmd": 2054, "bid": boss})["ranking"]
        self.assertEqual(sorted(r["pid"] for r in rows[:-1]), sorted(neighbours))
        self.assertTrue(all(r["hurt"] > 0 for r in rows[:-1]))
        self.assertEqual((rows[-1]["pid"], rows[-1]["hurt"]), (self.alice.uid, 0))
        trend = self.alice.ask({"cmd": 2056, "id": boss})
        self.assertEqual(trend["hp_max"] - trend["hp"], sum(r["hurt"] for r in rows[:-1]))
        # Read again, the same fight: nothing more is dealt.
        self.assertEqual(self.alice.ask({"cmd": 2054, "bid": boss})["ranking"], rows)
        self.assertEqual(self.alice.ask({"cmd": 2056, "id": boss})["hp"], trend["hp"])
