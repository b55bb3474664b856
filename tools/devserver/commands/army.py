"""Armies. Replies, in the keys the client reads:

  1097 has an army  "parid" int64: the player's army, 0 for none
"""

from . import handler, ok

CMD_CHECK_HAVE_ARMY = 1097


@handler(CMD_CHECK_HAVE_ARMY)
def check_have_army(ctx, message):
    return ok(CMD_CHECK_HAVE_ARMY, parid=ctx.world.army_of(ctx.player))
