"""Line-ups, the raid rival and the raid start. Replies, in the keys the client reads:

  2002 line-up      asked {"id": 0 own, or a rival's pid}: "id" (as asked), "heros"
                    [{"id", "type", "level", "quality"}] (own: the three slots, id 0 for an
                    empty one; a rival's: only filled slots), "soldiers" [{"type", "level",
                    "count"}] (chosen types the army still holds), "additions" [3 floats],
                    "icon" (army icon, -1 without an army), the side's buildings "mainLevel",
                    "mainHP", "mainDF", "wallHP", "wallDF", "resHP", "resDF" (from its main
                    camp's level) and, for a rival, its lootable "gold", "crystal",
                    "magicCrystal" (a tenth of each, as 2007 shows); -5 for an id naming no
                    player
  2003 save heroes  {"setting": [3 hero ids, 0 empty]}: {} (-5 unless three ids of owned
                    heroes, each at most once; nothing is changed then)
  2004 save soldiers {"setting": [soldier types]}: {} (-5 for more than six, a repeat or a
                    type the army does not hold)
  2007 find rival   "id" (int64, the rival's pid), "nickName", "honor", "ranking",
                    "fighting" (the rival's line-up heroes), "gold", "crystal",
                    "magicCrystal" (a tenth of each), "guildName"; -50 (no rival found) when no
                    other player exists. Asked {"type": 1, "id": a defence report}: that report's
                    attacker (revenge; -5 unless the player's own defence report with revenge open)
  2008 raid start   {"id": rival pid}: "online" (0 when the id names no player), "status"
                    (0 may be raided, 1-3 the rival's raid guard); an accepted start makes
                    the rival's line-up heroes readable by 1502
"""

from world import Refused
from world import rules as R
from world.results import INVALID, NO_RIVAL

from . import handler, int_arg, ok

CMD_GET_FIGHT_CONFIGURATION = 2002
CMD_SAVE_HERO_CONFIG = 2003
CMD_SAVE_SOLDIER_CONFIG = 2004
CMD_FIND_RIVAL = 2007
CMD_PVP_START = 2008

ADDITIONS = [0.0, 0.0, 0.0]
LOOT_SHARE_DIVISOR = 10


def battle_buildings(ctx, uid):
    """The camp, wall and storages a side fights with, grown with its main camp's level."""
    level = max((b["level"] for b in ctx.world.rows("buildings", {"uid": uid}) if b["type"] == R.MAIN_CAMP),
                default=1)
    return {"mainLevel": level, "mainHP": 1000 + 200 * level, "mainDF": 10 * level,
            "wallHP": 600 + 100 * level, "wallDF": 5 * level, "resHP": 400 + 50 * level, "resDF": 3 * level}


def _known_player(ctx, uid):
    return bool(ctx.world.rows("players", {"uid": uid}))


def army_icon(ctx, uid):
    army = ctx.world.army_of(uid)
    rows = ctx.world.rows("armies", {"id": army}) if army else []
    return rows[0]["icon"] if rows else -1


def _lineup_heroes(ctx, uid, own):
    heroes = {h["id"]: h for h in ctx.world.heroes(uid)}
    out = []
    for hid in ctx.world.lineup_heroes(uid):
        h = heroes.get(hid)
        if h is None:
            if own:
                out.append({"id": 0, "type": -1, "level": 0, "quality": 0})
            continue
        out.append({"id": h["id"], "type": h["type"], "level": h["level"], "quality": h["star"]})
    return out


def fighting_value(ctx, uid):
    """The player's fighting value as the client counts it: the ability of each owned line-up
    hero plus the fighting value of the equipment it wears."""
    total = 0
    for hid in ctx.world.lineup_heroes(uid):
        if not hid:
            continue
        detail = ctx.world.hero_detail(uid, hid)
        if detail["hero"]["status"] != 1:
            continue
        total += detail["ability"]
        for piece in detail["equips"]:
            row = ctx.world.rules.equipment.get((piece["equip"], piece["level"])) or {}
            value = row.get("fighting", 0)
            total += int(value) if isinstance(value, (int, float)) and not isinstance(value, bool) else 0
    return total


@handler(CMD_GET_FIGHT_CONFIGURATION)
def fight_configuration(ctx, message):
    asked = int_arg(message, "id", 0)
    uid = ctx.player if asked <= 0 else asked
    if asked > 0 and not _known_player(ctx, uid):
        raise Refused(INVALID, "no such player")
    extra = battle_buildings(ctx, uid)
    if asked > 0:
        have = ctx.world.resources(uid)
        extra.update(gold=have["gold"] // LOOT_SHARE_DIVISOR, crystal=have["crystal"] // LOOT_SHARE_DIVISOR,
                     magicCrystal=have["magic"] // LOOT_SHARE_DIVISOR)
    return ok(CMD_GET_FIGHT_CONFIGURATION, id=asked, heros=_lineup_heroes(ctx, uid, asked <= 0),
              soldiers=ctx.world.lineup_soldiers(uid), additions=ADDITIONS, icon=army_icon(ctx, uid), **extra)


@handler(CMD_SAVE_HERO_CONFIG)
def save_hero_config(ctx, message):
    ctx.world.save_lineup_heroes(ctx.player, message.get("setting"))
    return ok(CMD_SAVE_HERO_CONFIG)


@handler(CMD_SAVE_SOLDIER_CONFIG)
def save_soldier_config(ctx, message):
    ctx.world.save_lineup_soldiers(ctx.player, message.get("setting"))
    return ok(CMD_SAVE_SOLDIER_CONFIG)


@handler(CMD_FIND_RIVAL)
def find_rival(ctx, message):
    if int_arg(message, "type", 0) == 1:
        uid = ctx.world.revenge_rival(ctx.player, int_arg(message, "id"))
        rival = ctx.world.rows("players", {"uid": uid})[0]
    else:
        others = [p for p in ctx.world.rows("players") if p["uid"] != ctx.player]
        if not others:
            # Its own code, whose error text tells the player there is nobody to raid.
            raise Refused(NO_RIVAL, "no rival")
        rival = others[0]
        uid = rival["uid"]
    res = ctx.world.resources(uid)
    army = ctx.world.army_of(uid)
    names = ctx.world.rows("armies", {"id": army}) if army else []
    return ok(CMD_FIND_RIVAL, id=uid, nickName=rival.get("nick") or "", honor=rival.get("honor") or 0,
              ranking=rival.get("ranking") or 0, fighting=fighting_value(ctx, uid), gold=res["gold"] // 10,
              crystal=res["crystal"] // 10, magicCrystal=res["magic"] // 10,
              guildName=names[0]["name"] if names else "")


@handler(CMD_PVP_START)
def pvp_start(ctx, message):
    rival = int_arg(message, "id")
    if rival is None:
        raise Refused(INVALID, '"id" must be an integer')
    if rival == ctx.player or not _known_player(ctx, rival):
        return ok(CMD_PVP_START, online=0, status=0)
    status = ctx.world.raid_guard(rival)
    if status == 0:
        ctx.world.set_raid_target(ctx.player, rival)
    return ok(CMD_PVP_START, online=1, status=status)
