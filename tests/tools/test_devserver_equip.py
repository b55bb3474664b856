"""The development server's equipment: one page per line-up place, items opened
by the weapons factory, bought, put on, taken off and upgraded for the prices
of the sample table; the hero detail lists what its place's page wears; a
world file of the earlier schema still opens."""

import os
import sqlite3
import tempfile
import unittest

import test_devserver_player as player
from test_devserver_world import CONFIG, DevServer, Player, table

WEAPONS_FACTORY = 10
KINDS = ("weapon", "armour", "adorn")


def detail_row(index, level):
    return next(r for r in table("equip.json") if r["id"] == f"e_{index}_{level}")


class EquipTest(player.PlayerTest):
    def page(self, num, who=None):
        return (who or self.alice).ask({"cmd": 1045, "num": num})

    def item(self, num, kind, n=0, who=None):
        return self.page(num, who)[kind][n]

    def owned_weapon(self, num=0):
        """The first weapon of a page, bought with enough gold."""
        self.set_building(WEAPONS_FACTORY, 1)
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=100000)
        item = self.item(num, "weapon")
        self.assertEqual(self.alice.ask({"cmd": 1046, "id": item["id"]}), {"cmd": 1046, "result": 0, "id": item["id"]})
        return item

    def test_pages_follow_the_data_set_and_open_with_the_weapons_factory(self):
        templates = {}
        for r in table("equip.json"):
            _, index, level = r["id"].split("_")
            if level == "1":
                templates[int(index)] = r["type"]
        first = self.page(0)
        self.assertEqual(first["num"], 0)
        for kind, name in enumerate(KINDS):
            self.assertEqual([e["index"] for e in first[name]], sorted(i for i, k in templates.items() if k == kind))
            self.assertEqual([(e["status"], e["unlockType"], e["unlockReq"], e["level"]) for e in first[name]],
                             [(0, 0, 1 + 2 * n, 1) for n in range(len(first[name]))])
        ids = [{e["id"] for name in KINDS for e in self.page(n)[name]} for n in range(3)]
        self.assertTrue(ids[0].isdisjoint(ids[1]) and ids[1].isdisjoint(ids[2]), "each page has its own items")

        self.set_building(WEAPONS_FACTORY, 1)
        self.assertEqual([e["status"] for e in self.page(2)["weapon"]], [1, 0])
        self.set_building(WEAPONS_FACTORY, 3)
        self.assertEqual([e["status"] for e in self.page(2)["armour"]], [1, 1])

    def test_buy_put_on_swap_take_off_and_upgrade(self):
        gold = 100000
        first = self.owned_weapon()
        row = detail_row(first["index"], 1)
        self.assertEqual(self.resources()["gold"], gold - row["price"])
        self.assertEqual(self.item(0, "weapon")["status"], 2)
        self.assertEqual(self.item(1, "weapon")["status"], 1, "another page's item is its own")

        hero = self.alice.ask({"cmd": 1501, "id": 0})["heros"][0]["id"]
        self.assertEqual(self.alice.ask({"cmd": 1047, "num": 0, "id": first["id"]}),
                         {"cmd": 1047, "result": 0, "id": first["id"]})
        equips = self.alice.ask({"cmd": 1502, "hid": hero})["equips"]
        self.assertEqual(equips, [{"type": 0, "index": first["index"], "level": 1}])

        self.set_building(WEAPONS_FACTORY, 3)
        second = self.item(0, "weapon", 1)
        self.alice.ask({"cmd": 1046, "id": second["id"]})
        self.alice.ask({"cmd": 1047, "num": 0, "id": second["id"]})
        self.assertEqual([e["status"] for e in self.page(0)["weapon"]], [2, 3], "one worn per page and kind")

        gold = self.resources()["gold"]
        up = detail_row(second["index"], 1)
        self.assertEqual(self.alice.ask({"cmd": 1049, "id": second["id"]}), {"cmd": 1049, "result": 0, "id": second["id"]})
        self.assertEqual(self.resources()["gold"], gold - up["updatePrice"])
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hero})["equips"],
                         [{"type": 0, "index": second["index"], "level": 2}])

        self.assertEqual(self.alice.ask({"cmd": 1048, "id": second["id"]}), {"cmd": 1048, "result": 0, "id": second["id"]})
        self.assertEqual([e["status"] for e in self.page(0)["weapon"]], [2, 2])
        self.assertEqual(self.alice.ask({"cmd": 1502, "hid": hero})["equips"], [])

    def test_refusals_leave_the_world_as_it_was(self):
        bought = self.owned_weapon()
        locked = self.item(0, "weapon", 1)
        buyable = self.item(1, "weapon")
        bob = self.player("bob")
        bobs = self.item(0, "weapon", who=bob)
        cases = [
            ("buy a locked item", {"cmd": 1046, "id": locked["id"]}),
            ("buy an owned item", {"cmd": 1046, "id": bought["id"]}),
            ("buy another player's item", {"cmd": 1046, "id": bobs["id"]}),
            ("buy an id of nothing", {"cmd": 1046, "id": 999999}),
            ("put on an item not bought", {"cmd": 1047, "num": 1, "id": buyable["id"]}),
            ("put on on another page", {"cmd": 1047, "num": 1, "id": bought["id"]}),
            ("put on on no page", {"cmd": 1047, "num": 3, "id": bought["id"]}),
            ("take off an item not worn", {"cmd": 1048, "id": bought["id"]}),
            ("upgrade an item not bought", {"cmd": 1049, "id": buyable["id"]}),
            ("a list of no page", {"cmd": 1045, "num": 5}),
            ("an id that is no number", {"cmd": 1049, "id": "x"}),
        ]
        for why, message in cases:
            with self.subTest(why):
                self.assert_refused(self.alice, message, -5)

        self.edit("equipment", {"id": bought["id"]}, level=10)
        self.assert_refused(self.alice, {"cmd": 1049, "id": bought["id"]}, -5)  # the table's last level

    def test_a_short_price_is_refused_with_the_purchase_offer(self):
        self.set_building(WEAPONS_FACTORY, 1)
        item = self.item(0, "weapon")
        price = detail_row(item["index"], 1)["price"]
        self.call("world_resource", uid=self.alice.uid, kind="gold", amount=price - 150)
        self.assertEqual(self.alice.ask({"cmd": 1046, "id": item["id"]}), {"cmd": 1046, "result": -7})
        offer = self.alice.game.recv()
        self.assertEqual((offer["cmd"], offer["gold"], offer["rune"]), (1107, 150, 1))
        self.assertEqual(self.item(0, "weapon")["status"], 1)


class EarlierWorldFileTest(unittest.TestCase):
    def test_a_world_file_of_schema_2_opens(self):
        with tempfile.TemporaryDirectory(prefix="devserver-equip-") as tmp:
            path = os.path.join(tmp, "world.sqlite")
            with DevServer(CONFIG, extra_args=["--world", path]) as first:
                alice = Player(first, "alice", password="s3cret-pass")
                alice.close()
            db = sqlite3.connect(path)
            db.executescript("""
                DROP TABLE equipment;
                CREATE TABLE equipment (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL REFERENCES players(uid),
                    equip INTEGER NOT NULL, level INTEGER NOT NULL DEFAULT 1, hero_id INTEGER REFERENCES heroes(id));
                UPDATE meta SET value = '2' WHERE key = 'schema';
            """)
            db.commit()
            db.close()
            with DevServer(CONFIG, extra_args=["--world", path]) as second:
                again = Player(second, "alice", password="s3cret-pass")
                self.assertEqual(again.uid, alice.uid)
                reply = again.ask({"cmd": 1045, "num": 1})
                self.assertEqual((reply["result"], reply["num"], len(reply["weapon"])), (0, 1, 2))
                again.close()


if __name__ == "__main__":
    unittest.main()
