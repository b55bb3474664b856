"""The development server holds its limits: every reply fits the client's frame (a crowded
world's lists are cut, a reply that still does not fit is answered with an error), and the
control channel's records and a silent peer's write queue stay bounded."""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_devserver_world import WorldTest  # noqa: E402
import protocol  # noqa: E402
import transport  # noqa: E402
from client import wait_for  # noqa: E402

# The home scene's entry batch, in the order it is sent (the barracks' 1027 needs a barracks id).
HOME_ENTRY = [
    {"cmd": 1005, "mainLevel": 1}, {"cmd": 1005, "mainLevel": 2}, {"cmd": 1031, "pid": 0}, {"cmd": 1097},
    {"cmd": 1116}, {"cmd": 1045, "num": 0}, {"cmd": 1045, "num": 1}, {"cmd": 1045, "num": 2},
    {"cmd": 2011, "type": 0}, {"cmd": 2011, "type": 1}, {"cmd": 2013, "type": 0}, {"cmd": 1057},
    {"cmd": 1075, "id": 0}, {"cmd": 1070}, {"cmd": 2002, "id": 0}, {"cmd": 1022}, {"cmd": 2000},
    {"cmd": 2050}, {"cmd": 1103}, {"cmd": 1118}, {"cmd": 1099}, {"cmd": 1106}, {"cmd": 1109},
    {"cmd": 1110}, {"cmd": 1113}, {"cmd": 1501, "id": 0},
]


class CrowdedWorldTest(WorldTest):
    def crowd(self, count):
        """count more players with the longest nicknames (three bytes a character) and honour."""
        world = self.call("snapshot")["world"]
        template = dict(world["players"][0])
        for i in range(count):
            uid = 20000 + i
            world["accounts"].append({"uid": uid, "name": f"crowd{i}", "password_hash": "x", "created_at": 0})
            world["players"].append(dict(template, uid=uid, nick=f"{i:04d}" + "龍" * 12, honor=i, side=1))
        self.call("load", world=world)

    def test_a_world_of_300_players_answers_the_home_entry_and_the_ranking(self):
        alice = self.player("alice")
        self.crowd(300)
        for message in HOME_ENTRY:
            alice.game.send(message)
        replies = [alice.game.recv(timeout=10.0) for _ in HOME_ENTRY]
        self.assertEqual([r and r["cmd"] for r in replies], [m["cmd"] for m in HOME_ENTRY])
        ranking = next(r for r in replies if r["cmd"] == 1057)
        self.assertEqual(ranking["result"], 0)
        players = ranking["players"]
        self.assertGreater(len(players), 50, "the dialog shows the top fifty")
        self.assertLess(len(players), 301)
        self.assertEqual([p["ranking"] for p in players], list(range(1, len(players) + 1)))
        self.assertEqual(players[0]["honor"], 299)
        self.assertLessEqual(len(protocol.message_text(ranking)), protocol.MAX_BODY)
        self.assertNotIn("reply too long", self.server.log_text())


class RecordTest(WorldTest):
    def test_the_received_record_keeps_the_recent_messages(self):
        c = self.server.client("game")
        count = transport.RECORD_ENTRIES + 50
        c.send_raw(b"".join(protocol.encode_message({"cmd": 7, "n": i}, self.server.key) for i in range(count)))
        last = lambda: self.call("received")["messages"][-1]["message"].get("n")  # noqa: E731
        self.assertTrue(wait_for(lambda: last() == count - 1, timeout=20.0))
        messages = self.call("received")["messages"]
        self.assertEqual(len(messages), transport.RECORD_ENTRIES)
        self.assertEqual(messages[0]["message"]["n"], count - transport.RECORD_ENTRIES)
        self.assertLessEqual(len(self.call("sent")["frames"]), transport.RECORD_ENTRIES)
        c.close()

    def test_record_of_large_messages_is_held_to_its_size(self):
        record = transport.Record(entries=100, size=1000)
        for i in range(30):
            record.append({"n": i, "text": "x" * 100})
        self.assertEqual([e["n"] for e in record], list(range(20, 30)))
        record.append({"n": 30, "text": "y" * 5000})
        self.assertEqual([e["n"] for e in record], [30], "the newest stays even when it alone is larger")

    def test_a_peer_that_never_reads_is_closed_with_a_log_line(self):
        reader = self.server.client("game")
        silent = socket.create_connection(("127.0.0.1", self.server.game_port))
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        wait_for(lambda: len(self.call("status")["listeners"]["game"]["connections"]) == 2)
        conn = max(self.call("status")["listeners"]["game"]["connections"])
        line = {"cmd": 3002, "content": "x" * 16000}
        for _ in range(transport.MAX_UNSENT // (16000 * 64) + 8):
            if conn not in self.call("status")["listeners"]["game"]["connections"]:
                break
            self.call("push", conn=conn, message=line, repeat=64)
        self.assertNotIn(conn, self.call("status")["listeners"]["game"]["connections"])
        self.assertIn("peer not reading", self.server.log_text())
        reader.send({"cmd": 7})
        self.assertEqual(reader.recv(), {"cmd": 7, "result": 0}, "the others are served on")
        silent.close()
        reader.close()


if __name__ == "__main__":
    unittest.main()
