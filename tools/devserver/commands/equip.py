"""Equipment. Replies, in the keys the client reads:

  1045 equipment page  asked {"num": 0 weapons, 1 armour, 2 adornments}: "num", and the page's
                       list under "weapon", "armour" or "adorn" [{"id", "index", "level",
                       "status", "unlockType", "unlockReq"}] (the player's pieces)
"""

from . import handler, int_arg, ok

CMD_EQUIP_LIST = 1045

PAGES = ("weapon", "armour", "adorn")


@handler(CMD_EQUIP_LIST)
def equip_list(ctx, message):
    num = int_arg(message, "num", 0)
    if num not in (0, 1, 2):
        num = 0
    pieces = [
        {"id": r["id"], "index": i, "level": r["level"], "status": 1, "unlockType": 0, "unlockReq": 0}
        for i, r in enumerate(ctx.world.rows("equipment", {"uid": ctx.player}))
    ]
    return ok(CMD_EQUIP_LIST, num=num, **{PAGES[num]: pieces})
