"""The control op black_hole: a port that accepts nothing, and back."""

import os
import socket
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "devserver"))

from client import DevServer  # noqa: E402


class BlackHoleTest(unittest.TestCase):
    def setUp(self):
        self.server = DevServer()
        self.server.start()
        self.addCleanup(self.server.stop)

    def connect(self, timeout):
        s = socket.socket()
        s.settimeout(timeout)
        try:
            s.connect(("127.0.0.1", self.server.game_port))
            return "connected"
        except socket.timeout:
            return "timed out"
        except OSError:
            return "refused"
        finally:
            s.close()

    def test_connects_wait_unanswered_until_it_listens_again(self):
        control = self.server.control
        control.call("black_hole", listener="game")
        game = control.call("status")["listeners"]["game"]
        self.assertFalse(game["accepting"])
        self.assertEqual(game["refuse_mode"], "black_hole")
        # Neither refused nor taken: the attempt runs into its own time limit.
        self.assertEqual(self.connect(0.5), "timed out")

        control.call("black_hole", listener="game", on=False)
        self.assertEqual(self.connect(5), "connected")
        self.assertTrue(control.call("status")["listeners"]["game"]["accepting"])


if __name__ == "__main__":
    unittest.main()
