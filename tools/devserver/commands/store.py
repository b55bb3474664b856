"""The recharge store. Replies, in the keys the client reads:

  1106 store goods  "items" [{"itemid", "rune", "cost" (real), "cost_d" (real), "addition"}]
                    (six goods, the client names them in this order)
  1500 buy goods    asked {"goodsID": an itemid of 1106}: "goodsID"; refused -5 for goods that
                    do not exist. Payment is the platform's: nothing is credited here (the
                    charge push 1105 comes from the payment side, written through the control
                    channel's "push" op)
"""

from world import Refused
from world.results import INVALID

from . import handler, int_arg, ok

CMD_PAY_STORE_INFO = 1106
CMD_PAY_STORE_BUY = 1500


@handler(CMD_PAY_STORE_INFO)
def pay_store_info(ctx, message):
    items = [{"itemid": i, "rune": rune, "cost": cost, "cost_d": cost_d, "addition": addition}
             for i, rune, cost, cost_d, addition in ctx.world.rules.STORE_GOODS]
    return ok(CMD_PAY_STORE_INFO, items=items)


@handler(CMD_PAY_STORE_BUY)
def pay_store_buy(ctx, message):
    goods = int_arg(message, "goodsID")
    if goods not in {g[0] for g in ctx.world.rules.STORE_GOODS}:
        raise Refused(INVALID, f"no goods {goods}")
    return ok(CMD_PAY_STORE_BUY, goodsID=goods)
