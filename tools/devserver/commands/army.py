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
  1091 search            asked {"name"}: the army of exactly that name, keys as 1079; -5 for none
  1090 top armies         "parties" [{"parid", "name", "openStatus", "icon", "curHonor",
                          "curPlayer", "change" (places risen since the ranking was last asked,
                          negative when fallen), "ranking" (1 first)}]: by honour
  1083 applications       "joinList" [{"jid", "pid", "nickyName", "honor"}], the oldest first; a
                          leader or deputy only, -5 otherwise
  1084 decide             asked {"jid", "decision" 1 accept / 0 refuse}: "jid"; accepting needs room
                          in the army and an applicant outside any army; -5 otherwise (the
                          application stays when the army is full)
  1087 welfare            "additions" [3 x {"level", "curDonation" (gathered towards the next
                          level), "nextDonation" (still needed; 0 at the highest level),
                          "addPercent" (a fraction)}] for honour, resource, experience;
                          "everydayRewardStatus", "everyweekRewardStatus" (0 to take, 1 taken);
                          "everydayReward", "everyweekReward" [{"gold", "crystal", "magicCrystal",
                          "rune"}]; -5 outside an army
  1088 donate             asked {"index" 0-2, "type" 0 gold / 1 crystal / 2 magic crystal,
                          "resIndex" 0-5}: takes constant 138+resIndex of that kind, adds constant
                          144+resIndex to the property and to the player's contribution; answers
                          "index", "level", "curDonation", "nextDonation", "addPercent",
                          "donation" (the player's total); -5 at the highest level, outside an
                          army or for a bad choice, the resource's shortfall code without it
  1089 claim              asked {"type" 0 daily / 1 weekly}: "type", the four amounts credited;
                          once a day or a week, -5 otherwise
  1092 ask for support    asked {"dec"}: one open request per member outside its cool-down (constant
                          136 minutes), for the camp's support housing less what it holds; -5
                          otherwise
  1093 support requests   "helpList" [{"pid", "nickyName", "populace" (housing given), "maxPopulace"
                          (housing asked), "time" (ms since asked), "dec", "acceptCount"}]
  1094 give a soldier     asked {"pid", "type"}: one soldier of that type the giver owns and that
                          fits the housing left, to another member's request with fewer than five
                          givers; "donation" (the housing given, added to the contribution); the
                          request closes once full
  1095 clear support cd   "rune" (total after paying the cool-down's price); -5 outside an army
  1096 support cool-down  "cd" (ms left before the player may ask again), "rune" (its price)
  1098 support soldiers   asked {"id": 0 for the player, or a raid rival's pid}: "id" (as asked),
                          "list" [], "soldiers" [{"type", "level", "count"}] (lent by the army),
                          "icon" (the army's icon, -1 without an army)

Leaving or being expelled ends the player's army chat (the chat takes army lines only from
members).
"""

from world import Refused
from world.results import INVALID

from . import fit_list, handler, int_arg, ok
from .battle import army_icon

CMD_ARMY_CREAT = 1078
CMD_MINE_ARMY = 1079
CMD_JOIN_ARMY = 1080
CMD_APPLY_JOIN_ARMY = 1081
CMD_ARMY_EXIT = 1082
CMD_EDIT_ROOT = 1085
CMD_EDIT_ROOT_EXIT = 1086
CMD_JOINLIST_ARMY = 1083
CMD_ARMY_APPLICATION_DECIDE = 1084
CMD_ARMY_GET_WELFARE = 1087
CMD_ARMY_DONATE = 1088
CMD_ARMY_GET_AWARD = 1089
CMD_TOP_ARMY = 1090
CMD_ARMY_SEARCH = 1091
CMD_APPLICATION_SUPPORT = 1092
CMD_APPLICATION_SUPPORT_LIST = 1093
CMD_SUPPORT_SOLDIER = 1094
CMD_CLEAR_SUPPORT_CD = 1095
CMD_SUPPORT_SOLDIER_CDTIME = 1096
CMD_MINE_GROUP_SUPPORT_INFO = 1098
CMD_CHECK_HAVE_ARMY = 1097


@handler(CMD_CHECK_HAVE_ARMY)
def check_have_army(ctx, message):
    return ok(CMD_CHECK_HAVE_ARMY, parid=ctx.world.army_of(ctx.player))


def _army_reply(cmd, army):
    players = ({"pid": m["uid"], "nickyName": m["nick"] or "", "role": m["role"], "honor": m["honor"],
                "rankingChange": 0, "donation": m["contribution"]} for m in army["members"])
    reply = ok(cmd, parid=army["id"], name=army["name"], icon=army["icon"], dec=army["dec"],
               openStatus=army["open_status"], honor=army["requirement"], curHonor=army["honor"])
    return fit_list(reply, "players", players)


@handler(CMD_MINE_ARMY)
def mine_army(ctx, message):
    parid = int_arg(message, "parid", 0)
    army = ctx.world.army_detail(parid)
    if army is None:
        raise Refused(INVALID, f"no army {parid}")
    return _army_reply(CMD_MINE_ARMY, army)


@handler(CMD_ARMY_SEARCH)
def search(ctx, message):
    army = ctx.world.army_by_name(message.get("name"))
    if army is None:
        raise Refused(INVALID, "no army of that name")
    return _army_reply(CMD_ARMY_SEARCH, army)


@handler(CMD_TOP_ARMY)
def top_armies(ctx, message):
    parties = ({"parid": a["id"], "name": a["name"], "openStatus": a["open_status"], "icon": a["icon"],
                "curHonor": a["honor"], "curPlayer": len(a["members"]), "change": a["change"],
                "ranking": a["place"]} for a in ctx.world.army_ranking())
    return fit_list(ok(CMD_TOP_ARMY), "parties", parties)


@handler(CMD_JOINLIST_ARMY)
def applications(ctx, message):
    rows = ({"jid": a["jid"], "pid": a["uid"], "nickyName": a["nick"] or "", "honor": a["honor"]}
            for a in ctx.world.army_applications(ctx.player))
    return fit_list(ok(CMD_JOINLIST_ARMY), "joinList", rows)


@handler(CMD_ARMY_APPLICATION_DECIDE)
def decide(ctx, message):
    jid = int_arg(message, "jid", 0)
    decision = int_arg(message, "decision")
    if decision not in (0, 1):
        raise Refused(INVALID, "decision is 1 or 0")
    ctx.world.decide_application(ctx.player, jid, decision == 1)
    return ok(CMD_ARMY_APPLICATION_DECIDE, jid=jid)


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


def _addition(p):
    return {"level": p["level"], "curDonation": p["progress"], "nextDonation": p["need"],
            "addPercent": p["bonus"]}


def _reward(amounts):
    return {"gold": amounts["gold"], "crystal": amounts["crystal"], "magicCrystal": amounts["magic"],
            "rune": amounts["rune"]}


@handler(CMD_ARMY_GET_WELFARE)
def welfare(ctx, message):
    additions = [_addition(p) for p in ctx.world.army_welfare(ctx.player)]
    rewards = ctx.world.army_rewards(ctx.player)
    return ok(CMD_ARMY_GET_WELFARE, additions=additions,
              everydayRewardStatus=int(rewards["daily_taken"]), everyweekRewardStatus=int(rewards["weekly_taken"]),
              everydayReward=[_reward(rewards["daily"])], everyweekReward=[_reward(rewards["weekly"])])


@handler(CMD_ARMY_DONATE)
def donate(ctx, message):
    index = int_arg(message, "index")
    prop, total = ctx.world.donate(ctx.player, index, int_arg(message, "type"), int_arg(message, "resIndex"))
    return ok(CMD_ARMY_DONATE, index=index, donation=total, **_addition(prop))


@handler(CMD_ARMY_GET_AWARD)
def claim(ctx, message):
    kind = int_arg(message, "type")
    if kind not in (0, 1):
        raise Refused(INVALID, "type is 0 or 1")
    amounts = ctx.world.claim_army_reward(ctx.player, kind == 1)
    return ok(CMD_ARMY_GET_AWARD, type=kind, **_reward(amounts))


@handler(CMD_APPLICATION_SUPPORT)
def ask_support(ctx, message):
    ctx.world.ask_support(ctx.player, message.get("dec", ""))
    return ok(CMD_APPLICATION_SUPPORT)


@handler(CMD_APPLICATION_SUPPORT_LIST)
def support_requests(ctx, message):
    rows = ({"pid": r["uid"], "nickyName": r["nick"], "populace": r["populace"], "maxPopulace": r["max"],
             "time": r["time"], "dec": r["dec"], "acceptCount": len(r["givers"])}
            for r in ctx.world.support_requests(ctx.player))
    return fit_list(ok(CMD_APPLICATION_SUPPORT_LIST), "helpList", rows)


@handler(CMD_SUPPORT_SOLDIER)
def give_soldier(ctx, message):
    given = ctx.world.give_support(ctx.player, int_arg(message, "pid", 0), int_arg(message, "type", -1))
    return ok(CMD_SUPPORT_SOLDIER, donation=given)


@handler(CMD_CLEAR_SUPPORT_CD)
def clear_support_cd(ctx, message):
    return ok(CMD_CLEAR_SUPPORT_CD, rune=ctx.world.clear_support_cool_down(ctx.player))


@handler(CMD_SUPPORT_SOLDIER_CDTIME)
def support_cool_down(ctx, message):
    left, price = ctx.world.support_cool_down(ctx.player)
    return ok(CMD_SUPPORT_SOLDIER_CDTIME, cd=left, rune=price)


@handler(CMD_MINE_GROUP_SUPPORT_INFO)
def support_soldiers(ctx, message):
    asked = int_arg(message, "id") or 0
    whose = asked if asked > 0 else ctx.player
    # A raid asks its rival's too: the battle reads "soldiers" and the army's "icon".
    soldiers = [{"type": t, "level": lv, "count": n} for t, lv, n in ctx.world.received_soldiers(whose)]
    return ok(CMD_MINE_GROUP_SUPPORT_INFO, id=asked, list=[], soldiers=soldiers, icon=army_icon(ctx, whose))
