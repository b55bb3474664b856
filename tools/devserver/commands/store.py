"""The recharge store. Replies, in the keys the client reads:

  1106 store goods  "items" [{"itemid", "rune", "cost" (real), "cost_d" (real), "addition"}]
                    (six goods, the client names them in this order)
"""

from . import handler, ok

CMD_PAY_STORE_INFO = 1106


@handler(CMD_PAY_STORE_INFO)
def pay_store_info(ctx, message):
    items = [{"itemid": i, "rune": rune, "cost": cost, "cost_d": cost_d, "addition": addition}
             for i, rune, cost, cost_d, addition in ctx.world.rules.STORE_GOODS]
    return ok(CMD_PAY_STORE_INFO, items=items)
