"""The home base: the building list, a building's detail, builds and upgrades.

Requests name a building by "id" (int64). Replies, in the keys the client reads:

  1003 building list  "buildings" [{"id", "type", "level", "status" (0 normal,
                      1 being built, 3 locked, 4 may be built), "x", "y", "remain" (ms),
                      "openLevel", "gold", "crystal", "magicCrystal", "rune" (cost of the
                      next level), "costTime" (ms), "maxValue", "maxCacheTime",
                      "maxCapacity" [3], "maxPopulation"}]
  1004 detail         "id", "value", "capacity" [3], "openId" [], "dec", "next_value",
                      "next_capacity" [3], "next_openId" [], "costTime" (ms), "next_gold",
                      "next_crystal", "next_magic", "next_rune", "next_openLevel",
                      producers also "outputTime" (ms), "cacheTime", "nextCacheTime", "remain";
                      "nextSoldier" []
  1006 build/upgrade  "id", "costTime" (ms, 0 = done at once), "gold", "crystal",
                      "magicCrystal", "rune" (the totals after paying)
                      refused: -5 not possible now, -6 main camp too low, -89 no free
                      worker, -10 runes, -7/-8/-9 gold/crystal/magic crystal (then the
                      push 1107 "gold", "crystal", "magicCrystal", "skillPoint" missing,
                      "rune" their price)
  1007 speed-up       "id", "rune" (total after paying; -10 too few runes)

A build finishes on the server clock: the next read after its time shows the
new level and the worker free again.
"""

from world import Refused
from world import rules as R
from world.results import INVALID

from . import handler, int_arg, ok

CMD_ASK_BUILDING_LIST = 1003
CMD_BUILDING_DETAIL = 1004
CMD_BUILDING_UPGRADE = 1006
CMD_BUILDING_SPEED_UP = 1007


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


@handler(CMD_BUILDING_DETAIL)
def building_detail(ctx, message):
    d = ctx.world.building_detail(ctx.player, _building_id(message))
    b, nxt = d["building"], d["next"]
    reply = ok(
        CMD_BUILDING_DETAIL,
        id=b["id"],
        value=d["value"],
        capacity=_padded(d["capacity"]),
        openId=[],
        dec="",
        next_value=d["next_value"],
        next_capacity=_padded(d["next_capacity"]),
        next_openId=[],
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
    return ok(CMD_BUILDING_UPGRADE, id=b["id"], costTime=time_ms, **_totals(ctx.world.resources(ctx.player)))


@handler(CMD_BUILDING_SPEED_UP)
def building_speed_up(ctx, message):
    b = ctx.world.speed_up_building(ctx.player, _building_id(message))
    return ok(CMD_BUILDING_SPEED_UP, id=b["id"], rune=ctx.world.resources(ctx.player)["rune"])
