"""Armies. Replies, in the keys the client reads:

  1097 has an army        "parid" int64: the player's army, 0 for none
  1079 an army            asked {"parid"}: "parid", "name", "icon", "dec", "openStatus", "honor",
                          "curHonor", "players" [{"pid", "nickyName", "role", "honor",
                          "rankingChange", "donation"}]; refused -5 for an army that does not exist
  1095 clear support cd   "rune" (total after paying); refused -5 outside an army
"""

from world import Refused
from world.results import INVALID

from . import fit_list, handler, int_arg, ok

CMD_CHECK_HAVE_ARMY = 1097
CMD_MINE_ARMY = 1079
CMD_CLEAR_SUPPORT_CD = 1095


@handler(CMD_CHECK_HAVE_ARMY)
def check_have_army(ctx, message):
    return ok(CMD_CHECK_HAVE_ARMY, parid=ctx.world.army_of(ctx.player))


@handler(CMD_MINE_ARMY)
def mine_army(ctx, message):
    parid = int_arg(message, "parid", 0)
    record = ctx.world.army_record(parid)
    if record is None:
        raise Refused(INVALID, f"no army {parid}")
    army, members = record
    players = ({"pid": m["uid"], "nickyName": m["nick"] or "", "role": m["role"], "honor": m["honor"],
                "rankingChange": 0, "donation": m["contribution"]} for m in members)
    reply = ok(CMD_MINE_ARMY, parid=army["id"], name=army["name"], icon=army["icon"], dec="", openStatus=1,
               honor=0, curHonor=army["honor"])
    return fit_list(reply, "players", players)


@handler(CMD_CLEAR_SUPPORT_CD)
def clear_support_cd(ctx, message):
    if not ctx.world.army_of(ctx.player):
        raise Refused(INVALID, "not in an army")
    return ok(CMD_CLEAR_SUPPORT_CD, rune=ctx.world.resources(ctx.player)["rune"])
