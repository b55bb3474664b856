"""Line-ups and the raid rival. Replies, in the keys the client reads:

  2002 line-up      asked {"id": 0 own, or a rival's pid}: "id", "heros" [] (hero ids in the
                    line-up's slots), "soldiers" [], "additions" [] (the sample world keeps
                    no line-ups yet)
  2007 find rival   "id" (int64, the rival's pid), "nickName", "honor", "ranking",
                    "fighting", "gold", "crystal", "magicCrystal", "guildName"; refused -5
                    when no other player exists
"""

from world import Refused
from world.results import INVALID

from . import handler, int_arg, ok

CMD_GET_FIGHT_CONFIGURATION = 2002
CMD_FIND_RIVAL = 2007


@handler(CMD_GET_FIGHT_CONFIGURATION)
def fight_configuration(ctx, message):
    return ok(CMD_GET_FIGHT_CONFIGURATION, id=int_arg(message, "id", 0), heros=[], soldiers=[], additions=[])


@handler(CMD_FIND_RIVAL)
def find_rival(ctx, message):
    others = [p for p in ctx.world.rows("players") if p["uid"] != ctx.player]
    if not others:
        raise Refused(INVALID, "no rival")
    rival = others[0]
    res = ctx.world.resources(rival["uid"])
    return ok(CMD_FIND_RIVAL, id=rival["uid"], nickName=rival.get("nick") or "", honor=rival.get("honor") or 0,
              ranking=1, fighting=0, gold=res["gold"] // 10, crystal=res["crystal"] // 10,
              magicCrystal=res["magic"] // 10, guildName="")
