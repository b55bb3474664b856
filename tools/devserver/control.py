"""The control channel's operations: what tests ask the server to do.

One method per op ("op_<name>"), each taking the request object and returning
the keys to add to {"ok": true}; ControlError (or a world error) answers
{"ok": false, "error": ...}. Fault ops arm or write through the transport;
world ops read and change the world through its methods. See README.md.
"""

import base64
import binascii
import collections

import commands
import protocol
from transport import DEFAULT_MALFORMED, ControlError, Fault, Mode, Out
from world import Refused


class ControlOps:
    def __init__(self, server):
        self.server = server
        server.ops = self

    # ----- argument helpers

    def _listener(self, req, default="game"):
        name = req.get("listener", default)
        if name not in self.server.listeners:
            raise ControlError(f"unknown listener {name!r} (login or game)")
        return self.server.listeners[name]

    def _listener_filter(self, req):
        name = req.get("listener")
        if name in (None, "all"):
            return None
        if name not in self.server.listeners:
            raise ControlError(f"unknown listener {name!r} (login, game or all)")
        return name

    @staticmethod
    def _int(req, key, default=None, lo=None, hi=None, required=False):
        if key not in req:
            if required:
                raise ControlError(f'"{key}" is required')
            return default
        value = req[key]
        if isinstance(value, bool) or not isinstance(value, int):
            raise ControlError(f'"{key}" must be an integer')
        if (lo is not None and value < lo) or (hi is not None and value > hi):
            raise ControlError(f'"{key}" must be between {lo} and {hi}')
        return value

    def _targets(self, req, lst):
        conn = req.get("conn")
        if conn is None:
            return list(lst.conns.values())
        if conn not in lst.conns:
            raise ControlError(f"no open connection {conn!r} on {lst.name}")
        return [lst.conns[conn]]

    def _message(self, req, key, default):
        message = req.get(key, default)
        if not isinstance(message, dict):
            raise ControlError(f'"{key}" must be a JSON object')
        return message

    def _deliver(self, req, out):
        """Sends out now, or keeps it in place of the next reply to "reply_to"."""
        lst = self._listener(req)
        if not out.raw and len(out.data) > 0xFFFF - 2:
            raise ControlError(f"a body of {len(out.data)} bytes does not fit a 16-bit length")
        if "reply_to" in req:
            cmd = self._int(req, "reply_to")
            lst.reply_to.append((cmd, out))
            return {"armed": True}
        sent = sum(1 for conn in self._targets(req, lst) if self.server._send(conn, out))
        return {"sent": sent}

    # ----- ops

    def op_status(self, req):
        listeners = {}
        for name, lst in self.server.listeners.items():
            listeners[name] = {
                "port": lst.port,
                "accepting": lst.sock is not None and lst.refuse_mode is None,
                "refuse_mode": lst.refuse_mode,
                "connections": sorted(lst.conns),
                "accepted": lst.accepted,
                "refused": lst.refused,
            }
        armed = {name: [f.name for f in lst.armed] + [f"{o.kind}@{c}" for c, o in lst.reply_to] for name, lst in self.server.listeners.items()}
        held = collections.Counter(str(h.cmd) for h in self.server.held)
        return {
            "listeners": listeners,
            "handlers": sorted(commands.HANDLERS),
            "unknown_reply": self.server.unknown,
            "rejected": list(self.server.rejected),
            "armed": armed,
            "held": dict(held),
        }

    def _filtered(self, items, req):
        name = self._listener_filter(req)
        conn = self._int(req, "conn")
        cmd = self._int(req, "cmd")
        return [
            e
            for e in items
            if (name is None or e["listener"] == name) and (conn is None or e["conn"] == conn) and (cmd is None or e["cmd"] == cmd)
        ]

    def op_received(self, req):
        messages = self._filtered(self.server.received, req)
        counts = collections.Counter(str(e["cmd"]) for e in messages)
        if req.get("clear"):
            self.server.received.clear()
            self.server.rejected.clear()
        return {"messages": messages, "counts": dict(counts)}

    def op_sent(self, req):
        frames = self._filtered(self.server.sent, req)
        if req.get("clear"):
            self.server.sent.clear()
        return {"frames": frames}

    def op_reply_mode(self, req):
        cmd = self._int(req, "cmd", required=True)
        scope = self._listener_filter(req) or "*"
        kind = req.get("mode")
        times = self._int(req, "times", lo=1)
        if kind == "normal" and scope == "*":
            for key in [k for k in self.server.modes if k[1] == cmd]:
                del self.server.modes[key]
            return {}
        if kind in ("normal", "silent", "hold"):
            mode = Mode(kind, times=times)
        elif kind == "result":
            extra = self._message(req, "extra", {})
            mode = Mode(kind, result=self._int(req, "result", required=True), extra=extra, times=times)
        elif kind == "message":
            if "message" not in req:
                raise ControlError('"message" is required')
            mode = Mode(kind, message=req["message"], times=times)
        else:
            raise ControlError(f"unknown mode {kind!r} (normal, silent, result, message, hold)")
        self.server.modes[(scope, cmd)] = mode
        return {}

    def op_release(self, req):
        cmd = self._int(req, "cmd")
        count = self._int(req, "count", lo=0)
        chosen = [h for h in self.server.held if cmd is None or h.cmd == cmd]
        if count is not None:
            chosen = chosen[:count]
        for h in chosen:
            self.server.held.remove(h)
            if h.conn.closed:
                self.server.log.info(f"held reply to cmd {h.cmd} dropped: conn {h.conn.id} has closed")
                continue
            for out in h.outs:
                self.server._send(h.conn, out)
        return {"released": len(chosen)}

    def op_unknown_reply(self, req):
        if req.get("silent") is True:
            self.server.unknown = {"silent": True}
        else:
            self.server.unknown = {"result": self._int(req, "result", required=True)}
        return {}

    def op_push(self, req):
        lst = self._listener(req)
        if "messages" in req:
            messages = req["messages"]
            if not isinstance(messages, list):
                raise ControlError('"messages" must be a list')
        elif "message" in req:
            messages = [req["message"]]
        else:
            raise ControlError('"message" or "messages" is required')
        targets = self._targets(req, lst)
        repeat = self._int(req, "repeat", default=1, lo=1, hi=1000000)
        if repeat > 1:
            # A flood for throughput measurements: one buffer, no per-frame faults.
            if len(messages) != 1:
                raise ControlError('"repeat" needs exactly one "message"')
            data = protocol.encode_message(messages[0], self.server.key) * repeat
            out = Out("push", data, protocol.get_cmd(messages[0]), raw=True)
            return {"sent": sum(1 for conn in targets if self.server._send(conn, out))}
        written = set()
        for message in messages:
            try:
                text = protocol.message_text(message)
            except (TypeError, ValueError) as e:
                raise ControlError(f"message cannot be written: {e}") from None
            for conn in targets:
                if self.server._send(conn, Out("push", text, protocol.get_cmd(message), limited=True)):
                    written.add(conn.id)
            self.server.log.body(f"{lst.name}: push", message)
        return {"sent": len(written)}

    def op_raw(self, req):
        try:
            if "hex" in req:
                data = bytes.fromhex(req["hex"])
            elif "base64" in req:
                data = base64.b64decode(req["base64"], validate=True)
            else:
                raise ControlError('"hex" or "base64" is required')
        except (ValueError, TypeError, binascii.Error) as e:
            raise ControlError(f"bad bytes: {e}") from None
        return self._deliver(req, Out("raw", data, raw=True))

    def op_split_next(self, req):
        lst = self._listener(req)
        at = self._int(req, "at", lo=1, required=True)
        gap = self._int(req, "gap_ms", default=30, lo=0, hi=60000)
        lst.armed.append(Fault("split_next", at=at, gap=gap / 1000.0, hold=bool(req.get("hold"))))
        return {}

    def op_release_split(self, req):
        released = 0
        for lst in self.server.listeners.values():
            for conn in lst.conns.values():
                for w in conn.out:
                    if w.held:
                        w.held = False
                        released += 1
        return {"released": released}

    def op_coalesce_next(self, req):
        lst = self._listener(req)
        if "messages" not in req:
            lst.armed.append(Fault("coalesce_next"))
            return {}
        messages = req["messages"]
        if not isinstance(messages, list) or len(messages) < 2:
            raise ControlError('"messages" must be a list of two or more messages')
        texts = [protocol.message_text(m) for m in messages]
        data = b"".join(protocol.encode_frame(t, self.server.key) for t in texts)
        sent = 0
        for conn in self._targets(req, lst):
            if self.server._send(conn, Out("coalesce_next", data, raw=True)):
                sent += 1
        return {"sent": sent}

    def op_close_mid_frame(self, req):
        lst = self._listener(req)
        fault = Fault("close_mid_frame", at=self._int(req, "at", default=3, lo=0))
        if "message" not in req:
            lst.armed.append(fault)
            return {}
        message = self._message(req, "message", None)
        out = Out("close_mid_frame", protocol.message_text(message), protocol.get_cmd(message))
        sent = sum(1 for conn in self._targets(req, lst) if self.server._send(conn, out, fault=fault))
        return {"sent": sent}

    def op_send_oversize(self, req):
        outer = self._int(req, "outer", default=protocol.MAX_OUTER, lo=2, hi=0xFFFF)
        message = self._message(req, "message", {"cmd": 3002})
        try:
            text = protocol.padded_text(message, outer - 2)
        except ValueError as e:
            raise ControlError(f"outer {outer} is too small: {e}") from None
        answer = self._deliver(req, Out("send_oversize", text, protocol.get_cmd(message)))
        answer["body"] = len(text)
        return answer

    def op_send_malformed_json(self, req):
        text = req.get("text", DEFAULT_MALFORMED)
        if not isinstance(text, str):
            raise ControlError('"text" must be a string')
        return self._deliver(req, Out("send_malformed_json", text.encode("utf-8")))

    def op_send_without_cmd(self, req):
        message = dict(self._message(req, "message", {"result": 0}))
        message.pop("cmd", None)
        return self._deliver(req, Out("send_without_cmd", protocol.message_text(message)))

    def op_drop(self, req):
        lst = self._listener(req)
        targets = self._targets(req, lst)
        for conn in targets:
            self.server._close_client(conn, "dropped by control")
        return {"closed": len(targets)}

    def op_refuse(self, req):
        lst = self._listener(req)
        mode = req.get("mode", "close")
        if mode not in ("close", "accept_close"):
            raise ControlError(f"unknown mode {mode!r} (close or accept_close)")
        lst.refuse_mode = mode
        if mode == "close":
            self.server._close_listener(lst)
        return {}

    def op_accept(self, req):
        lst = self._listener(req)
        if lst.sock is None:
            try:
                self.server._open_listener(lst)
            except OSError as e:
                raise ControlError(f"cannot listen on port {lst.port} again: {e}") from None
        lst.refuse_mode = None
        return {"port": lst.port}

    def op_black_hole(self, req):
        """A port that accepts nothing ("on": true, the default): the listener's port is held by
        a socket that never accepts and whose one-place queue is full, so the system drops every
        new connection attempt and a client's connect waits until its own time limit.
        "on": false listens normally again."""
        import socket

        lst = self._listener(req)
        on = req.get("on", True)
        held = getattr(lst, "black_hole", None)
        if on and held is None:
            self.server._close_listener(lst)
            hole = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            hole.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            hole.bind((self.server.host, lst.port))
            hole.listen(0)
            # Backlog 0 queues one connection: fill it, and the system drops the next attempts.
            filler = socket.create_connection((self.server.host, lst.port), timeout=2)
            lst.black_hole = [hole, filler]
            lst.refuse_mode = "black_hole"
        elif not on and held is not None:
            for s in held:
                s.close()
            lst.black_hole = None
            lst.refuse_mode = None
            try:
                self.server._open_listener(lst)
            except OSError as e:
                raise ControlError(f"cannot listen on port {lst.port} again: {e}") from None
        return {}

    def op_reset(self, req):
        self.server.modes.clear()
        self.server.held.clear()
        self.server.unknown = dict(self.server.unknown_default)
        for lst in self.server.listeners.values():
            lst.armed.clear()
            lst.reply_to.clear()
            for conn in lst.conns.values():
                conn.coalesce = None
                conn.requeue(w for w in conn.out if not w.held)
            if lst.sock is None:
                try:
                    self.server._open_listener(lst)
                except OSError as e:
                    raise ControlError(f"cannot listen on port {lst.port} again: {e}") from None
            lst.refuse_mode = None
        return {}

    def op_shutdown(self, req):
        self.server.stopping = True
        return {}

    # ----- the world: clock, random source, rows, snapshots

    def _world(self):
        return self.server.world

    def _uid(self, req):
        """The player a world op names by "uid", account "name" or logged-in "conn"."""
        world = self._world()
        if "conn" in req:
            uid = self.server.sessions.get(self._int(req, "conn"))
            if uid is None:
                raise ControlError(f"no player logged in on connection {req['conn']!r}")
            return uid
        if "name" in req:
            account = world.account(name=req["name"]) if isinstance(req["name"], str) else None
        else:
            account = world.account(uid=self._int(req, "uid", required=True))
        if account is None:
            raise ControlError("no such account")
        return account["uid"]

    def _set(self, req):
        values = req.get("set")
        if values is not None and not isinstance(values, dict):
            raise ControlError('"set" must be an object of column: value')
        return values

    def op_clock(self, req):
        clock = self._world().clock
        with self._world().transaction():
            if "freeze" in req:
                clock.freeze(bool(req["freeze"]))
            if "set" in req:
                clock.set(self._int(req, "set", lo=0))
            if "advance" in req:
                clock.advance(self._int(req, "advance"))
        return {"now": clock.now(), "frozen": clock.frozen is not None}

    def op_seed(self, req):
        self._world().seed(self._int(req, "seed", required=True))
        return {}

    def op_world_player(self, req):
        world = self._world()
        uid = self._uid(req)
        values = self._set(req)
        if values:
            world.update_rows("players", {"uid": uid}, values)
        total, free = world.workers(uid)
        return {
            "uid": uid,
            "account": world.account(uid=uid),
            "player": world.player(uid),
            "resources": world.resources(uid),
            "workers": {"all": total, "free": free},
            "buildings": world.rows("buildings", {"uid": uid}),
        }

    def op_world_account(self, req):
        """Creates (or checks) the account "name" with "password", as a first login would."""
        name, password = req.get("name"), req.get("password", "dev")
        if not isinstance(name, str) or not isinstance(password, str):
            raise ControlError('"name" and "password" must be strings')
        try:
            uid = self._world().log_in(name, password)
        except Refused as refused:
            raise ControlError(str(refused))
        return {"uid": uid}

    def op_world_resource(self, req):
        world = self._world()
        uid = self._uid(req)
        kind = req.get("kind")
        if "amount" in req or "add" in req:
            amount = self._int(req, "amount", default=world.resources(uid).get(kind, 0))
            world.set_resource(uid, kind, amount + self._int(req, "add", default=0))
        return {"kind": kind, "amount": world.resources(uid).get(kind)}

    def op_world_building(self, req):
        world = self._world()
        uid = self._uid(req)
        if "id" in req:
            where = {"uid": uid, "id": self._int(req, "id")}
        else:
            where = {"uid": uid, "type": self._int(req, "type", required=True), "idx": self._int(req, "idx", default=0)}
        rows = world.rows("buildings", where)
        if not rows:
            raise ControlError("no such building of this player")
        values = dict(self._set(req) or {})
        if "remain_ms" in req:
            # A running timer ending that far from now.
            now = world.now()
            values.update(started_at=now, finish_at=now + self._int(req, "remain_ms", lo=0))
        if values:
            world.update_rows("buildings", {"id": rows[0]["id"]}, values)
        world.settle(uid)
        return {"building": world.rows("buildings", {"id": rows[0]["id"]})[0], "now": world.now()}

    def op_world_army(self, req):
        """Stands up the army "army" (an army of that name is first dissolved): "members" [{"name",
        "role", optional "uid" for a new account, optional "honor" of the player}], optional "id",
        "icon", "open_status", "requirement", "dec", "honor", "applicants" [{"name", optional
        "jid", optional "honor"}] who applied to join."""
        world = self._world()
        members = req.get("members")
        if not isinstance(req.get("army"), str) or not isinstance(members, list) or not members:
            raise ControlError('"army" (a name) and "members" (a list) are required')
        seated = []
        for m in members:
            if not isinstance(m, dict) or not isinstance(m.get("name"), str):
                raise ControlError('each member is {"name", "role"}')
            uid = world.seat_account(m["name"], self._int(m, "uid"))
            if "honor" in m:
                world.update_rows("players", {"uid": uid}, {"honor": self._int(m, "honor")})
            seated.append((uid, self._int(m, "role", default=0, lo=0, hi=2)))
        applicants = []
        for a in req.get("applicants") or []:
            if not isinstance(a, dict) or not isinstance(a.get("name"), str):
                raise ControlError('each applicant is {"name"}')
            uid = world.seat_account(a["name"])
            if "honor" in a:
                world.update_rows("players", {"uid": uid}, {"honor": self._int(a, "honor")})
            applicants.append((uid, self._int(a, "jid")))
        army_id = world.stand_up_army(req["army"], seated, army_id=self._int(req, "id"),
                                      icon=self._int(req, "icon", default=1),
                                      open_status=self._int(req, "open_status", default=2, lo=0, hi=2),
                                      requirement=self._int(req, "requirement", default=0),
                                      dec=str(req.get("dec", "")), honor=self._int(req, "honor", default=0),
                                      applicants=applicants)
        return {"id": army_id, "uids": [uid for uid, _ in seated]}

    def op_world_hero(self, req):
        """Changes one of the player's heroes, named by "id" or "type" (its soul stones, say)."""
        world = self._world()
        uid = self._uid(req)
        if "id" in req:
            where = {"uid": uid, "id": self._int(req, "id")}
        else:
            where = {"uid": uid, "type": self._int(req, "type", required=True)}
        rows = world.rows("heroes", where)
        if not rows:
            raise ControlError("no such hero of this player")
        values = self._set(req)
        if values:
            world.update_rows("heroes", {"id": rows[0]["id"]}, values)
        return {"hero": world.rows("heroes", {"id": rows[0]["id"]})[0]}

    def op_world_rows(self, req):
        where = req.get("where")
        if where is not None and not isinstance(where, dict):
            raise ControlError('"where" must be an object of column: value')
        return {"rows": self._world().rows(req.get("table"), where)}

    def op_snapshot(self, req):
        return {"world": self._world().snapshot()}

    def op_load(self, req):
        if "world" not in req:
            raise ControlError('"world" is required (a snapshot)')
        self._world().load(req["world"])
        return {}

    def op_world_reset(self, req):
        self._world().clear()
        return {}

    # ----- payments and gift codes

    def op_charge(self, req):
        """A recharge of "rune" runes by the player, as the payment side reports it: credited,
        a first purchase not yet made becomes claimable, and the charge notice (1105) is pushed
        to the player's game connections."""
        world = self._world()
        uid = self._uid(req)
        with world.transaction():
            notice = world.charge(uid, self._int(req, "rune", default=100, lo=1))
        lst = self.server.listeners["game"]
        targets = [c for cid, c in lst.conns.items() if self.server.sessions.get(cid) == uid]
        return {"sent": self.server.push_to(targets, notice), "status": world.first_pay_status(uid)}

    def op_world_code(self, req):
        """Keeps the gift code "code" with its "reward" [{"type", "typeId", "count"}]."""
        code, rewards = req.get("code"), req.get("reward")
        if not isinstance(code, str) or not code:
            raise ControlError('"code" must be a non-empty string')
        if not isinstance(rewards, list) or not all(
                isinstance(r, dict) and all(isinstance(r.get(k), int) for k in ("type", "typeId", "count"))
                for r in rewards):
            raise ControlError('"reward" must be a list of {"type", "typeId", "count"}')
        self._world().add_gift_code(code, [{k: r[k] for k in ("type", "typeId", "count")} for r in rewards])
        return {}

    def op_world_sign_in(self, req):
        """Sets this month's sign-in calendar of the player: "signed" days, "streak_taken"
        (bit c: streak reward c taken) and "signed_today" (true: today's sign is done)."""
        world = self._world()
        uid = self._uid(req)
        state = world.set_sign_in(uid, signed=self._int(req, "signed", lo=0),
                                  streak_taken=self._int(req, "streak_taken", lo=0, hi=31),
                                  signed_today=req.get("signed_today"))
        return {"sign_in": state}

    def op_world_first_pay(self, req):
        """Sets the player's first-purchase "status" (0 nothing bought, 1 to claim, 2 taken)."""
        world = self._world()
        uid = self._uid(req)
        world.set_first_pay(uid, self._int(req, "status", required=True, lo=0, hi=2))
        return {"status": world.first_pay_status(uid)}
