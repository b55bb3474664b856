"""The development server against a small independent client over loopback."""

import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "devserver"))

import client  # noqa: E402
import protocol  # noqa: E402
from client import DevServer, wait_for  # noqa: E402

CONFIG = os.path.join(ROOT, "tools", "devserver", "dev-host.json")
with open(CONFIG, encoding="utf-8") as f:
    KEY = json.load(f)["scrambleKey"].encode("ascii")


def xor_by_hand(data):
    return bytes(b ^ KEY[i % 31] for i, b in enumerate(data))


def frame_by_hand(text):
    n = len(text)
    return bytes([(n + 2) >> 8, (n + 2) & 255, n >> 8, n & 255]) + xor_by_hand(text)


def read_frame_by_hand(game):
    """Reads one frame with nothing but the header rule; returns (outer, inner, text)."""
    header = game.recv_exact(4)
    if len(header) < 4:
        return None
    outer = (header[0] << 8) | header[1]
    inner = (header[2] << 8) | header[3]
    body = game.recv_exact(outer - 2)
    return outer, inner, xor_by_hand(body)


class FrameReaderTest(unittest.TestCase):
    def test_scramble_restarts_every_frame_and_wraps_at_31(self):
        body = bytes(40)
        two = protocol.encode_frame(body, KEY) * 2
        self.assertEqual(two[4:44], KEY + KEY[:9])
        self.assertEqual(two[48:88], KEY + KEY[:9])
        self.assertEqual(protocol.scramble(protocol.scramble(b"round trip", KEY), KEY), b"round trip")

    def test_stream_cut_anywhere_gives_the_same_frames(self):
        stream = frame_by_hand(b'{"cmd":7}\n') + frame_by_hand('{"cmd":3002,"t":"中文"}\n'.encode())
        for size in (1, 2, 3, 5, len(stream)):
            reader = protocol.FrameReader(KEY)
            frames = []
            for i in range(0, len(stream), size):
                frames += reader.feed(stream[i : i + size])
            self.assertEqual([(f.error, f.cmd) for f in frames], [(None, 7), (None, 3002)], size)
            self.assertEqual(frames[1].message["t"], "中文")

    def test_frames_it_cannot_use(self):
        def segments(*parts):
            body = b"".join(bytes([len(p) >> 8, len(p) & 255]) + xor_by_hand(p) for p in parts)
            return bytes([len(body) >> 8, len(body) & 255]) + body

        cases = [
            ("outer 16,384 read", frame_by_hand(protocol.padded_text({"cmd": 5}, 16382)), None),
            ("outer 16,385 thrown away", frame_by_hand(protocol.padded_text({"cmd": 5}, 16383)), "oversize"),
            ("last of two segments", segments(b'{"cmd":1}\n', b'{"cmd":2}\n'), None),
            ("segment past the body", b"\x00\x05\x00\x09abc", "bad segment"),
            ("empty body", b"\x00\x00", "bad segment"),
            ("not UTF-8", frame_by_hand(b'{"cmd":7,"t":"\xff"}'), "bad utf-8"),
            ("cut JSON", frame_by_hand(b'{"cmd":7,'), "bad json"),
            ("top-level array", frame_by_hand(b"[7]"), "bad json"),
            ("deep nesting", frame_by_hand(b"[" * 10000), "bad json"),
            ("no cmd", frame_by_hand(b'{"result":0}'), "no cmd"),
            ("cmd as text", frame_by_hand(b'{"cmd":"7"}'), "no cmd"),
            ("cmd as bool", frame_by_hand(b'{"cmd":true}'), "no cmd"),
        ]
        ping = frame_by_hand(b'{"cmd":7}\n')
        for name, data, error in cases:
            with self.subTest(name):
                frames = protocol.FrameReader(KEY).feed(data + ping)
                self.assertEqual([f.error for f in frames], [error, None])
                self.assertEqual(frames[1].cmd, 7)
        frames = protocol.FrameReader(KEY).feed(segments(b'{"cmd":1}\n', b'{"cmd":2}\n'))
        self.assertEqual(frames[0].cmd, 2)

    def test_redact_replaces_password_like_values_at_any_depth(self):
        message = {"cmd": 9, "pass": "a", "Password": "b", "USER_PWD": "c", "name": "n",
                   "list": [{"newPass": "d"}], "nested": {"pwd": {"x": 1}}}
        self.assertEqual(protocol.redact(message), {"cmd": 9, "pass": "***", "Password": "***", "USER_PWD": "***",
                                                    "name": "n", "list": [{"newPass": "***"}],
                                                    "nested": {"pwd": "***"}})


class ServerTest(unittest.TestCase):
    """One server for the class; each test starts from reset and closes its clients."""

    extra_args = ()

    @classmethod
    def setUpClass(cls):
        cls.server = DevServer(CONFIG, extra_args=cls.extra_args).start()
        cls.control = cls.server.control

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.server.tmp.cleanup()

    def setUp(self):
        self.call("reset")
        for name in ("login", "game"):
            self.call("drop", listener=name)
        self.call("received", clear=True)
        self.call("sent", clear=True)
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.close()

    def call(self, op, **args):
        return self.control.call(op, **args)

    def connect(self, listener="game"):
        def open_ids():
            return set(self.call("status")["listeners"][listener]["connections"])

        before = open_ids()
        c = self.server.client(listener)
        self.clients.append(c)
        # A push reaches only connections the server has accepted already.
        self.assertTrue(wait_for(lambda: open_ids() - before))
        return c


class ReplyTest(ServerTest):
    def test_ping_reply_is_framed_and_scrambled_on_both_listeners(self):
        for listener in ("login", "game"):
            c = self.connect(listener)
            c.send_raw(frame_by_hand(b'{"cmd":7}\n'))
            outer, inner, text = read_frame_by_hand(c)
            self.assertEqual(text, b'{"cmd":7,"result":0}\n')
            self.assertEqual((outer, inner), (len(text) + 2, len(text)))

    def test_reconnect_is_answered_with_success(self):
        c = self.connect()
        c.send({"cmd": 9, "name": "a", "pass": "p", "uid": 12, "device": 0, "language": 0})
        self.assertEqual(c.recv(), {"cmd": 9, "result": 0})

    def test_bookkeeping_per_listener_cmd_and_connection(self):
        game, login = self.connect(), self.connect("login")
        for cmd in (7, 1075, 7, 6, 9):
            game.send({"cmd": cmd})
        login.send({"cmd": 7})
        game.send_text('{"cmd":1075,"text":"中文"}\n'.encode())
        self.assertTrue(wait_for(lambda: len(self.call("received")["messages"]) == 7))

        everything = self.call("received")
        self.assertEqual(everything["counts"], {"7": 3, "1075": 2, "6": 1, "9": 1})
        self.assertEqual([m["cmd"] for m in everything["messages"] if m["listener"] == "game"], [7, 1075, 7, 6, 9, 1075])
        self.assertEqual(self.call("received", listener="login")["counts"], {"7": 1})
        notices = self.call("received", listener="game", cmd=1075)["messages"]
        self.assertEqual(notices[1]["text"], '{"cmd":1075,"text":"中文"}\n')
        self.assertEqual(notices[1]["message"]["text"], "中文")
        game_conn = notices[0]["conn"]
        self.assertEqual(len(self.call("received", conn=game_conn)["messages"]), 6)

        self.call("received", clear=True)
        self.assertEqual(self.call("received")["messages"], [])

    def test_client_frames_split_or_coalesced_are_read(self):
        c = self.connect()
        ping = frame_by_hand(b'{"cmd":7}\n')
        for byte in ping:
            c.send_raw(bytes([byte]))
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})
        c.send_raw(ping + frame_by_hand(b'{"cmd":9}\n'))
        self.assertEqual([c.recv()["cmd"], c.recv()["cmd"]], [7, 9])

    def test_bad_client_frames_are_logged_and_skipped_without_closing(self):
        c = self.connect()
        bad = [
            (frame_by_hand(protocol.padded_text({"cmd": 1}, 16383)), "oversize", 16385),
            (b"\x00\x05\x00\x09abc", "bad segment", 5),
            (frame_by_hand(b"\xff\xfe"), "bad utf-8", 4),
            (frame_by_hand(b'{"cmd":'), "bad json", 9),
            (frame_by_hand(b'{"result":0}\n'), "no cmd", 15),
        ]
        for data, _, _ in bad:
            c.send_raw(data)
            c.send({"cmd": 7})
            self.assertEqual(c.recv(), {"cmd": 7, "result": 0})
        rejected = self.call("status")["rejected"]
        self.assertEqual([(r["reason"], r["outer"]) for r in rejected], [(r, o) for _, r, o in bad])
        self.assertEqual(self.call("received")["counts"], {"7": 5})
        log = self.server.log_text()
        self.assertIn("frame rejected (oversize, outer length 16385)", log)

    def test_a_client_sending_garbage_and_vanishing_does_not_disturb_others(self):
        good, bad = self.connect(), self.connect()
        bad.send_raw(os.urandom(3000) + b"\x7f\xff\x00")
        bad.close()
        good.send({"cmd": 7})
        self.assertEqual(good.recv(), {"cmd": 7, "result": 0})

    def test_a_longer_reply_than_the_client_buffer_is_answered_with_an_error(self):
        c = self.connect()
        self.call("reply_mode", cmd=1003, mode="message", message={"cmd": 1003, "pad": "x" * protocol.MAX_BODY}, times=1)
        c.send({"cmd": 1003})
        c.send({"cmd": 7})
        self.assertEqual(c.recv(), {"cmd": 1003, "result": -1})
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})
        self.assertIn("reply too long", self.server.log_text())
        # A push that does not fit is still left unsent: nobody waits for it.
        self.call("push", message={"cmd": 3002, "pad": "x" * protocol.MAX_BODY})
        c.send({"cmd": 7})
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})


class ReplyModeTest(ServerTest):
    def test_reply_modes(self):
        c = self.connect()
        cases = [
            (dict(mode="result", result=-12, extra={"id": 5, "cmd": 1}), 1003, {"cmd": 1003, "result": -12, "id": 5}),
            (dict(mode="result", result=0), 2003, {"cmd": 2003, "result": 0}),
            (dict(mode="message", message={"result": -5, "x": [1]}), 7, {"result": -5, "x": [1]}),
            (dict(mode="normal"), 7, {"cmd": 7, "result": 0}),
        ]
        for args, cmd, reply in cases:
            with self.subTest(args):
                self.call("reply_mode", cmd=cmd, **args)
                c.send({"cmd": cmd})
                self.assertEqual(c.recv(), reply)

    def test_silent_for_a_number_of_requests_then_normal(self):
        c = self.connect()
        self.call("reply_mode", cmd=7, mode="silent", times=2)
        for n in range(3):
            c.send({"cmd": 7, "n": n})
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})
        self.assertTrue(wait_for(lambda: self.call("received")["counts"].get("7") == 3))
        self.assertEqual([f["cmd"] for f in self.call("sent")["frames"]], [7])

    def test_mode_for_one_listener_overrides_both(self):
        game, login = self.connect(), self.connect("login")
        self.call("reply_mode", cmd=7, mode="result", result=-3)
        self.call("reply_mode", cmd=7, mode="normal", listener="login")
        game.send({"cmd": 7})
        login.send({"cmd": 7})
        self.assertEqual(game.recv()["result"], -3)
        self.assertEqual(login.recv()["result"], 0)

    def test_held_replies_go_out_on_release_in_order(self):
        c = self.connect()
        self.call("reply_mode", cmd=7, mode="hold")
        c.send({"cmd": 7, "n": 1})
        c.send({"cmd": 7, "n": 2})
        self.assertTrue(wait_for(lambda: self.call("status")["held"].get("7") == 2))
        self.call("reply_mode", cmd=7, mode="result", result=-9)
        c.send({"cmd": 7})
        self.assertEqual(c.recv()["result"], -9)
        self.assertEqual(self.call("release", cmd=7, count=1)["released"], 1)
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})
        self.assertEqual(self.call("release")["released"], 1)
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})

    def test_unknown_cmd_rule(self):
        c = self.connect()
        c.send({"cmd": 4321})
        self.assertEqual(c.recv(), {"cmd": 4321, "result": -1})
        self.call("unknown_reply", result=-77)
        c.send({"cmd": 4321})
        self.assertEqual(c.recv(), {"cmd": 4321, "result": -77})
        self.call("unknown_reply", silent=True)
        c.send({"cmd": 4321})
        c.send({"cmd": 7})
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})

    def test_control_errors_do_not_stop_the_server(self):
        cases = [
            {"op": "nope"},
            {"op": "reply_mode", "cmd": "7", "mode": "silent"},
            {"op": "reply_mode", "cmd": 7, "mode": "loud"},
            {"op": "push", "listener": "other", "message": {}},
            {"op": "push", "conn": 999, "message": {}},
            {"op": "raw", "hex": "zz"},
            {"op": "split_next", "at": 0},
            {"op": "send_oversize", "outer": 10},
        ]
        for req in cases:
            with self.subTest(req):
                answer = self.control.call(check=False, **req)
                self.assertFalse(answer["ok"])
                self.assertTrue(answer["error"])
        self.control.sock.sendall(b"not json\n[1]\n")
        self.assertFalse(json.loads(self.control.file.readline())["ok"])
        self.assertFalse(json.loads(self.control.file.readline())["ok"])
        self.assertTrue(self.call("status")["ok"])


class FaultTest(ServerTest):
    def test_split_frame_arrives_in_exactly_two_parts(self):
        c = self.connect()
        message = {"cmd": 3002, "text": "split me"}
        frame = protocol.encode_message(message, KEY)
        for at in (1, 2, 3, 4, 5, len(frame) - 1):
            with self.subTest(at=at):
                self.call("split_next", at=at, hold=True)
                self.call("push", message=message)
                first = b""
                while len(first) < at:
                    chunk = c.recv_bytes()
                    self.assertTrue(chunk)
                    first += chunk
                self.assertEqual(first, frame[:at])
                self.assertEqual(self.call("release_split")["released"], 1)
                self.assertEqual(c.recv_exact(len(frame) - at), frame[at:])

    def test_split_with_a_pause_and_an_offset_outside_the_frame(self):
        c = self.connect()
        for at in (2, 1000):
            self.call("split_next", at=at, gap_ms=20)
            self.call("push", message={"cmd": 3002, "at": at})
            self.assertEqual(c.recv(), {"cmd": 3002, "at": at})
        self.assertIn("split at 1000 is outside a frame", self.server.log_text())

    def test_two_frames_in_one_segment(self):
        c = self.connect()
        a, b = {"cmd": 1072, "n": 1}, {"cmd": 1073, "n": 2}
        both = protocol.encode_message(a, KEY) + protocol.encode_message(b, KEY)
        self.call("coalesce_next")
        self.call("push", message=a)
        self.call("push", message=b)
        self.assertEqual(c.recv_bytes(), both)
        self.assertEqual(self.call("coalesce_next", messages=[a, b])["sent"], 1)
        self.assertEqual(c.recv_bytes(), both)

    def test_oversize_frames_have_the_exact_outer_length(self):
        c = self.connect()
        for outer in (16384, 16385):
            with self.subTest(outer=outer):
                answer = self.call("send_oversize", outer=outer, message={"cmd": 3002, "text": "big"})
                self.assertEqual(answer["body"], outer - 2)
                got_outer, inner, text = read_frame_by_hand(c)
                self.assertEqual((got_outer, inner, len(text)), (outer, outer - 2, outer - 2))
                message = json.loads(text)
                self.assertEqual((message["cmd"], message["text"]), (3002, "big"))
                self.assertTrue(text.endswith(b"\n"))

    def test_malformed_and_cmdless_messages(self):
        c = self.connect()
        self.call("send_malformed_json")
        self.assertEqual(read_frame_by_hand(c)[2], b'{"cmd":3002,"text":\n')
        self.call("send_malformed_json", text="not json\n")
        self.assertEqual(read_frame_by_hand(c)[2], b"not json\n")
        self.call("send_without_cmd", message={"cmd": 3, "result": 0, "note": "x"})
        self.assertEqual(read_frame_by_hand(c)[2], b'{"result":0,"note":"x"}\n')

    def test_faults_in_place_of_a_reply(self):
        c = self.connect()
        self.assertTrue(self.call("send_oversize", outer=16384, reply_to=7, message={"cmd": 7, "result": 0})["armed"])
        self.call("send_without_cmd", reply_to=9)
        c.send({"cmd": 9})
        self.assertEqual(read_frame_by_hand(c)[2], b'{"result":0}\n')
        c.send({"cmd": 7})
        self.assertEqual(read_frame_by_hand(c)[0], 16384)
        c.send({"cmd": 7})
        self.assertEqual(c.recv(), {"cmd": 7, "result": 0})

    def test_close_mid_frame(self):
        for armed in (False, True):
            with self.subTest(armed=armed):
                c = self.connect()
                if armed:
                    self.call("close_mid_frame", at=10)
                    c.send({"cmd": 7})
                    expected = protocol.encode_message({"cmd": 7, "result": 0}, KEY)[:10]
                else:
                    message = {"cmd": 3002, "text": "cut"}
                    self.assertEqual(self.call("close_mid_frame", message=message)["sent"], 1)
                    expected = protocol.encode_message(message, KEY)[:3]
                self.assertTrue(c.wait_closed())
                self.assertEqual(c.frames, [])
                self.assertEqual(bytes(c.reader.buffer), expected)

    def test_push_reaches_only_the_listener_asked(self):
        game, login = self.connect(), self.connect("login")
        self.assertEqual(self.call("push", message={"cmd": 3002, "to": "game"})["sent"], 1)
        self.assertEqual(self.call("push", listener="login", messages=[{"cmd": 8}, {"cmd": 10}])["sent"], 1)
        self.assertEqual(self.call("push", listener="login", message={"cmd": 3002, "to": "login"})["sent"], 1)
        self.assertEqual(game.recv(), {"cmd": 3002, "to": "game"})
        self.assertEqual([login.recv() for _ in range(3)], [{"cmd": 8}, {"cmd": 10}, {"cmd": 3002, "to": "login"}])
        self.call("push", message={"cmd": 3002}, repeat=3)
        self.assertEqual([game.recv() for _ in range(3)], [{"cmd": 3002}] * 3)
        self.call("drop", listener="game")
        self.assertTrue(game.wait_closed())
        self.assertEqual(self.call("push", message={"cmd": 3002})["sent"], 0)

    def test_raw_bytes_are_written_unchanged(self):
        c = self.connect()
        data = frame_by_hand(b'{"cmd":3002,"raw":1}\n')
        self.call("raw", hex=data[:5].hex())
        self.call("raw", base64=__import__("base64").b64encode(data[5:]).decode())
        self.assertEqual(c.recv(), {"cmd": 3002, "raw": 1})

    def test_drop_closes_client_connections(self):
        a, b = self.connect(), self.connect()
        self.assertEqual(self.call("drop")["closed"], 2)
        self.assertTrue(a.wait_closed() and b.wait_closed())
        self.assertEqual(self.call("status")["listeners"]["game"]["connections"], [])

    def test_refuse_and_accept(self):
        port = self.server.game_port
        self.call("refuse", mode="close")
        self.assertFalse(self.call("status")["listeners"]["game"]["accepting"])
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", port), timeout=5).close()
        self.assertEqual(self.call("accept")["port"], port)
        self.connect().send({"cmd": 7})
        self.assertEqual(self.clients[-1].recv(), {"cmd": 7, "result": 0})

        self.call("refuse", mode="accept_close")
        closed = self.server.client()
        self.clients.append(closed)
        self.assertTrue(closed.wait_closed())
        self.assertEqual(self.call("status")["listeners"]["game"]["refused"], 1)
        self.call("accept")


class LogTest(unittest.TestCase):
    SECRETS = ("s3cret-one", "s3cret-two", "s3cret-three", "s3cret-four", "s3cret-five")

    def exchange(self, server):
        with server.client() as c:
            c.send({"cmd": 9, "name": "alice", "pass": self.SECRETS[0], "uid": 1,
                    "more": [{"userPwd": self.SECRETS[1]}], "PASSWORD": self.SECRETS[2]})
            self.assertEqual(c.recv()["cmd"], 9)
            c.send_text(('{"cmd":1,"pass":"%s"' % self.SECRETS[3]).encode())
            server.control.call("push", message={"cmd": 3002, "newPass": self.SECRETS[4]})
            self.assertEqual(c.recv()["cmd"], 3002)
            self.assertTrue(wait_for(lambda: server.control.call("status")["rejected"]))
        return server

    def test_no_password_in_the_log_with_bodies_on_or_off(self):
        for args in ([], ["--debug"]):
            with self.subTest(args=args), DevServer(CONFIG, extra_args=args) as server:
                self.exchange(server)
                server.stop()
                log = server.log_text()
                for secret in self.SECRETS:
                    self.assertNotIn(secret, log)
                self.assertIn("received cmd 9", log)
                if args:
                    self.assertIn('"pass": "***"', log)
                    self.assertIn('"userPwd": "***"', log)
                    self.assertIn("alice", log)
                else:
                    self.assertNotIn("alice", log)


class LifecycleTest(unittest.TestCase):
    def test_stops_cleanly_on_signals_and_shutdown(self):
        for how in ("SIGTERM", "SIGINT", "shutdown"):
            with self.subTest(how), DevServer(CONFIG) as server:
                with open(server.ready_path, encoding="utf-8") as f:
                    self.assertEqual(sorted(json.load(f)), ["control", "game", "login"])
                c = server.client()
                c.send({"cmd": 7})
                self.assertEqual(c.recv()["cmd"], 7)
                if how == "shutdown":
                    self.assertTrue(server.control.call("shutdown")["ok"])
                else:
                    server.proc.send_signal(getattr(signal, how))
                self.assertEqual(server.proc.wait(10), 0)
                self.assertTrue(c.wait_closed())
                c.close()
                self.assertIn("stopped", server.log_text())

    def test_refuses_a_configuration_without_a_usable_key(self):
        with tempfile.TemporaryDirectory() as tmp:
            for config in ({"scrambleKey": "short"}, {"other": 1}, "not json"):
                path = os.path.join(tmp, "host.json")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(config if isinstance(config, str) else json.dumps(config))
                result = subprocess.run([sys.executable, client.SERVER, "--config", path, "--game-port", "0",
                                         "--login-port", "0", "--ready-file", os.path.join(tmp, "ready")],
                                        capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, 2, config)
                self.assertIn("scrambleKey" if not isinstance(config, str) else "not a JSON file", result.stderr)
                self.assertFalse(os.path.exists(os.path.join(tmp, "ready")))


if __name__ == "__main__":
    unittest.main()
