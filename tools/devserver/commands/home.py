"""The home base: the building list, a building's detail, builds and upgrades.

Requests name a building by "id" (int64). Replies, in the keys the client reads:

  1003 building list  "buildings" [{"id", "type", "level", "status" (0 normal,
                      1 being built, 3 locked, 4 may be built), "x", "y", "remain" (ms),
                      "openLevel", "gold", "crystal", "magicCrystal", "rune" (cost of the
                      next level), "costTime" (ms), "maxValue", "maxCacheTime",
                      "maxCapacity" [3], "maxPopulation"}]
  1004 detail         "id", "value", "capacity" [3], "openId" [] (a barracks: the soldier
                      types it trains), "dec", "next_value", "next_capacity" [3],
                      "next_openId" [] (at the next level), "costTime" (ms), "next_gold",
                      "next_crystal", "next_magic", "next_rune", "next_openLevel",
                      producers also "outputTime" (ms), "cacheTime", "nextCacheTime", "remain";
                      "nextSoldier" []
  1006 build/upgrade  "id", "costTime" (ms, 0 = done at once), "gold", "crystal",
                      "magicCrystal", "rune" (the totals after paying)
                      refused: -5 not possible now, -6 main camp too low, -89 no free
                      worker, -10 runes, -7/-8/-9 gold/crystal/magic crystal (then the
                      push 1107 "gold", "crystal", "magicCrystal", "skillPoint" missing,
                      "rune" their price)
  1007 speed-up       "id", "rune" (total after paying; the price is what the client's box shows
                      for the time left, world.rules.runes_for_time; -10 too few runes)
  1005 main camp      asked {"mainLevel"}: "mainLevel", "mainHP", "mainDF", "wallHP", "wallDF",
                      "resHP", "resDF", "heroUpLevelCost", "heroGainExp", "maxPower"
  1008 cancel         "id", "gold", "crystal", "magicCrystal", "rune" (totals after the refund:
                      the share of the cost that constant 52 names, as the cancel box says)
  1020 collect        "id", "value" (credited, at most the store's room), "remain" (left in
                      the producer); -5 for a building that produces nothing now

A build finishes on the server clock: the next read after its time shows the
new level and the worker free again.
"""

from world import Refused
from world import rules as R
from world.results import INVALID

from . import handler, int_arg, ok
from .battle import army_icon

CMD_ASK_BUILDING_LIST = 1003
CMD_BUILDING_DETAIL = 1004
CMD_BUILDING_UPGRADE = 1006
CMD_BUILDING_SPEED_UP = 1007
CMD_GET_MAIN_BUILDING_DETAIL = 1005
CMD_BUILDING_CANCEL = 1008
CMD_COLLECT_RESOURCE = 1020
# The tutorial's step once its home part is over.
TUTORIAL_DONE_STEP = 8


def _building_id(message):
    bid = int_arg(message, "id")
    if bid is None:
        raise Refused(INVALID, '"id" must be an integer')
    return bid


def _padded(values):
    return (list(values) + [0, 0, 0])[: max(3, len(values))]


def _totals(resources):
    return {"gold": resources["gold"], "crystal": resources["crystal"], "magicCrystal": resources["magic"], "rune": resources["rune"]}


@handler(CMD_ASK_BUILDING_LIST)
def ask_building_list(ctx, message):
    rules = ctx.world.rules
    items = []
    for b in ctx.world.building_list(ctx.player):
        top = b["max_level"]
        items.append(
            {
                "id": b["id"],
                "type": b["type"],
                "level": b["level"],
                "status": b["status"],
                "x": b["x"],
                "y": b["y"],
                "remain": b["remain_ms"],
                "openLevel": b["open_level"],
                "gold": b["next"].gold,
                "crystal": b["next"].crystal,
                "magicCrystal": b["next"].magic,
                "rune": b["next"].rune,
                "costTime": b["next"].time_ms,
                "maxValue": rules.house_population(top) if b["type"] == R.HOUSES else rules.production_per_hour(b["type"], top),
                "maxCacheTime": rules.production_hours_held(top) if b["type"] in R.PRODUCES else 0,
                "maxCapacity": _padded(rules.storage_capacity(top) if b["type"] == R.STORAGE else []),
                "maxPopulation": rules.house_population(top) if b["type"] == R.HOUSES else 0,
            }
        )
    return ok(CMD_ASK_BUILDING_LIST, buildings=items)


def _open_soldiers(rules, b, level):
    """The soldier types a barracks of that level trains; other buildings open none."""
    if b["type"] != R.BARRACKS:
        return []
    return [k for k in rules.soldier_types() if level >= rules.soldier_open_level(k)]


@handler(CMD_BUILDING_DETAIL)
def building_detail(ctx, message):
    d = ctx.world.building_detail(ctx.player, _building_id(message))
    b, nxt = d["building"], d["next"]
    reply = ok(
        CMD_BUILDING_DETAIL,
        id=b["id"],
        value=d["value"],
        capacity=_padded(d["capacity"]),
        openId=_open_soldiers(ctx.world.rules, b, b["level"]),
        dec="",
        next_value=d["next_value"],
        next_capacity=_padded(d["next_capacity"]),
        next_openId=_open_soldiers(ctx.world.rules, b, b["level"] + 1),
        costTime=nxt.time_ms,
        next_gold=nxt.gold,
        next_crystal=nxt.crystal,
        next_magic=nxt.magic,
        next_rune=nxt.rune,
        next_openLevel=d["next_open_level"],
        nextSoldier=[],
    )
    if d["hours_held"]:
        reply.update(outputTime=d["output_ms"], cacheTime=d["hours_held"], nextCacheTime=d["next_hours_held"], remain=0)
    return reply


@handler(CMD_BUILDING_UPGRADE)
def building_upgrade(ctx, message):
    b, time_ms = ctx.world.upgrade_building(ctx.player, _building_id(message))
    # The home part of the tutorial (steps 2 to 7) ends with the main camp's first upgrade; the
    # client sends no step of its own for it, so the server moves the player past the tutorial.
    if b["type"] == R.MAIN_CAMP and 2 <= ctx.world.player(ctx.player)["guide_step"] < TUTORIAL_DONE_STEP:
        ctx.world.update_rows("players", {"uid": ctx.player}, {"guide_step": TUTORIAL_DONE_STEP})
    return ok(CMD_BUILDING_UPGRADE, id=b["id"], costTime=time_ms, **_totals(ctx.world.resources(ctx.player)))


@handler(CMD_BUILDING_SPEED_UP)
def building_speed_up(ctx, message):
    b = ctx.world.speed_up_building(ctx.player, _building_id(message))
    return ok(CMD_BUILDING_SPEED_UP, id=b["id"], rune=ctx.world.resources(ctx.player)["rune"])


@handler(CMD_GET_MAIN_BUILDING_DETAIL)
def main_building_detail(ctx, message):
    level = int_arg(message, "mainLevel")
    if level is None or level < 1 or level > ctx.world.rules.building_max_level(R.MAIN_CAMP):
        raise Refused(INVALID, '"mainLevel" must be a main camp level')
    return ok(CMD_GET_MAIN_BUILDING_DETAIL, mainLevel=level, mainHP=1000 * level, mainDF=50 * level,
              wallHP=600 * level, wallDF=30 * level, resHP=300 * level, resDF=15 * level,
              heroUpLevelCost=100 * level, heroGainExp=10 * level, maxPower=100 + 10 * level)


@handler(CMD_BUILDING_CANCEL)
def building_cancel(ctx, message):
    b = ctx.world.cancel_building(ctx.player, _building_id(message))
    return ok(CMD_BUILDING_CANCEL, id=b["id"], **_totals(ctx.world.resources(ctx.player)))


@handler(CMD_COLLECT_RESOURCE)
def collect_resource(ctx, message):
    bid = _building_id(message)
    value, remain = ctx.world.collect(ctx.player, bid)
    return ok(CMD_COLLECT_RESOURCE, id=bid, value=value, remain=remain)
