"""Buying with runes from the home dialogs. Replies, in the keys the client reads:

  1009 buy a worker     "rune" (total after paying), "nextWorkerCost" (price of the one after);
                        refused -90 when the player has the most workers, -10 too few runes
  1108 missing goods    asked {"gold", "crystal", "magicCrystal", "skillPoint"} (amounts to buy,
                        as the 1107 offer named them): "gold", "crystal", "magicCrystal",
                        "skillPoint", "rune" (the totals after paying); refused -5 for a
                        negative or missing amount, nothing to buy or goods worth 0 runes,
                        -12 when an amount would pass its storage cap, -10 too few runes
"""

from world import Refused
from world.results import INVALID, MAX_WORKERS, STORAGE_FULL

from . import handler, int_arg, ok

CMD_BUY_WORKER = 1009
CMD_RESOURCES_BUY = 1108

# Request key -> the world's resource name.
GOODS = (("gold", "gold"), ("crystal", "crystal"), ("magicCrystal", "magic"), ("skillPoint", "skill_point"))


@handler(CMD_BUY_WORKER)
def buy_worker(ctx, message):
    world = ctx.world
    total, _ = world.workers(ctx.player)
    if total >= world.rules.MAX_WORKERS:
        raise Refused(MAX_WORKERS, "the most workers already")
    world._spend(ctx.player, {"rune": world.rules.next_worker_price(total)})
    world.update_rows("players", {"uid": ctx.player}, {"workers": total + 1})
    return ok(CMD_BUY_WORKER, rune=world.resources(ctx.player)["rune"],
              nextWorkerCost=world.rules.next_worker_price(total + 1))


@handler(CMD_RESOURCES_BUY)
def resources_buy(ctx, message):
    world = ctx.world
    amounts = {}
    for key, kind in GOODS:
        amount = int_arg(message, key)
        if amount is None or amount < 0:
            raise Refused(INVALID, f'"{key}" must be a count')
        amounts[kind] = amount
    if not any(amounts.values()):
        raise Refused(INVALID, "nothing to buy")
    price = world.rules.offer_price(amounts)
    have = world.resources(ctx.player)
    caps = world.caps(ctx.player)
    over = [kind for kind, amount in amounts.items() if kind in caps and amount and have[kind] + amount > caps[kind]]
    if over:
        raise Refused(STORAGE_FULL, f"{over[0]} would pass the storage cap")
    world._spend(ctx.player, {"rune": price})
    have = world.resources(ctx.player)
    for kind, amount in amounts.items():
        if amount:
            world.set_resource(ctx.player, kind, have[kind] + amount)
    have = world.resources(ctx.player)
    return ok(CMD_RESOURCES_BUY, gold=have["gold"], crystal=have["crystal"], magicCrystal=have["magic"],
              skillPoint=have["skill_point"], rune=have["rune"])
