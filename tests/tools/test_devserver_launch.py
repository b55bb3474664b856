"""The development server's battle fronts: line-ups stored in the world (2002
answers them, 2003 and 2004 store them and refuse bad claims without change),
the raid rival (2007 from real rows) and the raid start (2008) with its
refusals, and the rival's line-up heroes readable by 1502 once a raid starts."""

import unittest

from test_devserver_player import MAIN_CAMP, PlayerTest


class LaunchTest(PlayerTest):
    def owned(self, who=None):
        return [h["id"] for h in self.heroes(who)["heros"] if h["status"] == 1]

    def heroes(self, who=None):
        return (who or self.alice).ask({"cmd": 1501, "id": 0})

    def give_soldiers(self, who, counts):
        """Sets the army: {type: count} at level 1."""
        self.alice.ask({"cmd": 1031})  # the soldier rows exist once read
        world = self.call("snapshot")["world"]
        world["soldiers"] = [r for r in world["soldiers"] if r["uid"] != who.uid]
        for kind, count in counts.items():
            world["soldiers"].append({"uid": who.uid, "type": kind, "level": 1, "count": count, "research_until": None})
        self.call("load", world=world)

    def lineup(self, rival=0, who=None):
        return (who or self.alice).ask({"cmd": 2002, "id": rival})

    def test_saved_heroes_and_soldiers_are_the_lineup(self):
        self.set_building(MAIN_CAMP, 5)
        first, second, third = self.owned()[:3]
        # Never saved: the first owned heroes.
        self.assertEqual([h["id"] for h in self.lineup()["heros"]], [first, second, third])
        self.assertEqual(self.alice.ask({"cmd": 2003, "setting": [0, third, 0]})["result"], 0)
        reply = self.lineup()
        self.assertEqual([h["id"] for h in reply["heros"]], [0, third, 0])
        self.assertEqual((reply["id"], reply["additions"], reply["icon"]), (0, [0.0, 0.0, 0.0], -1))

        self.give_soldiers(self.alice, {0: 5, 1: 3})
        self.assertEqual(self.alice.ask({"cmd": 2004, "setting": [1, 0]})["result"], 0)
        self.assertEqual(self.lineup()["soldiers"], [{"type": 1, "level": 1, "count": 3},
                                                     {"type": 0, "level": 1, "count": 5}])
        self.assertEqual(self.alice.ask({"cmd": 2004, "setting": []})["result"], 0)
        self.assertEqual(self.lineup()["soldiers"], [])

    def test_bad_lineups_are_refused_without_change(self):
        bob = self.player("bob")
        mine = self.owned()[0]
        self.give_soldiers(self.alice, {kind: 1 for kind in range(7)})
        self.alice.ask({"cmd": 2003, "setting": [mine, 0, 0]})
        cases = [
            ("two slots", {"cmd": 2003, "setting": [mine, 0]}),
            ("a hero twice", {"cmd": 2003, "setting": [mine, mine, 0]}),
            ("another player's hero", {"cmd": 2003, "setting": [self.owned(bob)[0], 0, 0]}),
            ("no list", {"cmd": 2003, "setting": 7}),
            ("seven soldier types", {"cmd": 2004, "setting": list(range(7))}),
            ("a type twice", {"cmd": 2004, "setting": [0, 0]}),
            ("a type the army lacks", {"cmd": 2004, "setting": [9]}),
        ]
        for name, message in cases:
            with self.subTest(name):
                self.assert_refused(self.alice, message, -5)

    def test_a_rival_is_found_and_raided_by_its_guard(self):
        self.assertEqual(self.alice.ask({"cmd": 2008, "id": 999})["online"], 0)
        bob = self.player("bob")
        self.call("world_player", uid=bob.uid, set={"nick": "Bob", "honor": 12, "ranking": 4})
        rival = self.alice.ask({"cmd": 2007, "type": 0})
        self.assertEqual((rival["id"], rival["nickName"], rival["honor"], rival["ranking"], rival["guildName"]),
                         (bob.uid, "Bob", 12, 4, ""))
        self.assertGreater(rival["fighting"], 0)
        theirs = self.lineup(bob.uid)
        self.assertEqual([h["id"] for h in theirs["heros"]], self.owned(bob)[:1])
        self.assertEqual(theirs["id"], bob.uid)
        self.assertEqual(self.lineup(999)["result"], -5)
        support = self.alice.ask({"cmd": 1098, "id": bob.uid})
        self.assertEqual((support["id"], support["soldiers"], support["icon"]), (bob.uid, [], -1))

        hero = self.owned(bob)[0]
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hero})["result"], -5, "no raid started yet")
        for status in (1, 2, 3):
            with self.subTest(status=status):
                world = self.call("snapshot")["world"]
                world["raid_guards"] = [{"uid": bob.uid, "status": status}]
                self.call("load", world=world)
                reply = self.alice.ask({"cmd": 2008, "id": bob.uid})
                self.assertEqual((reply["online"], reply["status"]), (1, status))
                self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hero})["result"], -5)
        world = self.call("snapshot")["world"]
        world["raid_guards"] = []
        self.call("load", world=world)
        reply = self.alice.ask({"cmd": 2008, "id": bob.uid})
        self.assertEqual((reply["online"], reply["status"]), (1, 0))
        detail = self.alice.ask({"cmd": 1502, "hid": hero})
        self.assertEqual((detail["result"], detail["hid"]), (0, hero))


if __name__ == "__main__":
    unittest.main()
