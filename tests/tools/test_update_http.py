"""The resource-update endpoint (version.txt and the signed packages over loopback HTTP) and the
package builder with its Ed25519 signer."""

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

import make_package  # noqa: E402
import update_http  # noqa: E402


def get(port, path, binary=False):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=5) as r:
            body = r.read()
            return r.status, body if binary else body.decode("ascii")
    except urllib.error.HTTPError as e:
        return e.code, b"" if binary else ""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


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

    def test_packages_and_signatures_from_the_folder_only(self):
        with tempfile.TemporaryDirectory() as root:
            write(os.path.join(root, "data4.zip"), b"PK-four")
            write(os.path.join(root, "data4.zip.sig"), b"s" * 64)
            write(os.path.join(root, "secret.txt"), b"not served")
            write(os.path.join(root, "data5.zip.bak"), b"not served")
            log = os.path.join(root, "requests.log")
            server = self.serve(version=6, root=root, request_log=log)
            self.assertEqual(get(server.port, "/update/version.txt"), (200, "6\n"))
            self.assertEqual(get(server.port, "/update/data4.zip", True), (200, b"PK-four"))
            self.assertEqual(get(server.port, "/update/data4.zip.sig", True), (200, b"s" * 64))
            for path in ["/update/data5.zip", "/update/secret.txt", "/update/data5.zip.bak", "/update/data04.zip",
                         "/update/../secret.txt", "/update/%2e%2e/secret.txt", "/data4.zip"]:
                with self.subTest(path=path):
                    self.assertEqual(get(server.port, path)[0], 404)
            with open(log) as f:
                self.assertEqual(f.read().splitlines()[:3],
                                 ["/update/version.txt", "/update/data4.zip", "/update/data4.zip.sig"])

    def test_loopback_only(self):
        with self.assertRaises(ValueError):
            update_http.UpdateServer("0.0.0.0", 0)


class Signer(unittest.TestCase):
    # RFC 8032, section 7.1, tests 1 to 3.
    VECTORS = [
        ("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"),
        ("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"),
        ("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"),
    ]

    def test_rfc_8032_vectors(self):
        for seed, public, message, signature in self.VECTORS:
            with self.subTest(public=public[:8]):
                seed, message = bytes.fromhex(seed), bytes.fromhex(message)
                self.assertEqual(make_package.public_key(seed).hex(), public)
                self.assertEqual(make_package.sign(seed, message).hex(), signature)
                self.assertTrue(make_package.verify(bytes.fromhex(public), message, bytes.fromhex(signature)))
                self.assertFalse(make_package.verify(bytes.fromhex(public), message + b"x", bytes.fromhex(signature)))

    def test_development_key_matches_the_host_settings(self):
        with open(os.path.join(ROOT, "tools", "devserver", "dev-host.json")) as f:
            configured = json.load(f)["updateSigningPublicKey"]
        self.assertEqual(make_package.public_key(make_package.read_key()).hex(), configured)


class Packages(unittest.TestCase):
    def test_build_is_repeatable_and_signed_under_its_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            write(os.path.join(src, "tables", "Boss.json"), b"[]")
            write(os.path.join(src, "a.txt"), b"a")
            seed = make_package.read_key()
            pub = make_package.public_key(seed)
            first = make_package.build_package(src, os.path.join(tmp, "one"), 4, seed, current=True)
            second = make_package.build_package(src, os.path.join(tmp, "two"), 4, seed)
            with open(first, "rb") as f:
                data = f.read()
            with open(second, "rb") as f:
                self.assertEqual(f.read(), data)
            with open(first + ".sig", "rb") as f:
                sig = f.read()
            self.assertEqual(len(sig), 64)
            self.assertTrue(make_package.verify(pub, b"data4.zip\0" + data, sig))
            # Served under another version's name, the same bytes do not verify.
            self.assertFalse(make_package.verify(pub, b"data5.zip\0" + data, sig))
            with open(os.path.join(tmp, "one", "version.txt")) as f:
                self.assertEqual(f.read(), "4\n")
            import zipfile
            with zipfile.ZipFile(first) as z:
                self.assertEqual(z.namelist(), ["a.txt", "tables/Boss.json"])

    def test_links_in_the_folder_and_bad_versions_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            write(os.path.join(src, "a.txt"), b"a")
            seed = make_package.read_key()
            with self.assertRaises(ValueError):
                make_package.build_package(src, tmp, 0, seed)
            os.symlink("/etc/passwd", os.path.join(src, "link"))
            with self.assertRaises(ValueError):
                make_package.build_package(src, tmp, 1, seed)
            self.assertFalse(os.path.exists(os.path.join(tmp, "data1.zip")))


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
