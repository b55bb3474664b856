"""Heroes and their skills. Requests name a hero by "hid" (int64; "id" for
1511). Replies, in the keys the client reads:

  1501 hero list        "heros" [{"id", "type", "level", "quality" (stars), "soul", "status"
                        (0 not yet, 1 owned), "unlockType" (0 main camp level), "unlockReq"}],
                        "newOpenHeros" [ids owned but not yet presented]
  1502 hero detail      "hid", "id", "ability", "type", "level", "quality", "exp", "cd",
                        "totalCd" (ms), "cdCost" (runes), "upLevelExp", "upStarSoul",
                        "upStarType" (resource kind), "upStarCost", "skills" [{"type" (skill
                        id), "level" (0 locked), "lock" (hero level opening it), "limit"}]
                        (three active slots, then the passive), "equips" [{"type" (slot),
                        "index", "level"}]
  1503 training         "hid", "exp", "level", "cd" (ms), "crystal" (total after paying)
                        (-5 cool-down at its cap or highest level, -8 crystal short)
  1504 clear cool-down  "hid", "rune" (-5 no cool-down, -10 runes short)
  1505 star-up          "hid", "gold", "crystal", "magicCrystal", "rune"
                        (-5 all stars or soul stones short, -7 gold short)
  1506 new heroes shown {} (the heroes of "newOpenHeros" are no longer new)
  1511 skill level-up   "id", "index", "level" (-5 locked, at its limit or no such slot,
                        -93 skill points short, -7/-8 its resource short)
  1512 buy skill points "rune", "skillPoint" (constant 177 points for constant 178 runes)

1502 also reads a line-up hero of the player's accepted raid rival (2008); any
other hero id that is not one of the player's is refused with -5; 1503 to 1505
and 1511 also refuse a hero that has not joined yet.
"""

from world import Refused
from world.results import INVALID

from . import handler, int_arg, ok
from .home import _totals

CMD_HERO_LIST = 1501
CMD_ASK_HERO_INFO = 1502
CMD_HERO_TRAINING = 1503
CMD_HERO_CLEAR_TRAINING_CD = 1504
CMD_HERO_STRENGTHEN = 1505
CMD_SHOW_NEW_HERO = 1506
CMD_SKILL_UPDATE = 1511
CMD_BUY_SKILL_POINT = 1512

# Resource names of the world -> the kind numbers the client counts in.
KIND_NUMBER = {"gold": 0, "crystal": 1, "magic": 2, "rune": 3}


def _hero_id(message, key="hid"):
    hid = int_arg(message, key)
    if hid is None:
        raise Refused(INVALID, f'"{key}" must be an integer')
    return hid


@handler(CMD_HERO_LIST)
def hero_list(ctx, message):
    heroes = ctx.world.heroes(ctx.player)
    items = [{"id": h["id"], "type": h["type"], "level": h["level"], "quality": h["star"], "soul": h["soul"],
              "status": h["status"], "unlockType": h["unlock_type"], "unlockReq": h["unlock_req"]} for h in heroes]
    return ok(CMD_HERO_LIST, heros=items, newOpenHeros=ctx.world.new_heroes(ctx.player))


def detail_reply(d):
    h = d["hero"]
    return ok(
        CMD_ASK_HERO_INFO,
        hid=h["id"],
        id=h["id"],
        ability=d["ability"],
        type=h["type"],
        level=h["level"],
        quality=h["star"],
        exp=h["exp"],
        cd=d["cd"],
        totalCd=d["total_cd"],
        cdCost=d["cd_cost"],
        upLevelExp=d["level_exp"],
        upStarSoul=d["star_soul"],
        upStarType=KIND_NUMBER[d["star_kind"]],
        upStarCost=d["star_price"],
        skills=[{"type": s["id"], "level": s["level"], "lock": s["lock"], "limit": s["limit"]} for s in d["skills"]],
        equips=[{"type": e["slot"], "index": e["equip"], "level": e["level"]} for e in d["equips"]],
    )


@handler(CMD_ASK_HERO_INFO)
def ask_hero_info(ctx, message):
    hid = _hero_id(message)
    # A raid asks the details of its rival's line-up heroes as well.
    owner = ctx.world.raid_hero_owner(ctx.player, hid) or ctx.player
    return detail_reply(ctx.world.hero_detail(owner, hid))


@handler(CMD_HERO_TRAINING)
def hero_training(ctx, message):
    d = ctx.world.train_hero(ctx.player, _hero_id(message))
    h = d["hero"]
    return ok(CMD_HERO_TRAINING, hid=h["id"], exp=h["exp"], level=h["level"], cd=d["cd"],
              crystal=ctx.world.resources(ctx.player)["crystal"])


@handler(CMD_HERO_CLEAR_TRAINING_CD)
def hero_clear_training_cd(ctx, message):
    hid = _hero_id(message)
    ctx.world.clear_hero_cd(ctx.player, hid)
    return ok(CMD_HERO_CLEAR_TRAINING_CD, hid=hid, rune=ctx.world.resources(ctx.player)["rune"])


@handler(CMD_HERO_STRENGTHEN)
def hero_strengthen(ctx, message):
    hid = _hero_id(message)
    ctx.world.star_up_hero(ctx.player, hid)
    return ok(CMD_HERO_STRENGTHEN, hid=hid, **_totals(ctx.world.resources(ctx.player)))


@handler(CMD_SHOW_NEW_HERO)
def show_new_hero(ctx, message):
    ctx.world.mark_heroes_shown(ctx.player)
    return ok(CMD_SHOW_NEW_HERO)


@handler(CMD_SKILL_UPDATE)
def skill_update(ctx, message):
    hid, index = _hero_id(message, "id"), int_arg(message, "index")
    level = ctx.world.raise_skill(ctx.player, hid, index)
    return ok(CMD_SKILL_UPDATE, id=hid, index=index, level=level)


@handler(CMD_BUY_SKILL_POINT)
def buy_skill_point(ctx, message):
    ctx.world.buy_skill_points(ctx.player)
    r = ctx.world.resources(ctx.player)
    return ok(CMD_BUY_SKILL_POINT, rune=r["rune"], skillPoint=r["skill_point"])
