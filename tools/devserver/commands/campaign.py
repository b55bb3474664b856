"""The campaign map and stamina. Replies, in the keys the client reads:

  2000 level list      "fbs" [{"id", "open", "star", "gold", "crystal"}] (levels in order; the
                       first is always open), "chapters" [{"status", "reward" [{"type",
                       "typeId", "count"}]}]
  2060 chapter reward  asked {"id"}: "id" (refused -5 for a chapter that is not claimable)
  1513 buy stamina     "power" (the stamina after the purchase); the runes are the client's
                       constant 175
"""

from world import Refused
from world.results import INVALID

from . import handler, int_arg, ok

CMD_PVE_LEVEL_LIST = 2000
CMD_GET_PVE_CHAPTER_REWARD = 2060
CMD_BUY_POWER = 1513

LEVELS = 10
STAMINA_BOUGHT = 30


@handler(CMD_PVE_LEVEL_LIST)
def level_list(ctx, message):
    played = {r["level_id"]: r for r in ctx.world.rows("campaign", {"uid": ctx.player})}
    fbs = []
    for level in range(1, LEVELS + 1):
        row = played.get(level)
        opened = level == 1 or (level - 1) in played
        fbs.append({"id": level, "open": 1 if opened else 0, "star": row["stars"] if row else 0,
                    "gold": 100 * level, "crystal": 50 * level})
    return ok(CMD_PVE_LEVEL_LIST, fbs=fbs, chapters=[{"status": 0, "reward": []}])


@handler(CMD_GET_PVE_CHAPTER_REWARD)
def chapter_reward(ctx, message):
    raise Refused(INVALID, f"chapter {int_arg(message, 'id')} is not claimable")


@handler(CMD_BUY_POWER)
def buy_power(ctx, message):
    player = ctx.world.player(ctx.player)
    power = (player.get("power") or 0) + STAMINA_BOUGHT
    ctx.world.update_rows("players", {"uid": ctx.player}, {"power": power})
    return ok(CMD_BUY_POWER, power=power)
