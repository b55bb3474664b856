"""Test-side helpers: a game client that speaks the frames, the control-channel
client, and a context manager that runs the development server on free ports."""

import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from protocol import (  # noqa: E402,F401
    MAX_BODY,
    MAX_OUTER,
    Frame,
    FrameReader,
    decode_body,
    encode_frame,
    encode_message,
    load_config,
    load_key,
    message_text,
    scramble,
)

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "devserver.py")
DEFAULT_CONFIG = os.path.join(HERE, "dev-host.json")


def wait_for(pred, timeout=5.0, interval=0.005):
    """Polls pred until it returns something true; returns that, or None at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class GameClient:
    """A plain client: frames out, frames in. Reads any length (no 16,384 limit)
    so that tests can look at what the server wrote."""

    def __init__(self, host, port, key, timeout=5.0):
        self.key = key
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.reader = FrameReader(key, max_outer=None)
        self.frames = []
        self.eof = False

    def send(self, message):
        self.sock.sendall(encode_message(message, self.key))

    def send_text(self, text):
        self.sock.sendall(encode_frame(text, self.key))

    def send_raw(self, data):
        self.sock.sendall(data)

    def recv_bytes(self, size=65536, timeout=5.0):
        """One receive call: the bytes, b"" at end of stream, None on time-out."""
        self.sock.settimeout(timeout)
        try:
            data = self.sock.recv(size)
        except socket.timeout:
            return None
        except ConnectionResetError:
            data = b""
        if not data:
            self.eof = True
        return data

    def recv_exact(self, size, timeout=5.0):
        """Exactly size bytes, or fewer when the stream ends or time runs out."""
        deadline = time.monotonic() + timeout
        data = b""
        while len(data) < size:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            chunk = self.recv_bytes(size - len(data), left)
            if not chunk:
                break
            data += chunk
        return data

    def recv_frame(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while not self.frames:
            left = deadline - time.monotonic()
            if left <= 0 or self.eof:
                return None
            data = self.recv_bytes(timeout=left)
            if data:
                self.frames.extend(self.reader.feed(data))
        return self.frames.pop(0)

    def recv(self, timeout=5.0):
        """The next decoded message (frames that did not decode are skipped)."""
        deadline = time.monotonic() + timeout
        while True:
            frame = self.recv_frame(max(0.0, deadline - time.monotonic()))
            if frame is None:
                return None
            if frame.message is not None:
                return frame.message

    def recv_until(self, pred, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            message = self.recv(max(0.0, deadline - time.monotonic()))
            if message is None or pred(message):
                return message

    def wait_closed(self, timeout=5.0):
        """True once the server has closed the stream (bytes before that are kept)."""
        deadline = time.monotonic() + timeout
        while not self.eof:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            data = self.recv_bytes(timeout=left)
            if data:
                self.frames.extend(self.reader.feed(data))
        return True

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class ControlFailed(Exception):
    pass


class Control:
    def __init__(self, port, host="127.0.0.1", timeout=10.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.file = self.sock.makefile("rb")

    def call(self, op, check=True, **args):
        request = dict(args)
        request["op"] = op
        self.sock.sendall((json.dumps(request) + "\n").encode("utf-8"))
        line = self.file.readline()
        if not line:
            raise ControlFailed(f"control channel closed during {op}")
        answer = json.loads(line)
        if check and not answer.get("ok"):
            raise ControlFailed(f"{op}: {answer.get('error')}")
        return answer

    def close(self):
        self.file.close()
        self.sock.close()


class DevServer:
    """Runs devserver.py on free loopback ports for the length of a with-block."""

    def __init__(self, config=DEFAULT_CONFIG, extra_args=(), start_timeout=10.0):
        self.config_path = config
        self.key = load_key(load_config(config))
        self.extra_args = list(extra_args)
        self.start_timeout = start_timeout
        self.proc = None
        self.control = None

    def start(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="devserver-")
        self.ready_path = os.path.join(self.tmp.name, "ready.json")
        self.log_path = os.path.join(self.tmp.name, "server.log")
        args = [sys.executable, SERVER, "--config", self.config_path, "--host", "127.0.0.1",
                "--login-port", "0", "--game-port", "0", "--control-port", "0",
                "--ready-file", self.ready_path, "--log-file", self.log_path] + self.extra_args
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(self.ready_path) or self.proc.poll() is not None, self.start_timeout):
            self.stop()
            raise RuntimeError("development server did not start in time")
        if self.proc.poll() is not None:
            raise RuntimeError(f"development server exited with {self.proc.returncode}: {self.log_text()}")
        with open(self.ready_path, encoding="utf-8") as f:
            ports = json.load(f)
        self.login_port, self.game_port, self.control_port = ports["login"], ports["game"], ports["control"]
        self.control = Control(self.control_port)
        return self

    def client(self, listener="game"):
        port = self.game_port if listener == "game" else self.login_port
        return GameClient("127.0.0.1", port, self.key)

    def log_text(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self, timeout=10.0):
        if self.proc is None:
            return None
        if self.proc.poll() is None:
            try:
                if self.control is not None:
                    self.control.call("shutdown", check=False)
            except (OSError, ControlFailed, ValueError):
                self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.control is not None:
            self.control.close()
            self.control = None
        return self.proc.returncode

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        self.tmp.cleanup()
