#!/usr/bin/env python3
"""The resource-update endpoint for local play and tests: plain HTTP on loopback.

    python3 tools/devserver/update_http.py [--host 127.0.0.1] [--port 8080] [--path /update]
        [--version N] [--root DIR] [--ready-file FILE] [--request-log FILE]

It answers GET <path>/version.txt with the current resource version (a whole number and a line
feed): --version N, else the first line of DIR/version.txt, else 0. GET <path>/data<n>.zip and
<path>/data<n>.zip.sig answer the files of those names in DIR (built and signed by
make_package.py); no other name is ever read from the folder, and every other request gets
404. Only loopback addresses are served. Port 0 picks a free port; once listening, {"port": P} is
written to the ready file (through a temporary file and a rename). With --request-log every
request path is appended to that file as one line, as it arrives. It exits on SIGTERM or SIGINT.
"""

import argparse
import ipaddress
import json
import os
import re
import signal
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PACKAGE = re.compile(r"^data([1-9][0-9]{0,8})\.zip(\.sig)?$")


def read_version(root):
    if not root:
        return 0
    try:
        with open(os.path.join(root, "version.txt"), encoding="ascii") as f:
            text = f.readline().strip()
    except OSError:
        return 0
    return int(text) if text.isdigit() else 0


class UpdateServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, host, port, path="/update", version=None, root=None, request_log=None):
        if not ipaddress.ip_address(host).is_loopback:
            raise ValueError("the update endpoint serves loopback only, not " + host)
        super().__init__((host, port), UpdateHandler)
        self.base = "/" + path.strip("/") if path.strip("/") else ""
        self.fixed_version = version
        self.root = root
        self.requests = []
        self.lock = threading.Lock()
        self.request_log = request_log

    @property
    def port(self):
        return self.server_address[1]

    def version(self):
        return self.fixed_version if self.fixed_version is not None else read_version(self.root)

    def package(self, name):
        """The bytes of a package or signature file of the folder, or None."""
        if not self.root or not PACKAGE.match(name):
            return None
        try:
            with open(os.path.join(self.root, name), "rb") as f:
                return f.read()
        except OSError:
            return None


class UpdateHandler(BaseHTTPRequestHandler):
    server_version = "devupdate/1"

    def do_GET(self):  # noqa: N802 (the handler's name is fixed)
        path = self.path.split("?", 1)[0]
        with self.server.lock:
            self.server.requests.append(path)
            if self.server.request_log:
                with open(self.server.request_log, "a", encoding="utf-8") as f:
                    f.write(path + "\n")
        prefix = self.server.base + "/"
        if path == prefix + "version.txt":
            self.answer(200, "%d\n" % self.server.version())
            return
        data = self.server.package(path[len(prefix):]) if path.startswith(prefix) else None
        if data is None:
            self.answer(404, "not found\n")
        else:
            self.answer(200, data, "application/octet-stream")

    def do_HEAD(self):  # noqa: N802
        self.do_GET()

    def answer(self, status, body, content_type="text/plain"):
        if isinstance(body, str):
            body = body.encode("ascii")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def log_message(self, fmt, *args):
        sys.stderr.write("update_http: %s %s\n" % (self.address_string(), fmt % args))


def write_ready(path, port):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        json.dump({"port": port}, f)
    os.replace(tmp, path)


def main(argv=None):
    parser = argparse.ArgumentParser(description="resource-update endpoint (version.txt, packages) on loopback")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--path", default="/update")
    parser.add_argument("--version", type=int, help="the resource version to announce")
    parser.add_argument("--root", help="folder of the packages; its version.txt names the version unless --version")
    parser.add_argument("--ready-file")
    parser.add_argument("--request-log")
    args = parser.parse_args(argv)
    if args.version is not None and args.version < 0:
        parser.error("--version must not be negative")
    try:
        server = UpdateServer(args.host, args.port, args.path, args.version, args.root, args.request_log)
    except (ValueError, OSError) as e:
        sys.stderr.write("update_http: %s\n" % e)
        return 2

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.ready_file:
        write_ready(args.ready_file, server.port)
    sys.stderr.write("update_http: serving %s/ on %s:%d\n" % (server.base, args.host, server.port))
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
