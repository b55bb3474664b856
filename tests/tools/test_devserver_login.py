"""The development server's login road: accounts kept as salted hashes, the
server list and its status, the gateway naming the game listener, random
nicknames from the seeded source, and the refusals of nickname and camp."""

import unittest

from test_devserver_world import Player, WorldTest

WRONG_ACCOUNT, NAME_TAKEN, INVALID = -2, -4, -5


class AccountTest(WorldTest):
    def login(self, name, password, **extra):
        with self.server.client("login") as c:
            return Player.ask_on(c, {"cmd": 1, "channel": 0, "name": name, "pass": password, **extra})

    def test_first_login_creates_the_account_with_a_salted_hash(self):
        first = self.login("carol", "same-pass")
        second = self.login("dave", "same-pass")
        self.assertEqual((first["result"], first["name"], first["pass"]), (0, "carol", "same-pass"))
        self.assertNotEqual(first["uid"], second["uid"])
        rows = {r["name"]: r for r in self.call("world_rows", table="accounts")["rows"]}
        self.assertEqual(set(rows), {"carol", "dave"})
        hashes = [rows[n]["password_hash"] for n in ("carol", "dave")]
        self.assertNotEqual(hashes[0], hashes[1], "each account has a salt of its own")
        for h in hashes:
            self.assertNotIn("same-pass", h)
            self.assertEqual(len(h.split("$")), 4, h)

        self.assertEqual(self.login("carol", "other")["result"], WRONG_ACCOUNT)
        self.assertEqual(self.login("carol", "same-pass")["uid"], first["uid"])
        self.assertEqual(len(self.call("world_rows", table="accounts")["rows"]), 2, "a refusal creates nothing")

    def test_gateway_names_the_game_listener_for_known_accounts_only(self):
        uid = self.login("erin", "pw-erin")["uid"]
        with self.server.client("login") as c:
            gateway = Player.ask_on(c, {"cmd": 5, "name": "erin", "pass": "pw-erin", "uid": uid})
            self.assertEqual((gateway["result"], gateway["ip"]), (0, "127.0.0.1"))
            self.assertEqual(gateway["port"], self.server.game_port)
            unknown = Player.ask_on(c, {"cmd": 5, "name": "nobody", "pass": "x", "uid": 0})
            self.assertEqual(unknown["result"], WRONG_ACCOUNT)
        self.assertNotIn("nobody", [r["name"] for r in self.call("world_rows", table="accounts")["rows"]])
        with self.server.client("game") as g:
            self.assertEqual(Player.ask_on(g, {"cmd": 6, "name": "nobody", "pass": "x", "uid": 0})["result"],
                             WRONG_ACCOUNT)

    def set_meta(self, key, value):
        world = self.call("snapshot")["world"]
        world["meta"] = [r for r in world["meta"] if r["key"] != key] + [{"key": key, "value": value}]
        self.call("load", world=world)

    def test_server_list_status_and_notice_follow_the_world(self):
        def servers():
            with self.server.client("login") as c:
                return Player.ask_on(c, {"cmd": 4})["servers"]

        listed = servers()
        self.assertEqual(len(listed), 1)
        self.assertEqual((listed[0]["status"], listed[0]["port"]), (1, self.server.game_port))
        self.set_meta("server_status", "0")
        self.assertEqual(servers()[0]["status"], 0, "maintenance")
        self.set_meta("server_status", "busy")
        self.assertEqual(servers()[0]["status"], 1, "an unreadable status is open")

        with self.server.client("login") as c:
            self.assertEqual(Player.ask_on(c, {"cmd": 11})["notice"], "")
            self.set_meta("notice", "Maintenance at noon")
            self.assertEqual(Player.ask_on(c, {"cmd": 11})["notice"], "Maintenance at noon")


class TutorialStepTest(WorldTest):
    def test_a_new_player_starts_the_tutorial_and_its_step_only_moves_forward(self):
        alice = self.player("alice")
        self.assertEqual(alice.profile()["guideStep"], 0)
        self.assertEqual(alice.ask({"cmd": 1001, "side": 1, "nickyName": "Alice"})["result"], 0)
        self.assertEqual(alice.profile()["guideStep"], 1, "the camp leads to the scripted battle")
        self.assertEqual(alice.ask({"cmd": 1010, "guideStep": 2})["result"], 0)
        for refused in ({"guideStep": 1}, {"guideStep": 101}, {"guideStep": "3"}, {}):
            self.assertEqual(alice.ask({"cmd": 1010, **refused})["result"], INVALID, refused)
        self.assertEqual(alice.profile()["guideStep"], 2)
        # A camp chosen past step 0 leaves the step alone.
        bob = self.player("bob")
        self.call("world_player", name="bob", set={"guide_step": 5})
        self.assertEqual(bob.ask({"cmd": 1001, "side": 2, "nickyName": "Bob"})["result"], 0)
        self.assertEqual(bob.profile()["guideStep"], 5)


class NicknameTest(WorldTest):
    def test_random_nicknames_follow_the_seed_and_skip_taken_ones(self):
        alice = self.player("alice")
        self.call("seed", seed=11)
        drawn = [alice.ask({"cmd": 3})["name"] for _ in range(3)]
        self.assertTrue(all(drawn))
        self.call("seed", seed=11)
        self.assertEqual([alice.ask({"cmd": 3})["name"] for _ in range(3)], drawn)
        # Taken, the first draw is skipped.
        self.assertEqual(alice.ask({"cmd": 1002, "nickyName": drawn[0]})["result"], 0)
        self.call("seed", seed=11)
        self.assertNotEqual(alice.ask({"cmd": 3})["name"], drawn[0])

    def test_nickname_and_camp_refusals_leave_the_player_as_it_was(self):
        alice, bob = self.player("alice"), self.player("bob")
        self.assertEqual(alice.ask({"cmd": 1002, "nickyName": "Taken"})["result"], 0)
        for message, code in (
            ({"cmd": 1002, "nickyName": "Taken"}, NAME_TAKEN),
            ({"cmd": 1002, "nickyName": ""}, INVALID),
            ({"cmd": 1002, "nickyName": "   "}, INVALID),
            ({"cmd": 1002, "nickyName": "x" * 17}, INVALID),
            ({"cmd": 1002}, INVALID),
            ({"cmd": 1001, "side": 3, "nickyName": "Bob"}, INVALID),
            ({"cmd": 1001, "side": 0, "nickyName": "Bob"}, INVALID),
            ({"cmd": 1001, "side": 1, "nickyName": "Taken"}, NAME_TAKEN),
        ):
            with self.subTest(message=message):
                self.assertEqual(bob.ask(message)["result"], code)
                profile = bob.profile()
                self.assertEqual((profile["side"], profile["nickyName"]), (-1, ""))
        self.assertEqual(alice.ask({"cmd": 1002, "nickyName": "Taken"})["result"], 0, "one's own name again")
        self.assertEqual(bob.ask({"cmd": 1001, "side": 2, "nickyName": "Bob"})["result"], 0)
        self.assertEqual(bob.ask({"cmd": 1001, "side": 1, "nickyName": "Bob"})["result"], INVALID)
        self.assertEqual(bob.profile()["side"], 2)


if __name__ == "__main__":
    unittest.main()
