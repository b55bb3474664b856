"""The resource-update endpoint: version.txt over loopback HTTP, nothing else."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tools", "devserver", "update_http.py")
sys.path.insert(0, os.path.join(ROOT, "tools", "devserver"))

import update_http  # noqa: E402


def get(port, path):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=5) as r:
            return r.status, r.read().decode("ascii")
    except urllib.error.HTTPError as e:
        return e.code, ""


class Served(unittest.TestCase):
    def serve(self, **kwargs):
        server = update_http.UpdateServer("127.0.0.1", 0, **kwargs)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server

    def test_version_file_from_the_option_or_the_folder(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "version.txt"), "w") as f:
                f.write("7\n")
            for kwargs, expected in [({"version": 3}, "3\n"), ({"root": root}, "7\n"), ({}, "0\n"),
                                     ({"root": os.path.join(root, "missing")}, "0\n")]:
                with self.subTest(kwargs=kwargs):
                    server = self.serve(**kwargs)
                    self.assertEqual(get(server.port, "/update/version.txt"), (200, expected))

    def test_other_paths_and_bases_are_not_found(self):
        server = self.serve(version=2, path="/mirror/")
        self.assertEqual(get(server.port, "/mirror/version.txt"), (200, "2\n"))
        for path in ["/update/version.txt", "/mirror/data3.zip", "/mirror/../etc/passwd", "/"]:
            with self.subTest(path=path):
                self.assertEqual(get(server.port, path)[0], 404)
        self.assertIn("/mirror/version.txt", server.requests)

    def test_loopback_only(self):
        with self.assertRaises(ValueError):
            update_http.UpdateServer("0.0.0.0", 0)


class CommandLine(unittest.TestCase):
    def test_ready_file_then_serves_until_terminated(self):
        with tempfile.TemporaryDirectory() as tmp:
            ready = os.path.join(tmp, "ready.json")
            proc = subprocess.Popen([sys.executable, SCRIPT, "--port", "0", "--version", "5", "--ready-file", ready],
                                    stderr=subprocess.DEVNULL)
            try:
                deadline = time.monotonic() + 20
                while not os.path.exists(ready) and time.monotonic() < deadline:
                    time.sleep(0.02)
                with open(ready) as f:
                    port = json.load(f)["port"]
                self.assertEqual(get(port, "/update/version.txt"), (200, "5\n"))
            finally:
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(proc.wait(timeout=20), 0)

    def test_bad_arguments_stop_at_once(self):
        for args in [["--version", "-1"], ["--host", "10.0.0.1", "--port", "0"]]:
            with self.subTest(args=args):
                result = subprocess.run([sys.executable, SCRIPT] + args, capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
