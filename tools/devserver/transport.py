"""The development server's transport: the login and game listeners speaking
the client's frames, the fault scripting applied to what they write, and the
line-based JSON control channel (whose operations live in control.py).

One thread, one selector: replies, pushes, pauses between split parts and the
control channel are all driven from the same loop, so the order of what a test
asks for and what goes on the wire is never in doubt. See README.md.
"""

import collections
import copy
import json
import os
import selectors
import signal
import socket
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import commands  # noqa: E402
import protocol  # noqa: E402
from world import Refused, WorldError  # noqa: E402
from world.results import FAILED  # noqa: E402

LISTENERS = ("login", "game")
CMD_PING, CMD_RECONNECT = 7, 9
# Logins that start a new session: nothing of an earlier one is sent again.
FRESH_LOGINS = (1, 5, 6)
# Battle results: judged once, whatever became of the first answer.
JUDGED = (2009, 2010, 2055)
EXECUTED_KEPT = 4
MAX_CONTROL_LINE = 16 * 1024 * 1024
DEFAULT_MALFORMED = '{"cmd":3002,"text":\n'
# The control channel's records keep the recent past only: tests read what they just caused,
# and a flood of large messages must not grow the server without end.
RECORD_ENTRIES = 4096
RECORD_BYTES = 32 * 1024 * 1024
# A peer that stops reading is cut off once this much waits to be written to it.
MAX_UNSENT = 16 * 1024 * 1024


class Record:
    """The last RECORD_ENTRIES entries, fewer when their "text" passes RECORD_BYTES."""

    def __init__(self, entries=RECORD_ENTRIES, size=RECORD_BYTES):
        self.items = collections.deque(maxlen=entries)
        self.size_limit = size
        self.size = 0

    @staticmethod
    def _size(entry):
        return len(entry.get("text") or "")

    def append(self, entry):
        if len(self.items) == self.items.maxlen:
            self.size -= self._size(self.items[0])
        self.items.append(entry)
        self.size += self._size(entry)
        while self.size > self.size_limit and len(self.items) > 1:
            self.size -= self._size(self.items.popleft())

    def clear(self):
        self.items.clear()
        self.size = 0

    def __iter__(self):
        return iter(list(self.items))

    def __len__(self):
        return len(self.items)


class Log:
    """Log lines carry the listener, connection and cmd; bodies only in debug,
    and then with password-like values replaced."""

    def __init__(self, debug=False, path=None):
        self.debug_on = debug
        self.file = open(path, "a", encoding="utf-8") if path else None

    def _write(self, level, text):
        line = f"{time.strftime('%H:%M:%S')} devserver {level}: {text}\n"
        try:
            sys.stderr.write(line)
            sys.stderr.flush()
        except (OSError, ValueError):
            pass
        if self.file:
            self.file.write(line)
            self.file.flush()

    def info(self, text):
        self._write("info", text)

    def error(self, text):
        self._write("error", text)

    def body(self, label, message):
        if self.debug_on:
            shown = json.dumps(protocol.redact(message), ensure_ascii=False)
            self._write("debug", f"{label} {shown}")


class ControlError(Exception):
    pass


def failure_text(e):
    """Type and place of an exception, never its text: that may quote a request."""
    frames = traceback.extract_tb(e.__traceback__)
    place = f" at {os.path.basename(frames[-1].filename)}:{frames[-1].lineno}" if frames else ""
    return f"{type(e).__name__}{place}"


class Write:
    __slots__ = ("data", "offset", "close_after", "delay", "not_before", "held", "entry")

    def __init__(self, data, close_after=False, delay=0.0, held=False):
        self.data = data
        self.offset = 0
        self.close_after = close_after
        self.delay = delay
        self.not_before = None
        self.held = held
        # the Executed request whose reply ends with this write
        self.entry = None


class Out:
    """One thing to write: a body to frame and scramble, or raw bytes."""

    __slots__ = ("kind", "data", "cmd", "raw", "limited", "entry")

    def __init__(self, kind, data, cmd=None, raw=False, limited=False):
        self.kind = kind
        self.data = data
        self.cmd = cmd
        self.raw = raw
        self.limited = limited
        self.entry = None


class Executed:
    """A request a player's handler ran, with its reply, until the reply is on the wire.

    A client whose link dropped reconnects (cmd 9) and sends its unanswered request again;
    when that request was run already and its reply never went out whole, it gets that
    reply instead of being run twice (a purchase, stamina for a battle). A battle result
    is answered again even when its reply did go out, as long as it is the player's last
    request: the reply may have died with the link, and a result counts once."""

    __slots__ = ("cmd", "text", "outs", "conn", "pending", "delivered")

    def __init__(self, cmd, text, outs, conn):
        self.cmd = cmd
        self.text = text
        self.outs = outs
        self.conn = conn
        self.pending = 0
        self.delivered = False


class Fault:
    __slots__ = ("name", "at", "gap", "hold")

    def __init__(self, name, at=0, gap=0.0, hold=False):
        self.name = name
        self.at = at
        self.gap = gap
        self.hold = hold


class Mode:
    __slots__ = ("kind", "result", "extra", "message", "times")

    def __init__(self, kind, result=0, extra=None, message=None, times=None):
        self.kind = kind
        self.result = result
        self.extra = extra or {}
        self.message = message
        self.times = times


class Held:
    __slots__ = ("cmd", "conn", "outs")

    def __init__(self, cmd, conn, outs):
        self.cmd = cmd
        self.conn = conn
        self.outs = outs


class ClientConn:
    def __init__(self, cid, listener, sock, key):
        self.id = cid
        self.listener = listener
        self.sock = sock
        self.reader = protocol.FrameReader(key)
        # logged in by a reconnection (cmd 9), until its first request that is not a resend
        self.resumed = False
        self.out = collections.deque()
        # bytes queued in out and not yet written
        self.unsent = 0
        self.coalesce = None
        self.closed = False
        self.want_write = False

    def queue(self, writes):
        self.out.extend(writes)
        self.unsent += sum(len(w.data) - w.offset for w in writes)

    def requeue(self, writes):
        self.out = collections.deque(writes)
        self.unsent = sum(len(w.data) - w.offset for w in self.out)


class ControlConn:
    def __init__(self, sock):
        self.sock = sock
        self.inbuf = bytearray()
        self.out = bytearray()
        self.closed = False
        self.want_write = False


class Listener:
    def __init__(self, name, port):
        self.name = name
        self.port = port
        self.sock = None
        self.refuse_mode = None
        self.accepted = 0
        self.refused = 0
        self.conns = {}
        self.armed = collections.deque()
        self.reply_to = []


class Context:
    """What a command handler may use."""

    def __init__(self, server, conn):
        self._server = server
        self.listener = conn.listener.name
        self.conn = conn.id
        self.config = server.config
        self.host = server.host
        self.world = server.world
        self.log = server.log
        self.ports = {name: lst.port for name, lst in server.listeners.items()}

    @property
    def player(self):
        return self._server.sessions.get(self.conn)

    def log_in(self, uid):
        """Binds this connection to a player until it closes or logs in again."""
        self._server.sessions[self.conn] = uid

    def push(self, message, listener=None, conn=None):
        """Writes message to every connection of the listener (default: this
        one's), or only to conn; returns how many were written to."""
        lst = self._server.listeners[listener or self.listener]
        if conn is None:
            targets = list(lst.conns.values())
        else:
            targets = [lst.conns[conn]] if conn in lst.conns else []
        return self._server.push_to(targets, message)


class Server:
    def __init__(self, config, host, ports, ready_file, log, unknown, world):
        self.config = config
        self.world = world
        self.ops = None
        self.key = protocol.load_key(config)
        self.host = host
        self.ready_file = ready_file
        self.log = log
        self.unknown_default = dict(unknown)
        self.unknown = dict(unknown)
        self.sel = selectors.DefaultSelector()
        self.listeners = {name: Listener(name, ports[name]) for name in LISTENERS}
        self.control_port = ports["control"]
        self.control_sock = None
        self.controls = []
        self.next_id = 1
        self.modes = {}
        self.held = []
        self.received = Record()
        self.sent = Record()
        self.rejected = Record()
        # conn id -> uid of the player logged in on that connection
        self.sessions = {}
        # uid -> the last requests run for that player (Executed), for resends after a reconnection
        self.executed = {}
        # other sockets sharing the loop (e.g. an HTTP endpoint): sock -> callback(sock)
        self.watched = {}
        # ports of those services, added to the ready file under their names
        self.extra_ports = {}
        self.stopping = False
        self.wake_r = None
        self.wake_w = None

    # ----- start-up and the loop

    def _listen(self, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sock.bind((self.host, port))
            sock.listen(64)
            sock.setblocking(False)
        except OSError:
            sock.close()
            raise
        return sock

    def _open_listener(self, lst):
        lst.sock = self._listen(lst.port)
        lst.port = lst.sock.getsockname()[1]
        self.sel.register(lst.sock, selectors.EVENT_READ, ("listen", lst))

    def _close_listener(self, lst):
        if lst.sock is not None:
            self.sel.unregister(lst.sock)
            lst.sock.close()
            lst.sock = None

    def start(self):
        for lst in self.listeners.values():
            self._open_listener(lst)
        self.control_sock = self._listen(self.control_port)
        self.control_port = self.control_sock.getsockname()[1]
        self.sel.register(self.control_sock, selectors.EVENT_READ, ("control-listen", None))

        self.wake_r, self.wake_w = socket.socketpair()
        self.wake_r.setblocking(False)
        self.wake_w.setblocking(False)
        self.sel.register(self.wake_r, selectors.EVENT_READ, ("wake", None))
        signal.set_wakeup_fd(self.wake_w.fileno(), warn_on_full_buffer=False)
        for sig in (signal.SIGTERM, signal.SIGINT):
            signal.signal(sig, self._on_signal)

        ports = {"login": self.listeners["login"].port, "game": self.listeners["game"].port, "control": self.control_port}
        ports.update(self.extra_ports)
        if self.ready_file:
            tmp = f"{self.ready_file}.{os.getpid()}.tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(ports, f)
            os.replace(tmp, self.ready_file)
        self.log.info(f"listening on {self.host}: login {ports['login']}, game {ports['game']}, control {ports['control']}")

    def watch(self, sock, on_readable):
        """Lets another service share the loop: on_readable(sock) runs when sock is readable."""
        self.watched[sock] = on_readable
        self.sel.register(sock, selectors.EVENT_READ, ("watched", on_readable))

    def unwatch(self, sock):
        if self.watched.pop(sock, None) is not None:
            self.sel.unregister(sock)

    def _on_signal(self, signum, frame):
        self.stopping = True

    def run(self):
        while not self.stopping:
            for key, mask in self.sel.select(self._timeout()):
                kind, obj = key.data
                try:
                    if kind == "listen":
                        self._accept(obj)
                    elif kind == "client":
                        if mask & selectors.EVENT_READ and not obj.closed:
                            self._read_client(obj)
                    elif kind == "control-listen":
                        self._accept_control()
                    elif kind == "control":
                        if mask & selectors.EVENT_READ:
                            self._read_control(obj)
                    elif kind == "wake":
                        self._drain_wake()
                    elif kind == "watched":
                        obj(key.fileobj)
                except Exception as e:
                    self.log.error(f"unexpected failure on {kind}: {failure_text(e)}")
                    if kind == "client":
                        self._close_client(obj, "after a failure")
                    elif kind == "control":
                        self._close_control(obj)
                if self.stopping:
                    break
            self._flush_all()
        self._shutdown()

    def _drain_wake(self):
        try:
            while self.wake_r.recv(512):
                pass
        except (BlockingIOError, InterruptedError):
            pass

    def _timeout(self):
        now = time.monotonic()
        soonest = 1.0
        for lst in self.listeners.values():
            for conn in lst.conns.values():
                if conn.out and conn.out[0].not_before is not None and not conn.out[0].held:
                    soonest = min(soonest, max(0.0, conn.out[0].not_before - now))
        return soonest

    def _shutdown(self):
        for cc in list(self.controls):
            if cc.out:
                try:
                    cc.sock.setblocking(True)
                    cc.sock.settimeout(1.0)
                    cc.sock.sendall(bytes(cc.out))
                except OSError:
                    pass
            self._close_control(cc)
        for lst in self.listeners.values():
            for conn in list(lst.conns.values()):
                self._close_client(conn, "server stopping")
            self._close_listener(lst)
        if self.control_sock is not None:
            self.sel.unregister(self.control_sock)
            self.control_sock.close()
        for sock in list(self.watched):
            self.unwatch(sock)
        signal.set_wakeup_fd(-1)
        self.sel.close()
        for sock in (self.wake_r, self.wake_w):
            if sock is not None:
                sock.close()
        self.log.info("stopped")

    # ----- client connections

    def _accept(self, lst):
        while lst.sock is not None:
            try:
                sock, addr = lst.sock.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as e:
                self.log.error(f"{lst.name}: accept failed: {e}")
                return
            if lst.refuse_mode == "accept_close":
                lst.refused += 1
                sock.close()
                self.log.info(f"{lst.name}: connection from {addr[0]}:{addr[1]} closed at once (refusing)")
                continue
            sock.setblocking(False)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = ClientConn(self.next_id, lst, sock, self.key)
            self.next_id += 1
            lst.conns[conn.id] = conn
            lst.accepted += 1
            self.sel.register(sock, selectors.EVENT_READ, ("client", conn))
            self.log.info(f"{lst.name} conn {conn.id}: accepted from {addr[0]}:{addr[1]}")

    def _close_client(self, conn, why):
        if conn.closed:
            return
        conn.closed = True
        # Unread input would turn our close into a reset, and a reset can cost
        # the peer the bytes we wrote last.
        try:
            conn.sock.setblocking(False)
            while conn.sock.recv(65536):
                pass
        except OSError:
            pass
        try:
            conn.sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        try:
            self.sel.unregister(conn.sock)
        except (KeyError, ValueError):
            pass
        conn.sock.close()
        conn.out.clear()
        conn.unsent = 0
        conn.listener.conns.pop(conn.id, None)
        self.sessions.pop(conn.id, None)
        self.log.info(f"{conn.listener.name} conn {conn.id}: closed ({why})")

    def _read_client(self, conn):
        try:
            data = conn.sock.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as e:
            self._close_client(conn, f"read failed: {e}")
            return
        if not data:
            self._close_client(conn, "by the client")
            return
        for frame in conn.reader.feed(data):
            self._on_frame(conn, frame)
            if conn.closed:
                return

    def _on_frame(self, conn, frame):
        name = conn.listener.name
        if frame.error:
            self.rejected.append({"listener": name, "conn": conn.id, "reason": frame.error, "outer": frame.outer})
            self.log.info(f"{name} conn {conn.id}: frame rejected ({frame.error}, outer length {frame.outer})")
            return
        cmd = frame.cmd
        self.received.append({"listener": name, "conn": conn.id, "cmd": cmd, "message": frame.message, "text": frame.text})
        self.log.info(f"{name} conn {conn.id}: received cmd {cmd}")
        self.log.body(f"{name} conn {conn.id}: body", frame.message)
        self._dispatch(conn, cmd, frame.message)

    # ----- answering

    def _mode_for(self, listener, cmd):
        for scope in (listener, "*"):
            mode = self.modes.get((scope, cmd))
            if mode is not None:
                return (scope, cmd), mode
        return None, None

    def _dispatch(self, conn, cmd, message):
        where = f"{conn.listener.name} conn {conn.id}"
        key, mode = self._mode_for(conn.listener.name, cmd)
        kind = mode.kind if mode else "normal"
        ran = False
        if mode is not None and mode.times is not None:
            mode.times -= 1
            if mode.times <= 0:
                del self.modes[key]
        if kind == "silent":
            self.log.info(f"{where}: cmd {cmd} not answered (silent)")
            return
        if kind == "result":
            reply = {"cmd": cmd, "result": mode.result}
            reply.update({k: v for k, v in mode.extra.items() if k not in ("cmd", "result")})
            replies = [reply]
        elif kind == "message":
            replies = [copy.deepcopy(mode.message)]
        else:
            again = self._sent_again(conn, cmd, message)
            if again is not None:
                self.log.info(f"{where}: cmd {cmd} sent again after a reconnection; answered with its first reply, not run again")
                for out in again.outs:
                    self._send(conn, out)
                return
            replies, ran = self._run_handler(conn, cmd, message)
            self._after_login(conn, cmd, ran)
        if not replies:
            return
        outs = [Out("reply", None, protocol.get_cmd(r), limited=True) for r in replies]
        for out, reply in zip(outs, replies):
            try:
                out.data = protocol.message_text(reply)
            except (TypeError, ValueError) as e:
                self.log.error(f"{where}: reply to cmd {cmd} cannot be written: {e}")
                return
            if len(out.data) > protocol.MAX_BODY:
                # The client could not read it, and silence would leave it waiting for good.
                self.log.error(f"{where}: {out.kind} of cmd {out.cmd} is {len(out.data)} bytes, above "
                               f"{protocol.MAX_BODY} (reply too long); answered result {FAILED} instead")
                out.data = protocol.message_text({"cmd": out.cmd, "result": FAILED})
        lst = conn.listener
        for i, (armed_cmd, fault_out) in enumerate(lst.reply_to):
            if armed_cmd == cmd:
                del lst.reply_to[i]
                outs[0] = fault_out
                self.log.info(f"{where}: reply to cmd {cmd} replaced by {fault_out.kind}")
                break
        for reply in replies:
            self.log.body(f"{where}: reply", reply)
        if kind in ("normal", "hold") and ran:
            self._remember(conn, cmd, message, outs)
        if kind == "hold":
            self.held.append(Held(cmd, conn, outs))
            self.log.info(f"{where}: reply to cmd {cmd} held")
            return
        for out in outs:
            self._send(conn, out)

    def _unknown(self, where, cmd, why):
        if self.unknown.get("silent"):
            self.log.info(f"{where}: cmd {cmd} {why}; not answered")
            return []
        self.log.info(f"{where}: cmd {cmd} {why}; answered result {self.unknown['result']}")
        return [{"cmd": cmd, "result": self.unknown["result"]}]

    def _run_handler(self, conn, cmd, message):
        entry = commands.HANDLERS.get(cmd)
        where = f"{conn.listener.name} conn {conn.id}"
        if entry is None:
            return self._unknown(where, cmd, "has no handler"), False
        ctx = Context(self, conn)
        if entry.player and ctx.player is None:
            # Answered like a cmd without a handler, so the client's protocol
            # tests (which never log in) keep their accept-everything rule.
            return self._unknown(where, cmd, "needs a logged-in player"), False
        try:
            # Committed before the reply is queued: what a client is told is on disk.
            with self.world.transaction():
                result = entry.fn(ctx, message)
        except Refused as r:
            self.log.info(f"{where}: cmd {cmd} refused with {r.code} ({r.why})")
            return [{"cmd": cmd, "result": r.code}] + r.then, False
        except Exception as e:
            self.log.error(f"{where}: handler of cmd {cmd} failed: {failure_text(e)}")
            return [{"cmd": cmd, "result": -1}], False
        if result is None:
            return [], True
        if isinstance(result, dict):
            return [result], True
        if isinstance(result, list):
            return result, True
        self.log.error(f"{where}: handler of cmd {cmd} returned {type(result).__name__}; not answered")
        return [], True

    # ----- requests sent again after a reconnection

    @staticmethod
    def _request_text(message):
        return json.dumps(message, sort_keys=True, ensure_ascii=False, separators=(",", ":"))

    def _after_login(self, conn, cmd, ran):
        if not ran:
            return
        if cmd == CMD_RECONNECT:
            conn.resumed = True
        elif cmd in FRESH_LOGINS:
            conn.resumed = False
            self.executed.pop(self.sessions.get(conn.id), None)

    def _remember(self, conn, cmd, message, outs):
        uid = self.sessions.get(conn.id)
        entry = commands.HANDLERS.get(cmd)
        if uid is None or entry is None or not entry.player:
            return
        done = Executed(cmd, self._request_text(message), outs, conn.id)
        for out in outs:
            out.entry = done
        kept = self.executed.setdefault(uid, collections.deque(maxlen=EXECUTED_KEPT))
        kept.append(done)

    def _sent_again(self, conn, cmd, message):
        """The Executed request this one repeats, when it is a resend after a reconnection."""
        if not conn.resumed or cmd in (CMD_PING, CMD_RECONNECT):
            return None
        uid = self.sessions.get(conn.id)
        kept = self.executed.get(uid)
        if kept:
            text = self._request_text(message)
            for done in reversed(kept):
                if done.text != text or done.conn == conn.id or done.outs is None:
                    continue
                if done.delivered and not (done.cmd in JUDGED and done is kept[-1]):
                    continue
                # Answered here now; should this link drop too, the next resend finds it again.
                kept.remove(done)
                done.conn, done.pending, done.delivered = conn.id, 0, False
                kept.append(done)
                return done
        # Anything else ends the resends: what was not sent again at once is not pending.
        conn.resumed = False
        if kept:
            for done in [d for d in kept if d.conn != conn.id]:
                kept.remove(done)
        return None

    # ----- writing

    def push_to(self, targets, message, kind="push"):
        text = protocol.message_text(message)
        count = 0
        for conn in targets:
            if self._send(conn, Out(kind, text, protocol.get_cmd(message), limited=True)):
                count += 1
            self.log.body(f"{conn.listener.name} conn {conn.id}: {kind}", message)
        return count

    def _send(self, conn, out, fault=None, use_armed=True):
        """Queues one Out on conn, applying an explicit or the next armed fault."""
        if conn.closed:
            return False
        name = f"{conn.listener.name} conn {conn.id}"
        if out.raw:
            data = out.data
            if conn.coalesce is not None:
                data, conn.coalesce = conn.coalesce + data, None
            self._queue(conn, [Write(data)])
            self._record_sent(conn, out, len(out.data))
            return not conn.closed
        if out.limited and len(out.data) > protocol.MAX_BODY:
            self.log.error(f"{name}: {out.kind} of cmd {out.cmd} is {len(out.data)} bytes, above {protocol.MAX_BODY}; not sent (reply too long)")
            return False
        frame = protocol.encode_frame(out.data, self.key)
        if fault is None and use_armed and conn.listener.armed:
            fault = conn.listener.armed.popleft()
        prefix = b""
        if conn.coalesce is not None:
            prefix, conn.coalesce = conn.coalesce, None
        if fault is None:
            writes = [Write(frame)]
        elif fault.name == "coalesce_next":
            conn.coalesce = prefix + frame
            self._record_sent(conn, out, len(frame))
            return True
        elif fault.name == "split_next":
            if 1 <= fault.at < len(frame):
                writes = [Write(frame[: fault.at]), Write(frame[fault.at :], delay=fault.gap, held=fault.hold)]
            else:
                self.log.info(f"{name}: split at {fault.at} is outside a frame of {len(frame)} bytes; written whole")
                writes = [Write(frame)]
        elif fault.name == "close_mid_frame":
            writes = [Write(frame[: fault.at], close_after=True)]
        else:
            writes = [Write(frame)]
        if prefix:
            writes[0].data = prefix + writes[0].data
        if out.entry is not None:
            writes[-1].entry = out.entry
            out.entry.pending += 1
        self._queue(conn, writes)
        self._record_sent(conn, out, len(frame))
        self.log.info(f"{name}: sent {out.kind} cmd {out.cmd} ({len(frame)} bytes{', ' + fault.name if fault else ''})")
        return not conn.closed

    def _queue(self, conn, writes):
        conn.queue(writes)
        if conn.unsent > MAX_UNSENT:
            self.log.error(f"{conn.listener.name} conn {conn.id}: {conn.unsent} bytes wait to be written, above {MAX_UNSENT}; closing it")
            self._close_client(conn, "peer not reading")

    @staticmethod
    def _delivered(done):
        done.pending -= 1
        if done.pending <= 0:
            done.delivered = True
            if done.cmd not in JUDGED:
                done.outs = None  # nothing left to send again

    def _record_sent(self, conn, out, size):
        self.sent.append({"listener": conn.listener.name, "conn": conn.id, "cmd": out.cmd, "kind": out.kind, "size": size})

    def _flush_all(self):
        for lst in self.listeners.values():
            for conn in list(lst.conns.values()):
                if conn.out:
                    self._flush(conn)
                elif conn.want_write:
                    self._want_write(conn, False)
        for cc in list(self.controls):
            self._flush_control(cc)

    def _want_write(self, conn, on):
        if conn.closed or conn.want_write == on:
            return
        conn.want_write = on
        events = selectors.EVENT_READ | (selectors.EVENT_WRITE if on else 0)
        kind = "client" if isinstance(conn, ClientConn) else "control"
        self.sel.modify(conn.sock, events, (kind, conn))

    def _flush(self, conn):
        now = time.monotonic()
        while conn.out and not conn.closed:
            w = conn.out[0]
            if w.held:
                break
            if w.not_before is None and w.delay:
                w.not_before = now + w.delay
            if w.not_before is not None and now < w.not_before:
                break
            try:
                n = conn.sock.send(memoryview(w.data)[w.offset :])
            except (BlockingIOError, InterruptedError):
                self._want_write(conn, True)
                return
            except OSError as e:
                self._close_client(conn, f"write failed: {e}")
                return
            w.offset += n
            conn.unsent -= n
            if w.offset < len(w.data):
                self._want_write(conn, True)
                return
            conn.out.popleft()
            if w.entry is not None:
                self._delivered(w.entry)
            if w.close_after:
                self._close_client(conn, "cut mid-frame")
                return
        self._want_write(conn, False)

    # ----- control channel

    def _accept_control(self):
        while True:
            try:
                sock, _ = self.control_sock.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as e:
                self.log.error(f"control: accept failed: {e}")
                return
            sock.setblocking(False)
            cc = ControlConn(sock)
            self.controls.append(cc)
            self.sel.register(sock, selectors.EVENT_READ, ("control", cc))

    def _close_control(self, cc):
        if cc.closed:
            return
        cc.closed = True
        try:
            self.sel.unregister(cc.sock)
        except (KeyError, ValueError):
            pass
        cc.sock.close()
        self.controls.remove(cc)

    def _read_control(self, cc):
        try:
            data = cc.sock.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            self._close_control(cc)
            return
        if not data:
            self._close_control(cc)
            return
        cc.inbuf += data
        while not self.stopping:
            line, sep, rest = cc.inbuf.partition(b"\n")
            if not sep:
                break
            cc.inbuf = bytearray(rest)
            if line.strip():
                answer = self._control_line(bytes(line))
                cc.out += (json.dumps(answer, ensure_ascii=False) + "\n").encode("utf-8")
        if len(cc.inbuf) > MAX_CONTROL_LINE:
            cc.out += b'{"ok": false, "error": "control line too long"}\n'
            self._flush_control(cc)
            self._close_control(cc)
            return
        self._flush_control(cc)

    def _flush_control(self, cc):
        if cc.closed:
            return
        if cc.out:
            try:
                n = cc.sock.send(cc.out)
                del cc.out[:n]
            except (BlockingIOError, InterruptedError):
                pass
            except OSError:
                self._close_control(cc)
                return
        self._want_write(cc, bool(cc.out))

    def _control_line(self, line):
        try:
            req = json.loads(line.decode("utf-8"))
        except (ValueError, UnicodeDecodeError, RecursionError):
            return {"ok": False, "error": "a control line must be one JSON object"}
        if not isinstance(req, dict):
            return {"ok": False, "error": "a control line must be one JSON object"}
        op = req.get("op")
        fn = getattr(self.ops, f"op_{op}", None) if isinstance(op, str) and op.isidentifier() else None
        if fn is None:
            return {"ok": False, "error": f"unknown op {op!r}"}
        try:
            answer = {"ok": True}
            answer.update(fn(req) or {})
            self.log.info(f"control op {op}: ok")
        except (ControlError, WorldError, Refused) as e:
            answer = {"ok": False, "error": str(e)}
            self.log.info(f"control op {op}: failed: {e}")
        except Exception as e:
            # The answer may quote the request; the log line does not.
            self.log.error(f"control op {op} failed: {failure_text(e)}")
            answer = {"ok": False, "error": f"internal error: {type(e).__name__}: {e}"}
        return answer

