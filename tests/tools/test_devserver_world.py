"""The development server's world: accounts, the home base, the server clock,
refused claims, persistence in a world file and the game data it reads."""

import json
import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "devserver"))

from client import DevServer  # noqa: E402

CONFIG = os.path.join(ROOT, "tools", "devserver", "dev-host.json")
TABLES = os.path.join(ROOT, "Resources", "1024_768", "tables")

MAIN_CAMP, HOUSES, STORAGE = 0, 1, 2


def table(name):
    with open(os.path.join(TABLES, name), encoding="utf-8") as f:
        return json.load(f)


def constant(cid):
    return next(r["Numerical"] for r in table("constant.json") if r["ID"] == cid)


class Player:
    """One account logged in the way the client does: 1 on the login listener, then 6 on the game listener."""

    def __init__(self, server, name, password="pw-" + "x" * 6):
        self.server = server
        with server.client("login") as login:
            self.uid = self.ask_on(login, {"cmd": 1, "channel": 0, "name": name, "pass": password})["uid"]
        self.game = server.client("game")
        self.login = self.ask({"cmd": 6, "name": name, "pass": password, "uid": self.uid, "device": 0, "language": 0})

    @staticmethod
    def ask_on(client, message):
        client.send(message)
        reply = client.recv_until(lambda m: m.get("cmd") == message["cmd"])
        assert reply is not None, f"no reply to {message['cmd']}"
        return reply

    def ask(self, message):
        return self.ask_on(self.game, message)

    def profile(self):
        return self.ask({"cmd": 1000})

    def buildings(self):
        return self.ask({"cmd": 1003})["buildings"]

    def building(self, kind, idx=0):
        return [b for b in self.buildings() if b["type"] == kind][idx]

    def upgrade(self, building_id):
        return self.ask({"cmd": 1006, "id": building_id})

    def close(self):
        self.game.close()


class WorldTest(unittest.TestCase):
    extra_args = ()

    def setUp(self):
        self.server = DevServer(CONFIG, extra_args=list(self.extra_args)).start()
        self.players = []
        self.call("clock", freeze=True)

    def tearDown(self):
        for p in self.players:
            p.close()
        self.server.stop()
        self.server.tmp.cleanup()

    def call(self, op, **args):
        return self.server.control.call(op, **args)

    def player(self, name, **kw):
        p = Player(self.server, name, **kw)
        self.players.append(p)
        return p


class LoginTest(WorldTest):
    def test_first_login_creates_the_account_with_the_data_sets_start(self):
        alice = self.player("alice")
        self.assertEqual(alice.login, {"cmd": 6, "result": 0, "status": False})
        profile = alice.profile()
        self.assertEqual(profile["result"], 0)
        self.assertEqual((profile["gold"], profile["crystal"], profile["magicCrystal"], profile["rune"]),
                         tuple(constant(i) for i in (202, 203, 204, 205)))
        self.assertEqual((profile["side"], profile["nickyName"], profile["freeWorker"]), (-1, "", profile["worker"]))
        places = {row["Type"]: len(row["Pos0"]) for row in table("HomeBuildProperty.json")}
        buildings = alice.buildings()
        self.assertEqual({k: sum(1 for b in buildings if b["type"] == k) for k in places}, places)
        self.assertEqual(alice.building(MAIN_CAMP)["level"], 1)
        self.assertEqual(alice.ask({"cmd": 1097}), {"cmd": 1097, "result": 0, "parid": 0})

    def test_known_account_needs_its_password(self):
        first = self.player("bob", password="right-one")
        with self.server.client("login") as c:
            self.assertEqual(Player.ask_on(c, {"cmd": 1, "channel": 0, "name": "bob", "pass": "wrong"})["result"], -2)
            again = Player.ask_on(c, {"cmd": 1, "channel": 0, "name": "bob", "pass": "right-one"})
        self.assertEqual((again["result"], again["uid"]), (0, first.uid))
        with self.server.client("game") as c:
            self.assertEqual(Player.ask_on(c, {"cmd": 6, "name": "bob", "pass": "wrong", "uid": first.uid})["result"], -2)
            self.assertEqual(Player.ask_on(c, {"cmd": 1000})["result"], -1, "no player on this connection")
        hashes = [r["password_hash"] for r in self.call("world_rows", table="accounts")["rows"]]
        self.assertTrue(hashes and all("right-one" not in h for h in hashes))

    def test_camp_and_nickname(self):
        alice, bob = self.player("alice"), self.player("bob")
        self.call("seed", seed=7)
        name = alice.ask({"cmd": 3})["name"]
        self.call("seed", seed=7)
        self.assertEqual(bob.ask({"cmd": 3})["name"], name, "the seeded source draws the same name again")
        self.assertEqual(alice.ask({"cmd": 1001, "side": 2, "nickyName": name})["result"], 0)
        self.assertEqual(bob.ask({"cmd": 1001, "side": 1, "nickyName": name})["result"], -4)
        self.assertEqual(alice.ask({"cmd": 1001, "side": 1, "nickyName": "other"})["result"], -5)
        profile = alice.profile()
        self.assertEqual((profile["side"], profile["nickyName"]), (2, name))
        self.assertEqual(bob.profile()["side"], -1)


class BuildingTest(WorldTest):
    def test_the_clock_jump_finishes_a_building(self):
        alice = self.player("alice")
        storage = alice.building(STORAGE)
        self.assertEqual((storage["level"], storage["status"]), (0, 4))
        reply = alice.upgrade(storage["id"])
        self.assertEqual(reply["result"], 0)
        self.assertEqual(reply["costTime"], storage["costTime"])
        self.assertEqual(reply["gold"], constant(202) - storage["gold"])
        self.assertEqual(alice.profile()["freeWorker"], alice.profile()["worker"] - 1)

        self.call("clock", advance=reply["costTime"] - 1)
        running = alice.building(STORAGE)
        self.assertEqual((running["level"], running["status"], running["remain"]), (0, 1, 1))
        self.call("clock", advance=1)
        done = alice.building(STORAGE)
        self.assertEqual((done["level"], done["status"], done["remain"]), (1, 0, 0))
        profile = alice.profile()
        self.assertEqual(profile["freeWorker"], profile["worker"])
        self.assertGreater(profile["max_gold"], 0)

    def test_speed_up_finishes_now_for_the_runes_the_clients_box_shows(self):
        alice = self.player("alice")
        storage = alice.building(STORAGE)
        alice.upgrade(storage["id"])
        self.call("world_resource", uid=alice.uid, kind="rune", amount=10000)
        minute, hour = 60000, 3600000
        # The client's price: 30 an hour in the first hour, 10 an hour to a day, 5 beyond, rounded up.
        cases = [(1, 1), (minute + 1, 1), (45 * minute, 23), (hour, 30), (2 * hour, 40), (25 * hour, 265)]
        for level, (remain, price) in enumerate(cases, start=1):
            with self.subTest(remain=remain):
                self.call("world_building", uid=alice.uid, id=storage["id"], remain_ms=remain)
                runes = alice.profile()["rune"]
                reply = alice.ask({"cmd": 1007, "id": storage["id"]})
                self.assertEqual(reply, {"cmd": 1007, "result": 0, "id": storage["id"], "rune": runes - price})
                self.assertEqual(alice.building(STORAGE)["level"], level)

    def test_building_detail_names_the_next_step(self):
        alice = self.player("alice")
        storage = alice.building(STORAGE)
        detail = alice.ask({"cmd": 1004, "id": storage["id"]})
        self.assertEqual((detail["result"], detail["id"]), (0, storage["id"]))
        self.assertEqual((detail["next_gold"], detail["costTime"]), (storage["gold"], storage["costTime"]))
        self.assertEqual(len(detail["capacity"]), 3)

    def test_a_refused_claim_leaves_the_world_unchanged(self):
        alice, bob = self.player("alice"), self.player("bob")
        storage = alice.building(STORAGE)
        house = alice.building(HOUSES)
        second = [b for b in alice.buildings() if b["openLevel"] > 1][0]

        def no_gold():
            self.call("world_resource", uid=alice.uid, kind="gold", amount=storage["gold"] - 1)

        def no_worker():
            self.call("world_player", uid=alice.uid, set={"workers": 0})

        def no_runes():
            alice.upgrade(storage["id"])
            self.call("world_resource", uid=alice.uid, kind="rune", amount=0)

        def house_built():
            self.call("world_building", uid=alice.uid, id=house["id"], set={"level": 1})

        cases = [
            ("gold short", no_gold, 1006, storage["id"], -7),
            ("no free worker", no_worker, 1006, storage["id"], -89),
            ("runes short for the speed-up", no_runes, 1007, storage["id"], -10),
            ("level above the main camp", house_built, 1006, house["id"], -6),
            ("not open yet", None, 1006, second["id"], -6),
            ("another player's building", None, 1006, bob.building(STORAGE)["id"], -5),
            ("no building id", None, 1006, "x", -5),
            ("not being built", None, 1007, storage["id"], -5),
        ]
        for name, prepare, cmd, bid, code in cases:
            with self.subTest(name):
                # The same two accounts again: the same uids and building ids.
                self.call("world_reset")
                alice = self.player("alice")
                bob = self.player("bob")
                if prepare:
                    prepare()
                before = self.call("snapshot")["world"]
                reply = alice.ask({"cmd": cmd, "id": bid})
                self.assertEqual(reply, {"cmd": cmd, "result": code})
                self.assertEqual(self.call("snapshot")["world"], before)

    def test_a_missing_resource_is_offered_for_runes(self):
        alice = self.player("alice")
        storage = alice.building(STORAGE)
        self.call("world_resource", uid=alice.uid, kind="gold", amount=storage["gold"] - 150)
        self.assertEqual(alice.upgrade(storage["id"])["result"], -7)
        offer = alice.game.recv()
        # 150 gold is below the first band: 100 runes per 10,000.
        self.assertEqual(offer, {"cmd": 1107, "gold": 150, "crystal": 0, "magicCrystal": 0, "skillPoint": 0, "rune": 1})

    def test_two_accounts_do_not_see_each_others_state(self):
        alice, bob = self.player("alice"), self.player("bob")
        self.assertNotEqual(alice.uid, bob.uid)
        self.assertTrue({b["id"] for b in alice.buildings()}.isdisjoint(b["id"] for b in bob.buildings()))
        alice_storage = alice.building(STORAGE)
        self.assertEqual(alice.upgrade(alice_storage["id"])["result"], 0)
        self.call("world_resource", uid=bob.uid, kind="rune", amount=999)

        self.assertEqual(alice.building(STORAGE)["status"], 1)
        self.assertEqual([b for b in bob.buildings() if b["status"] == 1], [])
        self.assertEqual(bob.profile()["gold"], constant(202))
        self.assertEqual(alice.profile()["rune"], constant(205))
        self.assertEqual(bob.ask({"cmd": 1004, "id": alice_storage["id"]})["result"], -5)
        self.assertEqual(bob.ask({"cmd": 1007, "id": alice_storage["id"]})["result"], -5)
        self.assertEqual(alice.building(STORAGE)["status"], 1)


class ControlTest(WorldTest):
    def test_snapshot_and_load(self):
        alice = self.player("alice")
        saved = self.call("snapshot")["world"]
        alice.upgrade(alice.building(STORAGE)["id"])
        self.call("world_resource", uid=alice.uid, kind="gold", add=5)
        self.assertNotEqual(self.call("snapshot")["world"], saved)
        self.call("load", world=saved)
        self.assertEqual(self.call("snapshot")["world"], saved)
        self.assertEqual(alice.profile()["gold"], constant(202))

    def test_world_ops_read_and_change_rows(self):
        alice = self.player("alice")
        storage = alice.building(STORAGE)
        row = self.call("world_building", name="alice", id=storage["id"], remain_ms=5000)["building"]
        self.assertEqual(row["finish_at"] - row["started_at"], 5000)
        self.assertEqual(alice.building(STORAGE)["remain"], 5000)
        self.assertEqual(self.call("world_player", conn=self.call("status")["listeners"]["game"]["connections"][0])["uid"],
                         alice.uid)
        self.assertEqual(self.call("clock", set=1000)["now"], 1000)
        bad = [
            dict(op="world_rows", table="accounts; DROP TABLE accounts"),
            dict(op="world_player", uid=alice.uid, set={"gold = 1 --": 1}),
            dict(op="world_player", uid=alice.uid, set={"nick": {"x": 1}}),
            dict(op="world_player", name="nobody"),
            dict(op="world_resource", uid=alice.uid, kind="diamonds", amount=1),
            dict(op="load", world={"players": "x"}),
            dict(op="load", world={"buildings": [{"id": 1, "uid": 999}]}),
        ]
        before = self.call("snapshot")["world"]
        for req in bad:
            with self.subTest(req):
                self.assertFalse(self.server.control.call(check=False, **req)["ok"])
        self.assertEqual(self.call("snapshot")["world"], before)


class WorldFileTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="devserver-world-")
        self.path = os.path.join(self.tmp.name, "world.sqlite")

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_second_server_reads_back_what_the_first_wrote(self):
        with DevServer(CONFIG, extra_args=["--world", self.path]) as first:
            first.control.call("clock", freeze=True)
            alice = Player(first, "alice", password="s3cret-pass")
            storage = alice.building(STORAGE)
            started = alice.upgrade(storage["id"])
            self.assertEqual(started["result"], 0)
            alice.close()
            # No clean shutdown: what the reply said was committed before it was written.
            first.proc.kill()
            first.proc.wait(10)
        with open(self.path, "rb") as f:
            self.assertNotIn(b"s3cret-pass", f.read())

        with DevServer(CONFIG, extra_args=["--world", self.path]) as second:
            self.assertTrue(second.control.call("clock")["frozen"], "the clock goes on from where it stood")
            again = Player(second, "alice", password="s3cret-pass")
            self.assertEqual(again.uid, alice.uid)
            running = again.building(STORAGE)
            self.assertEqual((running["id"], running["status"], running["remain"]), (storage["id"], 1, started["costTime"]))
            self.assertEqual(again.profile()["gold"], started["gold"])
            again.close()
            with second.client("login") as c:
                self.assertEqual(Player.ask_on(c, {"cmd": 1, "name": "alice", "pass": "other"})["result"], -2)

    def test_game_rules_come_from_the_data_folder(self):
        data = os.path.join(self.tmp.name, "tables")
        shutil.copytree(TABLES, data)
        constants = table("constant.json")
        for row in constants:
            if row["ID"] == 202:
                row["Numerical"] = 1234
        with open(os.path.join(data, "constant.json"), "w", encoding="utf-8") as f:
            json.dump(constants, f)
        os.remove(os.path.join(data, "HomeBuildProperty.json"))
        with DevServer(CONFIG, extra_args=["--data", data]) as server:
            p = Player(server, "carol")
            self.assertEqual(p.profile()["gold"], 1234)
            self.assertEqual(p.buildings(), [], "a missing table gives no buildings, not a crash")
            p.close()
            self.assertIn("HomeBuildProperty.json not read", server.log_text())


if __name__ == "__main__":
    unittest.main()
