"""The development server judges the three battle results from its world: stars from the
objectives, loot bounded by what the rival offered and holds and by our room, experience by
its rules, spent soldiers leave the army, boss damage held to the boss's hit points; a refused
result changes nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest, table  # noqa: E402
from world import campaign as C  # noqa: E402

HOUR = 3600 * 1000
DAY = 24 * HOUR

RAID_KEYS = ["star", "honor", "skillPoint", "heros", "gold", "crystal", "magicCrystal"]


def raid(**claims):
    message = {"cmd": 2009, "tarWall": 0, "tarStorage": 0, "tarHome": 0, "tarStoHp": 1000, "tarStoFallHp": 0,
               "soldier": [], "dieSoldier": [], "tarSoldier": [], "tarDieSoldier": [], "hero": [], "tarHero": [],
               "home": 0, "reportId": 0, "attackParty": 0, "defendParty": 0, "partySoldier": []}
    message.update(claims)
    return message


def campaign(level, **claims):
    message = {"cmd": 2010, "fb": level, "tarWall": 0, "tarStorage": 0, "tarHome": 0, "tarStoHp": 0,
               "tarStoFallHp": 0, "soldier": [], "party": 0}
    message.update(claims)
    return message


class BattleResultTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.alice = self.player("alice")

    def resources(self, player):
        return self.call("world_player", uid=player.uid)["resources"]

    def set_resource(self, player, kind, amount):
        self.call("world_resource", uid=player.uid, kind=kind, amount=amount)

    def heroes(self, player):
        return {h["id"]: h for h in self.call("world_rows", table="heroes", where={"uid": player.uid})["rows"]}

    def owned_heroes(self, player):
        player.ask({"cmd": 1501, "id": 0})  # the hero rows are made on their first read
        return sorted((h for h in self.heroes(player).values() if h["status"] == 1), key=lambda h: h["type"])

    def give_soldiers(self, player, kind, count):
        snapshot = self.call("snapshot")["world"]
        snapshot.setdefault("soldiers", []).append(
            {"uid": player.uid, "type": kind, "level": 1, "count": count, "research_until": None})
        self.call("load", world=snapshot)

    def soldiers(self, player, kind):
        rows = self.call("world_rows", table="soldiers", where={"uid": player.uid, "type": kind})["rows"]
        return rows[0]["count"] if rows else 0

    def start_raid(self, rival):
        reply = self.alice.ask({"cmd": 2008, "id": rival.uid})
        self.assertEqual((reply["result"], reply["online"], reply["status"]), (0, 1, 0))

    def raid(self, rival, **claims):
        self.start_raid(rival)
        return self.alice.ask(raid(**claims))

    def assert_refused_unchanged(self, message, code=-5):
        before = self.call("snapshot")["world"]
        reply = self.alice.ask(message)
        self.assertEqual(reply["result"], code, reply)
        after = self.call("snapshot")["world"]
        for name in ("resources", "heroes", "players", "campaign", "soldiers", "boss_players", "boss_fights"):
            self.assertEqual(after.get(name), before.get(name), name)

    # ---- raid

    def test_a_raid_takes_the_storage_share_of_what_the_rival_offered_within_our_room(self):
        bob = self.player("bob")
        self.set_resource(bob, "gold", 10000)
        self.set_resource(bob, "crystal", 4000)
        self.set_resource(bob, "magic", 50)
        self.set_resource(self.alice, "gold", 0)
        offered = self.alice.ask({"cmd": 2007})
        self.assertEqual(offered["id"], bob.uid)
        heroes = self.owned_heroes(self.alice)
        self.assertTrue(heroes, "the new player has a hero")

        reply = self.raid(bob, tarWall=1, tarStoHp=1000, tarStoFallHp=500)
        self.assertEqual(reply["result"], 0, reply)
        for key in RAID_KEYS:
            self.assertIn(key, reply)
        self.assertEqual(reply["star"], 1)
        self.assertEqual(reply["honor"], 10)
        self.assertEqual(reply["skillPoint"], 1)
        self.assertEqual(reply["gold"], offered["gold"] // 2)
        self.assertEqual(reply["crystal"], offered["crystal"] // 2)
        self.assertEqual(reply["magicCrystal"], offered["magicCrystal"] // 2)
        self.assertEqual(self.resources(bob)["gold"], 10000 - reply["gold"])
        self.assertEqual(self.resources(self.alice)["gold"], reply["gold"])
        self.assertEqual(self.call("world_player", uid=self.alice.uid)["player"]["honor"], 10)
        self.assertEqual([h["id"] for h in reply["heros"]], [h["id"] for h in heroes[:3]])
        entry = reply["heros"][0]
        self.assertEqual(entry["exp"], 30)
        self.assertTrue(0 <= entry["expRate"] < 1)
        after = self.heroes(self.alice)[entry["id"]]
        self.assertEqual((after["level"], after["exp"]), (heroes[0]["level"], heroes[0]["exp"] + 30))

    def test_raid_claims_are_bounded(self):
        bob = self.player("bob")
        self.set_resource(bob, "gold", 1000)
        self.set_resource(self.alice, "gold", 0)
        # More storage hit points lost than there are: the whole offer and never more.
        reply = self.raid(bob, tarStoHp=100, tarStoFallHp=900)
        self.assertEqual((reply["result"], reply["gold"], reply["star"], reply["honor"]), (0, 100, 0, 0))
        # Fallen storages give the offer again, from what the rival has left.
        reply = self.raid(bob, tarStorage=1, tarWall=1, tarHome=1)
        self.assertEqual((reply["gold"], reply["star"]), (90, 3))
        # Full storages take nothing; the rival keeps it.
        self.set_resource(bob, "gold", 5000)
        self.set_resource(self.alice, "gold", 10 ** 9)
        reply = self.raid(bob, tarStorage=1)
        self.assertEqual(reply["gold"], 0)
        self.assertEqual(self.resources(self.alice)["gold"], 10 ** 9)
        self.assertEqual(self.resources(bob)["gold"], 5000)

    def test_a_lost_raid_still_spends_soldiers_but_never_more_than_owned(self):
        bob = self.player("bob")
        self.give_soldiers(self.alice, 0, 5)
        reply = self.raid(bob, soldier=[{"soldierType": 0, "soldierCount": 3}])
        self.assertEqual((reply["result"], reply["star"], reply["honor"]), (0, 0, 0))
        self.assertEqual(self.soldiers(self.alice, 0), 2)
        self.assertEqual(reply["heros"][0]["exp"], 5)
        self.raid(bob, soldier=[{"soldierType": 0, "soldierCount": 40}])
        self.assertEqual(self.soldiers(self.alice, 0), 0)

    def test_malformed_or_rivalless_raids_are_refused_and_change_nothing(self):
        self.assert_refused_unchanged(raid(tarWall=1))  # nobody to raid
        bob = self.player("bob")
        self.assert_refused_unchanged(raid(tarWall=1))  # a rival exists, but no raid was started
        self.start_raid(bob)
        for claims in ({"tarWall": 5}, {"tarHome": -1}, {"soldier": [{"soldierType": 0, "soldierCount": -2}]},
                       {"soldier": "many"}, {"tarStorage": "yes"}):
            with self.subTest(claims=claims):
                self.assert_refused_unchanged(raid(tarStorage=1, **claims) if "tarStorage" not in claims
                                              else raid(**claims))

    def test_a_raid_is_judged_once_against_the_rival_its_start_chose(self):
        bob, carol = self.player("bob"), self.player("carol")
        for rival in (bob, carol):
            self.set_resource(rival, "gold", 10000)
        self.set_resource(self.alice, "gold", 0)
        self.start_raid(carol)
        reply = self.alice.ask(raid(tarStorage=1))
        self.assertEqual(reply["gold"], 1000)
        self.assertEqual((self.resources(bob)["gold"], self.resources(carol)["gold"]), (10000, 9000))
        # The same result again: the raid is over, nothing more is taken.
        self.assert_refused_unchanged(raid(tarStorage=1))
        self.assertEqual(self.resources(self.alice)["gold"], 1000)

    # ---- campaign

    def test_campaign_levels_open_in_order_and_three_stars_win_a_soul_stone(self):
        self.call("world_player", uid=self.alice.uid, set={"power": 1000, "power_at": 0})
        self.assert_refused_unchanged(campaign(1, tarWall=1))
        self.assert_refused_unchanged(campaign(40, tarWall=1))
        self.set_resource(self.alice, "gold", 0)
        reply = self.alice.ask(campaign(0, tarWall=1, tarStorage=1, tarHome=1))
        self.assertEqual(reply["result"], 0, reply)
        for key in ("fb", "star", "honor", "skillPoint", "heros", "soul"):
            self.assertIn(key, reply)
        first = C.level(0)
        self.assertEqual((reply["fb"], reply["star"], reply["skillPoint"]), (0, 3, first["skillPoint"]))
        self.assertEqual(reply["soul"], -1)  # the first level has no soul stone
        self.assertEqual(self.resources(self.alice)["gold"], first["gold"])
        # A win with part of the storages' hit points lost gets that share, as the client counts it.
        partial = self.alice.ask(campaign(0, tarWall=1, tarStoHp=1000, tarStoFallHp=250))
        self.assertEqual((partial["gold"], partial["crystal"]), (first["gold"] // 4, first["crystal"] // 4))
        self.assertEqual(self.resources(self.alice)["gold"], first["gold"] + first["gold"] // 4)
        levels = self.alice.ask({"cmd": 2000})["fbs"]
        self.assertEqual((levels[0]["star"], levels[1]["open"]), (3, 1))

        # A lost level gives nothing, records nothing and keeps the best stars.
        lost = self.alice.ask(campaign(1))
        self.assertEqual((lost["star"], lost["soul"], lost["skillPoint"]), (0, -1, 0))
        self.assertTrue(all(h["exp"] == 0 and h["addLevel"] == 0 for h in lost["heros"]))
        self.assertEqual(self.alice.ask({"cmd": 2000})["fbs"][2]["open"], 0)
        self.alice.ask(campaign(0, tarWall=1))
        self.assertEqual(self.alice.ask({"cmd": 2000})["fbs"][0]["star"], 3)

        # The chapter's last level, won with three stars, gives its soul stone.
        for i in range(1, 9):
            self.assertEqual(self.alice.ask(campaign(i, tarWall=1))["result"], 0)
        before = {h["id"]: h["soul"] for h in self.heroes(self.alice).values()}
        last = self.alice.ask(campaign(9, tarWall=1, tarStorage=1, tarHome=1))
        self.assertEqual(last["soul"], C.level(9)["soul"])
        for h in self.heroes(self.alice).values():
            self.assertEqual(h["soul"], before[h["id"]] + (1 if h["type"] == last["soul"] else 0))

    def test_a_campaign_result_takes_the_levels_stamina_and_is_refused_when_short(self):
        cost = C.level(0)["costPower"]
        now = 100 * DAY
        self.call("clock", set=now, freeze=True)  # no stamina grows back meanwhile
        self.call("world_player", uid=self.alice.uid, set={"power": cost - 1, "power_at": now})
        self.assert_refused_unchanged(campaign(0, tarWall=1))
        self.call("world_player", uid=self.alice.uid, set={"power": cost, "power_at": now})
        self.assertEqual(self.alice.ask(campaign(0, tarWall=1))["result"], 0)
        self.assertEqual(self.call("world_player", uid=self.alice.uid)["player"]["power"], 0)

    # ---- world boss

    def test_boss_damage_needs_a_started_attack_and_is_held_to_the_bosss_hit_points(self):
        bid = sorted(r["id"] for r in table("BossDetail.json"))[0]
        hp = next(r for r in table("BossDetail.json") if r["id"] == bid)["hp"]
        day = 100 * DAY
        self.call("clock", set=day + 12 * HOUR + 1000)
        message = {"cmd": 2055, "bid": bid, "hurt": 500, "isKill": 0, "soldier": [], "party": 0}
        self.assert_refused_unchanged(message)
        self.assertEqual(self.alice.ask({"cmd": 2053, "bid": bid})["result"], 0)
        reply = self.alice.ask(message)
        self.assertEqual((reply["result"], reply["bid"], reply["hurt"], reply["isKill"]), (0, bid, 500, 0))
        self.assertIn("heros", reply)
        self.assertEqual(self.alice.ask({"cmd": 2056, "id": bid})["hp"], hp - 500)
        # A claimed kill with more damage than the boss has left counts what was left.
        reply = self.alice.ask(dict(message, hurt=hp * 10, isKill=1))
        self.assertEqual((reply["hurt"], reply["isKill"]), (hp - 500, 1))
        self.assert_refused_unchanged(dict(message, hurt=-3))
        self.assert_refused_unchanged(dict(message, bid=123456789))
        self.call("clock", advance=2 * HOUR)
        self.assert_refused_unchanged(message, -75)


if __name__ == "__main__":
    unittest.main()
