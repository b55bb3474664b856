"""The campaign map and stamina. Replies, in the keys the client reads:

  2000 level list      "fbs" [{"id", "open", "star", "gold", "crystal"}] (the forty levels in
                       order, ids 0-39; the first is always open, each next one once the one
                       before has stars), "chapters" [{"status" (0 not earned, 1 claimable,
                       2 claimed), "reward" [{"type", "typeId", "count"}]}] (four)
  2001 level info      asked {"fb"}: "fb", "gold", "crystal", "skillPoint", "exp", "soul" (a
                       hero type; only on levels that give a soul stone), "costPower",
                       "heroList" [{"type", "quality", "level"}], "soldierList" [{"type",
                       "level", "count", "iconLevel"}], "mainLevel", "mainHP", "mainDF",
                       "wallHP", "wallDF", "resHP", "resDF" (refused -5 for a level that is not
                       open)
  2060 chapter reward  asked {"id"}: "id", "reward" (refused -5 for a chapter not won yet and for
                       one claimed already)
  1513 buy stamina     "power" (the stamina after the purchase), "moreTime"; costs the runes of
                       constant 175, three purchases a day (refused -5 without one left, -10
                       without the runes)

Stamina grows one point per constant 174 minutes of the server clock up to the main camp's cap;
world.campaign.settle_power brings it up to date.
"""

from world import campaign

from . import handler, int_arg, ok

CMD_PVE_LEVEL_LIST = 2000
CMD_PVE_LEVEL_INFO = 2001
CMD_GET_PVE_CHAPTER_REWARD = 2060
CMD_BUY_POWER = 1513


@handler(CMD_PVE_LEVEL_LIST)
def level_list(ctx, message):
    fbs, chapters = campaign.level_list(ctx.world, ctx.player)
    return ok(CMD_PVE_LEVEL_LIST, fbs=fbs, chapters=chapters)


@handler(CMD_PVE_LEVEL_INFO)
def level_info(ctx, message):
    return ok(CMD_PVE_LEVEL_INFO, **campaign.level_info(ctx.world, ctx.player, int_arg(message, "fb")))


@handler(CMD_GET_PVE_CHAPTER_REWARD)
def chapter_reward(ctx, message):
    chapter = int_arg(message, "id")
    rewards = campaign.claim_chapter(ctx.world, ctx.player, chapter)
    return ok(CMD_GET_PVE_CHAPTER_REWARD, id=chapter, reward=rewards)


@handler(CMD_BUY_POWER)
def buy_power(ctx, message):
    power = campaign.buy_power(ctx.world, ctx.player)
    _, more = campaign.settle_power(ctx.world, ctx.player)
    return ok(CMD_BUY_POWER, power=power, moreTime=more)
