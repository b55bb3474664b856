"""The sign-in calendar, gift codes and the first purchase. Replies, in the keys the client reads:

  1110 sign-in          "today" (0-based day of the month), "month" (0-based), "signed" (1: signed
                        today), "resignCost" (runes per make-up), "signs" [{"status" (1 signed),
                        "type", "typeId", "count"}], one per day of the server clock's month
  1113 streak rewards   "rewards" [{"status" (0 locked, 1 claimable, 2 taken), "type", "typeId",
                        "count"}], at 5, 10, 15, 20 and 25 signed days
  1111 sign             no keys; once per server day (refused -112), the next sign of the calendar
  1112 make up          no keys; costs resignCost runes (refused -10 with too few) while the days
                        passed outnumber the signs (refused -113)
  1114 streak reward    asked {"index": 0-4}: "index"; refused -114 when locked or taken, -5 for
                        an index outside the five
  1121 gift code        asked {"code"}: "reward" [{"type", "typeId", "count"}]; refused -110 for a
                        code the world does not keep, -111 for one this player redeemed
  1099 first purchase   "status" (0 nothing bought, 1 bought and claimable, 2 taken), "reward"
                        [{"type", "typeId", "count", "rate"}] (the runes' bonus rate; -1 for none)
  1100 first reward     no keys; refused -114 unless the status is 1; then the status is 2

The charge that makes a first purchase is the control channel's "charge" op,
which credits the runes and pushes 1105 {"rune", "rune_r", "gold_r", "crystal_r"}.
Rewards are credited to the world when they are given.
"""

from . import handler, ok

CMD_FIRST_PAY_INFO = 1099
CMD_FIRST_PAY_REWARD = 1100
CMD_SIGN_IN_INFO = 1110
CMD_SIGN_IN = 1111
CMD_SIGN_IN_MAKE_UP = 1112
CMD_SIGN_IN_CONTINUES_INFO = 1113
CMD_SIGN_IN_CONTINUES_REWARD = 1114
CMD_GET_CODE_REWARD = 1121


@handler(CMD_SIGN_IN_INFO)
def sign_in_info(ctx, message):
    return ok(CMD_SIGN_IN_INFO, **ctx.world.sign_in_state(ctx.player))


@handler(CMD_SIGN_IN_CONTINUES_INFO)
def sign_in_streak(ctx, message):
    return ok(CMD_SIGN_IN_CONTINUES_INFO, **ctx.world.sign_streak_state(ctx.player))


@handler(CMD_SIGN_IN)
def sign_in(ctx, message):
    ctx.world.sign_in(ctx.player)
    return ok(CMD_SIGN_IN)


@handler(CMD_SIGN_IN_MAKE_UP)
def sign_in_make_up(ctx, message):
    ctx.world.sign_make_up(ctx.player)
    return ok(CMD_SIGN_IN_MAKE_UP)


@handler(CMD_SIGN_IN_CONTINUES_REWARD)
def sign_in_streak_reward(ctx, message):
    index = message.get("index")
    ctx.world.sign_streak_reward(ctx.player, index)
    return ok(CMD_SIGN_IN_CONTINUES_REWARD, index=index)


@handler(CMD_GET_CODE_REWARD)
def code_reward(ctx, message):
    code = message.get("code")
    rewards = ctx.world.redeem_code(ctx.player, code if isinstance(code, str) else "")
    return ok(CMD_GET_CODE_REWARD, reward=rewards)


@handler(CMD_FIRST_PAY_INFO)
def first_pay_info(ctx, message):
    world = ctx.world
    return ok(CMD_FIRST_PAY_INFO, status=world.first_pay_status(ctx.player), reward=world.first_pay_rewards())


@handler(CMD_FIRST_PAY_REWARD)
def first_pay_reward(ctx, message):
    ctx.world.claim_first_pay(ctx.player)
    return ok(CMD_FIRST_PAY_REWARD)
