"""The development server's player state: heroes, soldiers with research and
barracks queues, world bosses and the store, each checked against the sample
tables and the server clock; a refused claim leaves the world as it was."""

import unittest

from test_devserver_world import WorldTest, constant, table

MAIN_CAMP, HOUSES, STORAGE, BARRACKS, INSTITUTE = 0, 1, 2, 6, 7
FOOT, HUNTER, THIRD = 0, 1, 2
MINUTE, HOUR, DAY = 60000, 3600000, 24 * 3600000


def row(name, key, value):
    return next(r for r in table(name) if r[key] == value)


def soldier(kind, level):
    return row("soldier_iphone.json", "id", f"s_{kind}_{level}")


def runes_for_time(ms):
    """The client's rune price of a remaining time, as its speed-up box shows it."""
    if ms <= 0:
        return 1
    h = ms / 3600000
    f = h * 30 if h <= 1 else ((h - 1) * 10 + 30 if h <= 24 else (h - 24) * 5 + 260)
    n = int(f)
    return 1 if n <= 0 else (n + 1 if f > n else n)


class PlayerTest(WorldTest):
    def setUp(self):
        super().setUp()
        self.alice = self.player("alice")

    def set_building(self, kind, level, who=None):
        who = who or self.alice
        b = who.building(kind)
        self.call("world_building", uid=who.uid, id=b["id"], set={"level": level})
        return b["id"]

    def resources(self, who=None):
        return self.call("world_player", uid=(who or self.alice).uid)["resources"]

    def assert_refused(self, who, message, code):
        """The request is answered with code and the world stays as it was."""
        before = self.call("snapshot")["world"]
        reply = who.ask(message)
        self.assertEqual(reply, {"cmd": message["cmd"], "result": code}, message)
        self.assertEqual(self.call("snapshot")["world"], before, message)

    def edit(self, table_name, match, **values):
        """Changes rows of the world through a snapshot (no control op writes these tables)."""
        world = self.call("snapshot")["world"]
        rows = [r for r in world[table_name] if all(r[k] == v for k, v in match.items())]
        self.assertTrue(rows, f"no {table_name} row {match}")
        for r in rows:
            r.update(values)
        self.call("load", world=world)


class HeroTest(PlayerTest):
    def heroes(self, who=None):
        return (who or self.alice).ask({"cmd": 1501, "id": 0})

    def first_hero(self):
        return next(h for h in self.heroes()["heros"] if h["type"] == 0)

    def test_heroes_join_by_main_camp_level_into_the_new_hero_list(self):
        reply = self.heroes()
        kinds = sorted(r["Type"] for r in table("HeroProperty.json"))
        self.assertEqual([h["type"] for h in reply["heros"]], kinds)
        self.assertEqual([(h["status"], h["unlockType"], h["unlockReq"]) for h in reply["heros"]],
                         [(1 if k == 0 else 0, 0, 1 + 2 * k) for k in kinds])
        first = reply["heros"][0]
        self.assertEqual((first["level"], first["quality"], first["soul"]), (1, 1, 0))
        self.assertEqual(reply["newOpenHeros"], [first["id"]])
        self.assertEqual(self.alice.ask({"cmd": 1506}), {"cmd": 1506, "result": 0})
        self.assertEqual(self.heroes()["newOpenHeros"], [])

        self.set_building(MAIN_CAMP, 3)
        reply = self.heroes()
        second = reply["heros"][1]
        self.assertEqual((second["status"], reply["newOpenHeros"]), (1, [second["id"]]))
        self.assertEqual(reply["heros"][2]["status"], 0)

    def test_detail_follows_the_tables(self):
        hero = self.first_hero()
        d = self.alice.ask({"cmd": 1502, "hid": hero["id"]})
        self.assertEqual((d["result"], d["hid"], d["type"], d["level"], d["quality"], d["cd"]),
                         (0, hero["id"], 0, 1, 1, 0))
        # Three active slots (1100, 1200, 1300 + type), then the passive of the stat row.
        self.assertEqual([(s["type"], s["level"]) for s in d["skills"]], [(1100, 1), (1200, 0), (1300, 0), (300, 1)])
        stats = row("HeroDetailInfo.json", "heroId", "h_0_1_1")
        active = {r["SkillId"]: r["fighting"] for r in table("ActiveSkillDetail.json")}
        passive = row("PassiveSkillDetail.json", "SkillId", stats["heroPassKill"])
        common = "a_" + stats["heroCommonSkill"].split("_", 1)[1]
        self.assertEqual(d["ability"], passive["_nfighting"] + active["a_1100_1"] + stats["fighting"] + active[common])
        self.assertEqual((d["cdCost"], d["equips"]), (constant(173), []))

    def test_training_cool_down_on_the_server_clock(self):
        hero = self.first_hero()
        hid = hero["id"]
        crystal = self.resources()["crystal"]
        first = self.alice.ask({"cmd": 1503, "hid": hid})
        self.assertEqual(first, {"cmd": 1503, "result": 0, "hid": hid, "exp": 50, "level": 1, "cd": 10 * MINUTE,
                                 "crystal": crystal - 100})
        second = self.alice.ask({"cmd": 1503, "hid": hid})
        self.assertEqual((second["level"], second["exp"], second["cd"]), (2, 0, 20 * MINUTE))
        self.alice.ask({"cmd": 1503, "hid": hid})
        self.assert_refused(self.alice, {"cmd": 1503, "hid": hid}, -5)  # cool-down at its cap

        self.call("clock", advance=25 * MINUTE)
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hid})["cd"], 5 * MINUTE)
        runes = self.resources()["rune"]
        self.assertEqual(self.alice.ask({"cmd": 1504, "hid": hid}),
                         {"cmd": 1504, "result": 0, "hid": hid, "rune": runes - constant(173)})
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hid})["cd"], 0)
        self.call("clock", advance=HOUR)
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hid})["cd"], 0, "never below 0")

    def test_star_up_and_skills(self):
        hid = self.first_hero()["id"]
        self.edit("heroes", {"id": hid}, soul=10, level=2)
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=6000)
        gold = 6000
        reply = self.alice.ask({"cmd": 1505, "hid": hid})
        self.assertEqual((reply["result"], reply["gold"]), (0, gold - 5000))
        d = self.alice.ask({"cmd": 1502, "hid": hid})
        self.assertEqual((d["quality"], d["skills"][3]["level"]), (2, 2))
        self.assertEqual(self.heroes()["heros"][0]["soul"], 0)

        runes = self.resources()["rune"]
        bought = self.alice.ask({"cmd": 1512})
        self.assertEqual(bought, {"cmd": 1512, "result": 0, "rune": runes - constant(178), "skillPoint": constant(177)})
        price = row("ActiveSkillDetail.json", "SkillId", "a_1100_2")
        crystal = self.resources()["crystal"]
        self.assertEqual(self.alice.ask({"cmd": 1511, "id": hid, "index": 0}),
                         {"cmd": 1511, "result": 0, "id": hid, "index": 0, "level": 2})
        after = self.resources()
        self.assertEqual((after["skill_point"], after["crystal"]),
                         (constant(177) - price["skillpoint"], crystal - price["resource"]))
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hid})["skills"][0]["level"], 2)

    def test_refused_hero_claims_leave_the_world_unchanged(self):
        bob = self.player("bob")
        heroes = self.heroes()["heros"]
        hid, locked = heroes[0]["id"], heroes[1]["id"]
        bob_hero = self.heroes(bob)["heros"][0]["id"]
        cases = [
            ("hero not joined yet", {"cmd": 1503, "hid": locked}, -5, None),
            ("another player's hero", {"cmd": 1502, "hid": bob_hero}, -5, None),
            ("no hero id", {"cmd": 1503, "hid": "x"}, -5, None),
            ("crystal short", {"cmd": 1503, "hid": hid}, -8, lambda: self.call(
                "world_resource", uid=self.alice.uid, kind="crystal", amount=99)),
            ("no cool-down to clear", {"cmd": 1504, "hid": hid}, -5, None),
            ("soul stones short", {"cmd": 1505, "hid": hid}, -5, None),
            ("skill at its limit", {"cmd": 1511, "id": hid, "index": 0}, -5, None),
            ("skill still locked", {"cmd": 1511, "id": hid, "index": 1}, -5, None),
            ("the passive slot", {"cmd": 1511, "id": hid, "index": 3}, -5, None),
            ("skill points short", {"cmd": 1511, "id": hid, "index": 0}, -93, lambda: (self.edit(
                "heroes", {"id": hid}, level=2), self.call("world_resource", uid=self.alice.uid, kind="crystal", amount=999))),
            ("runes short for skill points", {"cmd": 1512}, -10, lambda: self.call(
                "world_resource", uid=self.alice.uid, kind="rune", amount=constant(178) - 1)),
        ]
        for name, message, code, prepare in cases:
            with self.subTest(name):
                if prepare:
                    prepare()
                self.assert_refused(self.alice, message, code)


class SoldierTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.set_building(HOUSES, 1)
        self.bid = self.set_building(BARRACKS, 2)

    def queue(self):
        reply = self.alice.ask({"cmd": 1027, "bid": self.bid})
        self.assertEqual((reply["result"], reply["bid"]), (0, self.bid))
        return [(m["type"], m["count"]) for m in reply["make"]], reply["remain"]

    def army(self):
        return {s["type"]: (s["level"], s["count"]) for s in self.alice.ask({"cmd": 1031})["soldiers"]}

    def produce(self, kind, count):
        reply = self.alice.ask({"cmd": 1028, "bid": self.bid, "type": kind, "count": count})
        self.assertEqual(reply["result"], 0, reply)
        return reply

    def test_a_queue_runs_down_on_the_server_clock(self):
        gold = self.resources()["gold"]
        self.produce(FOOT, 2)
        self.produce(HUNTER, 2)
        reply = self.produce(FOOT, 1)  # joins the Foot row, no second row
        self.assertEqual(reply["gold"], gold - 3 * soldier(FOOT, 1)["goldMake"] - 2 * soldier(HUNTER, 1)["goldMake"])
        foot, hunter = soldier(FOOT, 1)["timeMake"] * 1000, soldier(HUNTER, 1)["timeMake"] * 1000
        self.assertEqual(self.queue(), ([(FOOT, 3), (HUNTER, 2)], foot))
        self.assertEqual(self.army(), {})

        self.call("clock", advance=foot)
        self.assertEqual(self.queue(), ([(FOOT, 2), (HUNTER, 2)], foot))
        self.assertEqual(self.army(), {FOOT: (1, 1)})
        # Two more Foot and a part of the first Hunter in one jump.
        self.call("clock", advance=2 * foot + hunter // 2)
        self.assertEqual(self.queue(), ([(HUNTER, 2)], hunter - hunter // 2))
        self.assertEqual(self.army(), {FOOT: (1, 3)})
        self.call("clock", advance=DAY)
        self.assertEqual(self.queue(), ([], 0))
        self.assertEqual(self.army(), {FOOT: (1, 3), HUNTER: (1, 2)})
        self.assertEqual(self.alice.profile()["populace"], 3 * soldier(FOOT, 1)["taken"] + 2 * soldier(HUNTER, 1)["taken"])

    def test_cancel_gives_the_price_back_and_speed_up_finishes_all(self):
        gold = self.resources()["gold"]
        self.produce(FOOT, 3)
        self.produce(HUNTER, 1)
        foot = soldier(FOOT, 1)["timeMake"] * 1000
        self.call("clock", advance=foot // 2)
        reply = self.alice.ask({"cmd": 1029, "bid": self.bid, "type": HUNTER, "count": 1})
        self.assertEqual((reply["result"], reply["gold"]), (0, gold - 3 * soldier(FOOT, 1)["goldMake"]))
        self.assertEqual(self.queue(), ([(FOOT, 3)], foot - foot // 2), "the soldier in work goes on")
        self.alice.ask({"cmd": 1029, "bid": self.bid, "type": FOOT, "count": 1})
        self.assertEqual(self.queue(), ([(FOOT, 2)], foot - foot // 2))

        runes = self.resources()["rune"]
        reply = self.alice.ask({"cmd": 1030, "bid": self.bid})
        self.assertEqual(reply, {"cmd": 1030, "result": 0, "bid": self.bid,
                                 "rune": runes - 2 * soldier(FOOT, 1)["speedUpRuneMake"]})
        self.assertEqual(self.queue(), ([], 0))
        self.assertEqual(self.army(), {FOOT: (1, 2)})

    def test_cancelling_the_head_row_starts_the_next_from_the_beginning(self):
        self.produce(FOOT, 1)
        self.produce(HUNTER, 1)
        self.call("clock", advance=5000)
        self.alice.ask({"cmd": 1029, "bid": self.bid, "type": FOOT, "count": 1})
        self.assertEqual(self.queue(), ([(HUNTER, 1)], soldier(HUNTER, 1)["timeMake"] * 1000))

    def test_research_raises_the_level_on_the_server_clock(self):
        self.set_building(INSTITUTE, 2)
        listed = self.alice.ask({"cmd": 1022})["soldiers"]
        kinds = [k for k in range(12) if constant(95 + k) > 0]
        self.assertEqual([s["type"] for s in listed], kinds)
        # Barracks level 2 opens Foot and Hunter; the others are locked.
        self.assertEqual([s["status"] for s in listed], [0, 0] + [3] * (len(kinds) - 2))

        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=100000)
        gold = self.resources()["gold"]
        reply = self.alice.ask({"cmd": 1026, "type": FOOT})
        # The research from level 1 is the one towards level 2: that row's price and time.
        self.assertEqual((reply["result"], reply["gold"]), (0, gold - soldier(FOOT, 2)["goldResearch"]))
        time_ms = soldier(FOOT, 2)["timeResearch"] * 1000
        self.call("clock", advance=time_ms - 1)
        self.assertEqual(self.alice.ask({"cmd": 1022})["soldiers"][0], {"type": FOOT, "level": 1, "status": 1, "remain": 1})
        self.call("clock", advance=1)
        self.assertEqual(self.alice.ask({"cmd": 1022})["soldiers"][0], {"type": FOOT, "level": 2, "status": 0, "remain": 0})
        self.produce(FOOT, 1)
        self.call("clock", advance=soldier(FOOT, 2)["timeMake"] * 1000)
        self.assertEqual(self.army(), {FOOT: (2, 1)}, "trained at the new level, in its time")

        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=100000)
        self.alice.ask({"cmd": 1026, "type": FOOT})
        runes = self.resources()["rune"]
        self.call("clock", advance=60000)
        left = soldier(FOOT, 3)["timeResearch"] * 1000 - 60000
        self.assertEqual(self.alice.ask({"cmd": 1024, "type": FOOT}),
                         {"cmd": 1024, "result": 0, "type": FOOT, "rune": runes - runes_for_time(left)})
        self.assertEqual(self.alice.ask({"cmd": 1022})["soldiers"][0]["level"], 3)

        self.set_building(INSTITUTE, 3)
        price = soldier(HUNTER, 2)["goldResearch"]
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=price)
        self.alice.ask({"cmd": 1026, "type": HUNTER})
        reply = self.alice.ask({"cmd": 1025, "type": HUNTER})
        self.assertEqual((reply["result"], reply["gold"]), (0, price * constant(52) // 100),
                         "a cancel gives back the share the box announces")
        self.assertEqual(self.alice.ask({"cmd": 1022})["soldiers"][1]["status"], 0)

    def test_refused_soldier_claims_leave_the_world_unchanged(self):
        bob = self.player("bob")
        storage = self.alice.building(STORAGE)["id"]
        bob_barracks = self.set_building(BARRACKS, 1, who=bob)
        make = {"cmd": 1028, "bid": self.bid, "type": FOOT, "count": 1}
        cases = [
            ("another player's barracks", dict(make, bid=bob_barracks), -5, None),
            ("not a barracks", dict(make, bid=storage), -5, None),
            ("type not open at this level", dict(make, type=THIRD), -5, None),
            ("no count", dict(make, count=0), -5, None),
            ("queue full", dict(make, count=21), -5, lambda: self.call(
                "world_resource", uid=self.alice.uid, kind="gold", amount=10 ** 6)),
            ("no room in the population", dict(make, count=19), -24, lambda: (
                self.produce(FOOT, 2), self.set_building(BARRACKS, 3))),
            ("gold short", make, -7, lambda: self.call("world_resource", uid=self.alice.uid, kind="gold", amount=0)),
            ("cancel of a type not queued", {"cmd": 1029, "bid": self.bid, "type": HUNTER, "count": 1}, -5, None),
            ("cancel of more than queued", {"cmd": 1029, "bid": self.bid, "type": FOOT, "count": 3}, -5, None),
            ("speed-up runes short", {"cmd": 1030, "bid": self.bid}, -10, lambda: self.call(
                "world_resource", uid=self.alice.uid, kind="rune", amount=0)),
            ("research without an institute", {"cmd": 1026, "type": FOOT}, -5, None),
            ("research of a locked type", {"cmd": 1026, "type": 5}, -5, lambda: self.set_building(INSTITUTE, 1)),
            ("speed-up of no research", {"cmd": 1024, "type": FOOT}, -5, None),
            ("a second research", {"cmd": 1026, "type": HUNTER}, -5, lambda: (
                self.call("world_resource", uid=self.alice.uid, kind="gold", amount=5000),
                self.alice.ask({"cmd": 1026, "type": FOOT}))),
            ("cancel of another research", {"cmd": 1025, "type": HUNTER}, -5, None),
        ]
        for name, message, code, prepare in cases:
            with self.subTest(name):
                if prepare:
                    prepare()
                self.assert_refused(self.alice, message, code)
        self.assertEqual(self.queue()[0], [(FOOT, 2)])
        self.assert_refused(self.alice, {"cmd": 1030, "bid": bob_barracks}, -5)


class BossTest(PlayerTest):
    def bosses(self):
        reply = self.alice.ask({"cmd": 2050})
        self.assertEqual(reply["result"], 0)
        return reply

    def test_boss_times_come_from_the_server_clock(self):
        ids = sorted(r["id"] for r in table("BossDetail.json"))
        day = 100 * DAY
        self.call("clock", set=day + 11 * HOUR)
        reply = self.bosses()
        self.assertEqual(reply["curTime"], day + 11 * HOUR)
        first = reply["bossList"][0]
        self.assertEqual([b["id"] for b in reply["bossList"]], ids)
        self.assertEqual((first["start"], first["end"]), (day + 12 * HOUR, day + 13 * HOUR))
        self.assertEqual((reply["bossList"][1]["start"]), day + 20 * HOUR)
        self.assert_refused(self.alice, {"cmd": 2053, "bid": ids[0]}, -75)

        self.call("clock", advance=HOUR)
        self.assertEqual(self.alice.ask({"cmd": 2053, "bid": ids[0]}), {"cmd": 2053, "result": 0, "bid": ids[0]})
        trend = self.alice.ask({"cmd": 2056, "id": ids[0]})
        hp = row("BossDetail.json", "id", ids[0])["hp"]
        self.assertEqual(trend, {"cmd": 2056, "result": 0, "id": ids[0], "hp": hp, "hp_max": hp, "cd": 60})
        self.assert_refused(self.alice, {"cmd": 2053, "bid": ids[0]}, -5)
        self.call("clock", advance=30000)
        self.assertEqual(self.alice.ask({"cmd": 2056, "id": ids[0]})["cd"], 30)
        runes = self.resources()["rune"]
        self.assertEqual(self.alice.ask({"cmd": 2052, "bid": ids[0]})["rune"], runes - 1)
        hearten = self.alice.ask({"cmd": 2051, "bid": ids[0]})
        self.assertEqual((hearten["rune"], hearten["nextHearten"]), (runes - 1 - first["heartenCost"], 20))
        self.assertEqual(self.bosses()["bossList"][0]["hurtRate"], first["hurtAdd"])

        # An hour later this appearance is over: the list names tomorrow's.
        self.call("clock", advance=HOUR)
        again = self.bosses()["bossList"][0]
        self.assertEqual((again["start"], again["hurtRate"]), (day + DAY + 12 * HOUR, 0))
        self.assert_refused(self.alice, {"cmd": 2051, "bid": ids[0]}, -75)

    def test_ranking_and_awards(self):
        bob = self.player("bob")
        boss = sorted(r["id"] for r in table("BossDetail.json"))[0]
        self.call("clock", set=12 * HOUR + 1)
        for p in (self.alice, bob):
            self.assertEqual(p.ask({"cmd": 2053, "bid": boss})["result"], 0)
        self.edit("boss_players", {"uid": self.alice.uid}, hurt=100)
        self.edit("boss_players", {"uid": bob.uid}, hurt=300)
        ranking = self.alice.ask({"cmd": 2054, "bid": boss})["ranking"]
        self.assertEqual([(r["index"], r["pid"], r["hurt"]) for r in ranking], [(1, bob.uid, 300), (2, self.alice.uid, 100), (2, self.alice.uid, 100)])
        awards = self.alice.ask({"cmd": 2057, "id": boss})
        self.assertEqual(awards["rewards"], [{"type": a["type"], "typeId": a["typeId"]}
                                             for a in self.bosses()["bossList"][0]["rewards"]])
        self.assert_refused(self.alice, {"cmd": 2056, "id": 999}, -5)


class StoreTest(PlayerTest):
    def test_the_store_lists_six_goods(self):
        items = self.alice.ask({"cmd": 1106})["items"]
        self.assertEqual(len(items), 6)
        self.assertEqual(set(items[0]), {"itemid", "rune", "cost", "cost_d", "addition"})


if __name__ == "__main__":
    unittest.main()
