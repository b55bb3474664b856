"""The table of command handlers, filled by the area modules of this package.

A module registers a handler with @handler(cmd): the function takes
(ctx, message) and returns the reply (a dict), a list of messages to write in
order, or None for no reply. ctx offers:
  ctx.listener   "login" or "game"
  ctx.conn       the connection id
  ctx.config     the parsed host configuration
  ctx.ports      the listeners' ports
  ctx.world      the game world (read and change it only through its methods)
  ctx.player     the uid logged in on this connection, or None
  ctx.log_in(uid)  binds the connection to a player
  ctx.push(message, listener=None, conn=None)  write a message to clients now
  ctx.log        the server's logger (never give it a message body)
A handler runs inside one world transaction, committed before its reply is
written; raising world.Refused(code) rolls the request back and answers
{"cmd": C, "result": code}. Handlers run on the server's only thread and
must not block.

Each module lists, next to its handlers, the keys of the replies in the form
the client reads them.
"""

import importlib
import json
import pkgutil

import protocol


class Command:
    __slots__ = ("cmd", "fn", "player", "area")

    def __init__(self, cmd, fn, player, area):
        self.cmd = cmd
        self.fn = fn
        self.player = player
        self.area = area


HANDLERS = {}


def handler(*cmds, player=True):
    """Registers the decorated function for each given cmd. player=False for
    commands asked before a login (the login road itself, ping)."""

    def register(fn):
        area = fn.__module__.rsplit(".", 1)[-1]
        for cmd in cmds:
            if cmd in HANDLERS:
                raise ValueError(f"cmd {cmd} already has a handler (in {HANDLERS[cmd].area})")
            HANDLERS[cmd] = Command(cmd, fn, player, area)
        return fn

    return register


def ok(cmd, **keys):
    reply = {"cmd": cmd, "result": 0}
    reply.update(keys)
    return reply


def fit_list(reply, key, rows):
    """reply with reply[key] the longest head of rows whose text still fits one frame:
    the client reads no frame above the limit, and a list drawn from the world can grow
    past it. Rows are taken in the order given."""
    reply = dict(reply, **{key: []})
    room = protocol.MAX_BODY - len(protocol.message_text(reply))
    taken = []
    for row in rows:
        size = len(json.dumps(row, ensure_ascii=False, separators=(",", ":")).encode("utf-8")) + (1 if taken else 0)
        if size > room:
            break
        room -= size
        taken.append(row)
    reply[key] = taken
    return reply


def int_arg(message, key, default=None):
    """An integer request value (bools are not numbers here), or default."""
    value = message.get(key, default)
    if isinstance(value, bool) or not isinstance(value, int):
        return default
    return value


def load_all():
    """Imports every area module once, which registers its commands."""
    for info in pkgutil.iter_modules(__path__):
        importlib.import_module(f"{__name__}.{info.name}")
    return HANDLERS
