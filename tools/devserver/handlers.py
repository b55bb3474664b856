"""The table of command handlers.

A handler takes (ctx, message) and returns the reply (a dict), a list of
messages to write in order, or None for no reply. ctx offers:
  ctx.listener   "login" or "game"
  ctx.conn       the connection id
  ctx.config     the parsed host configuration
  ctx.state      one dict shared by all handlers for the life of the server
  ctx.push(message, listener=None, conn=None)  write a message to clients now
  ctx.log        the server's logger (never give it a message body)
Handlers run on the server's only thread; they must not block.
"""

HANDLERS = {}


def handler(*cmds):
    """Registers the decorated function for each given cmd."""

    def register(fn):
        for cmd in cmds:
            if cmd in HANDLERS:
                raise ValueError(f"cmd {cmd} already has a handler")
            HANDLERS[cmd] = fn
        return fn

    return register


def ok(cmd, **keys):
    reply = {"cmd": cmd, "result": 0}
    reply.update(keys)
    return reply


CMD_PING = 7
CMD_RECONNECT = 9


@handler(CMD_PING)
def ping(ctx, message):
    return ok(CMD_PING)


@handler(CMD_RECONNECT)
def reconnect(ctx, message):
    # The account check belongs with the accounts of the world; until then the
    # protocol core takes every reconnection.
    return ok(CMD_RECONNECT)
