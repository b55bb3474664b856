"""Soldiers: the army, research in the institute, the barracks queues.
Requests name a barracks by "bid" (int64) and a soldier type by "type".
Replies, in the keys the client reads:

  1022 research list     "soldiers" [{"type", "level", "status" (0 may research, 1 under
                         research, 3 locked), "remain" (ms left of the research)}]
  1026 research start    "type", "gold", "crystal", "magicCrystal", "rune" (totals after paying)
  1024 research speed-up "type", "rune" (the research is done at once)
  1025 research cancel   "type", "gold", "crystal", "magicCrystal", "rune" (the price back)
  1027 production list   "bid", "make" [{"type", "count"}] (head first), "remain" (ms left
                         for the soldier in work)
  1028 produce           "bid", "type", "count", "gold", "crystal", "magicCrystal", "rune"
  1029 cancel            "bid", "type", "count", "gold", "crystal", "magicCrystal", "rune"
  1030 speed-up          "bid", "rune" (every queued soldier joins the army)
  1031 army list         "soldiers" [{"type", "level", "count"}]

Refused: -5 (no such barracks of the player, type not open, queue full, nothing
queued, a research already running or none to act on, highest level reached),
-24 no room in the population, -7 / -8 / -9 gold / crystal / magic crystal
short (then push 1107), -10 runes short.
"""

from world import Refused
from world.results import INVALID

from . import handler, int_arg, ok
from .home import _totals as resource_totals

CMD_SOLDIER_RESEARCH_LIST = 1022
CMD_RESEARCH_SPEED_UP = 1024
CMD_RESEARCH_CANCEL = 1025
CMD_RESEARCH_START = 1026
CMD_BARRACKS_PRODUCTION_LIST = 1027
CMD_PRODUCE_SOLDIER = 1028
CMD_CANCEL_SOLDIER = 1029
CMD_PRODUCTION_SPEED_UP = 1030
CMD_SOLDIERS_ARMY_LIST = 1031


def _arg(message, key):
    value = int_arg(message, key)
    if value is None:
        raise Refused(INVALID, f'"{key}" must be an integer')
    return value


def _totals(world, uid):
    return resource_totals(world.resources(uid))


@handler(CMD_SOLDIER_RESEARCH_LIST)
def research_list(ctx, message):
    return ok(CMD_SOLDIER_RESEARCH_LIST, soldiers=ctx.world.research_list(ctx.player))


@handler(CMD_RESEARCH_START)
def research_start(ctx, message):
    kind = _arg(message, "type")
    ctx.world.start_research(ctx.player, kind)
    return ok(CMD_RESEARCH_START, type=kind, **_totals(ctx.world, ctx.player))


@handler(CMD_RESEARCH_SPEED_UP)
def research_speed_up(ctx, message):
    kind = _arg(message, "type")
    ctx.world.speed_up_research(ctx.player, kind)
    return ok(CMD_RESEARCH_SPEED_UP, type=kind, rune=ctx.world.resources(ctx.player)["rune"])


@handler(CMD_RESEARCH_CANCEL)
def research_cancel(ctx, message):
    kind = _arg(message, "type")
    ctx.world.cancel_research(ctx.player, kind)
    return ok(CMD_RESEARCH_CANCEL, type=kind, **_totals(ctx.world, ctx.player))


@handler(CMD_BARRACKS_PRODUCTION_LIST)
def production_list(ctx, message):
    bid = _arg(message, "bid")
    queue, remain = ctx.world.production(ctx.player, bid)
    return ok(CMD_BARRACKS_PRODUCTION_LIST, bid=bid, make=queue, remain=remain)


@handler(CMD_PRODUCE_SOLDIER)
def produce_soldier(ctx, message):
    bid, kind, count = _arg(message, "bid"), _arg(message, "type"), _arg(message, "count")
    ctx.world.produce(ctx.player, bid, kind, count)
    return ok(CMD_PRODUCE_SOLDIER, bid=bid, type=kind, count=count, **_totals(ctx.world, ctx.player))


@handler(CMD_CANCEL_SOLDIER)
def cancel_soldier(ctx, message):
    bid, kind, count = _arg(message, "bid"), _arg(message, "type"), _arg(message, "count")
    ctx.world.cancel_production(ctx.player, bid, kind, count)
    return ok(CMD_CANCEL_SOLDIER, bid=bid, type=kind, count=count, **_totals(ctx.world, ctx.player))


@handler(CMD_PRODUCTION_SPEED_UP)
def production_speed_up(ctx, message):
    bid = _arg(message, "bid")
    ctx.world.speed_up_production(ctx.player, bid)
    return ok(CMD_PRODUCTION_SPEED_UP, bid=bid, rune=ctx.world.resources(ctx.player)["rune"])


@handler(CMD_SOLDIERS_ARMY_LIST)
def army_list(ctx, message):
    return ok(CMD_SOLDIERS_ARMY_LIST, soldiers=ctx.world.army(ctx.player))
