"""Equipment, by line-up place (page 0-2). Replies, in the keys the client reads:

  1045 equipment page  asked {"num": page}: "num", and the page's three lists "weapon",
                       "armour", "adorn" [{"id", "index", "level", "status" (0 locked,
                       1 can be bought, 2 owned, 3 worn), "unlockType", "unlockReq"}]
  1046 buy             asked {"id"}: "id" (an item in status 1, for its row's "priceType"
                       and "price")
  1047 put on          asked {"num": page, "id"}: "id" (an owned item of that page; the one
                       worn before in its kind goes back to owned)
  1048 take off        asked {"id"}: "id" (a worn item)
  1049 upgrade         asked {"id"}: "id" (an owned or worn item below its last level, for
                       its row's "updatePriceType" and "updatePrice")

Anything else is refused with -5; a short price with the resource's code and the
purchase offer after it.
"""

from world.results import INVALID, Refused

from . import handler, ok

CMD_EQUIP_LIST = 1045
CMD_EQUIP_BUY = 1046
CMD_EQUIP_DRESS = 1047
CMD_EQUIP_UNDRESS = 1048
CMD_EQUIP_UPGRADE = 1049


def _page(message):
    num = message.get("num", 0)
    if isinstance(num, bool) or not isinstance(num, int) or num not in (0, 1, 2):
        raise Refused(INVALID, "an equipment page is 0, 1 or 2")
    return num


def _id(message):
    item = message.get("id")
    if isinstance(item, bool) or not isinstance(item, int):
        raise Refused(INVALID, "an item id is an integer")
    return item


@handler(CMD_EQUIP_LIST)
def equip_list(ctx, message):
    num = _page(message)
    return ok(CMD_EQUIP_LIST, num=num, **ctx.world.equipment_page(ctx.player, num))


@handler(CMD_EQUIP_BUY)
def equip_buy(ctx, message):
    item = _id(message)
    ctx.world.buy_equipment(ctx.player, item)
    return ok(CMD_EQUIP_BUY, id=item)


@handler(CMD_EQUIP_DRESS)
def equip_dress(ctx, message):
    item = _id(message)
    ctx.world.wear_equipment(ctx.player, _page(message), item)
    return ok(CMD_EQUIP_DRESS, id=item)


@handler(CMD_EQUIP_UNDRESS)
def equip_undress(ctx, message):
    item = _id(message)
    ctx.world.take_off_equipment(ctx.player, item)
    return ok(CMD_EQUIP_UNDRESS, id=item)


@handler(CMD_EQUIP_UPGRADE)
def equip_upgrade(ctx, message):
    item = _id(message)
    ctx.world.upgrade_equipment(ctx.player, item)
    return ok(CMD_EQUIP_UPGRADE, id=item)
