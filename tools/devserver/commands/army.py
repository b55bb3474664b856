"""Armies. Replies, in the keys the client reads:

  1097 has an army        "parid" int64: the player's army, 0 for none
  1079 an army            asked {"parid"}: "parid", "name", "icon", "dec", "openStatus", "honor"
                          (honour asked of a new member), "curHonor", "players" [{"pid", "nickyName",
                          "role" (0 member, 1 deputy, 2 leader), "honor", "rankingChange",
                          "donation"}]; refused -5 for an army that does not exist
  1080 armies to join     "parties" [{"parid", "name", "icon", "dec", "openStatus", "honor",
                          "curHonor", "curPlayer"}]: open armies with room, the most honoured first
  1078 found or edit      asked {"name", "icon", "dec", "openStatus", "honor"}: "parid". Outside an
                          army it founds one (a new name of 1-16 showable characters, icon 1-10, an
                          army camp at level 3 or more, constant 166 runes: -10 without them, -4 for
                          a name taken or unshowable); a leader or deputy edits all but the name,
                          free; -5 otherwise
  1081 join               asked {"parid"}: "status" 1 joined (open status 2), 0 an application
                          filed (open status 1), "parid"; -5 for a closed or full army, too little
                          honour or a player already in an army
  1082 leave              {}: a leaving leader hands the lead to a deputy, else the oldest member;
                          the last one out closes the army; -5 outside an army
  1085 change a role      asked {"pid", "up" 1 promote / 0 demote}: a leader promotes a member or
                          demotes a deputy, a deputy promotes a member; -5 otherwise
  1086 expel              asked {"pid"}: a leader expels a member or a deputy, a deputy a member
  1095 clear support cd   "rune" (total after paying); refused -5 outside an army

Leaving or being expelled ends the player's army chat (the chat takes army lines only from
members).
"""

from world import Refused
from world.results import INVALID

from . import fit_list, handler, int_arg, ok

CMD_ARMY_CREAT = 1078
CMD_MINE_ARMY = 1079
CMD_JOIN_ARMY = 1080
CMD_APPLY_JOIN_ARMY = 1081
CMD_ARMY_EXIT = 1082
CMD_EDIT_ROOT = 1085
CMD_EDIT_ROOT_EXIT = 1086
CMD_CLEAR_SUPPORT_CD = 1095
CMD_CHECK_HAVE_ARMY = 1097


@handler(CMD_CHECK_HAVE_ARMY)
def check_have_army(ctx, message):
    return ok(CMD_CHECK_HAVE_ARMY, parid=ctx.world.army_of(ctx.player))


@handler(CMD_MINE_ARMY)
def mine_army(ctx, message):
    parid = int_arg(message, "parid", 0)
    army = ctx.world.army_detail(parid)
    if army is None:
        raise Refused(INVALID, f"no army {parid}")
    players = ({"pid": m["uid"], "nickyName": m["nick"] or "", "role": m["role"], "honor": m["honor"],
                "rankingChange": 0, "donation": m["contribution"]} for m in army["members"])
    reply = ok(CMD_MINE_ARMY, parid=army["id"], name=army["name"], icon=army["icon"], dec=army["dec"],
               openStatus=army["open_status"], honor=army["requirement"], curHonor=army["honor"])
    return fit_list(reply, "players", players)


@handler(CMD_JOIN_ARMY)
def armies_to_join(ctx, message):
    parties = ({"parid": a["id"], "name": a["name"], "icon": a["icon"], "dec": a["dec"],
                "openStatus": a["open_status"], "honor": a["requirement"], "curHonor": a["honor"],
                "curPlayer": len(a["members"])} for a in ctx.world.open_armies(ctx.player))
    return fit_list(ok(CMD_JOIN_ARMY), "parties", parties)


def _text_arg(message, key):
    value = message.get(key, "")
    return value if isinstance(value, str) else None


@handler(CMD_ARMY_CREAT)
def found_or_edit(ctx, message):
    icon, open_status, honor = (int_arg(message, k) for k in ("icon", "openStatus", "honor"))
    dec = _text_arg(message, "dec")
    if ctx.world.army_of(ctx.player):
        parid = ctx.world.edit_army(ctx.player, icon, dec, open_status, honor)
    else:
        parid = ctx.world.found_army(ctx.player, _text_arg(message, "name"), icon, dec, open_status, honor)
    return ok(CMD_ARMY_CREAT, parid=parid)


@handler(CMD_APPLY_JOIN_ARMY)
def join(ctx, message):
    parid = int_arg(message, "parid", 0)
    status = ctx.world.join_army(ctx.player, parid)
    return ok(CMD_APPLY_JOIN_ARMY, status=status, parid=parid)


@handler(CMD_ARMY_EXIT)
def leave(ctx, message):
    ctx.world.leave_army(ctx.player)
    return ok(CMD_ARMY_EXIT)


@handler(CMD_EDIT_ROOT)
def change_role(ctx, message):
    up = int_arg(message, "up")
    if up not in (0, 1):
        raise Refused(INVALID, "up is 1 or 0")
    ctx.world.change_role(ctx.player, int_arg(message, "pid", 0), up == 1)
    return ok(CMD_EDIT_ROOT)


@handler(CMD_EDIT_ROOT_EXIT)
def expel(ctx, message):
    ctx.world.expel_member(ctx.player, int_arg(message, "pid", 0))
    return ok(CMD_EDIT_ROOT_EXIT)


@handler(CMD_CLEAR_SUPPORT_CD)
def clear_support_cd(ctx, message):
    if not ctx.world.army_of(ctx.player):
        raise Refused(INVALID, "not in an army")
    return ok(CMD_CLEAR_SUPPORT_CD, rune=ctx.world.resources(ctx.player)["rune"])
