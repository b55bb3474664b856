"""Activities of the entry batch. Replies, in the keys the client reads:

  1116 online reward info  "curIndex", "status", "remain" (ms), "online" [{"time",
                           "reward" [{"type", "typeId", "count"}]}] (empty: no online reward)
  1117 online reward get   "curIndex"
  1110 sign-in             "today", "month", "signed", "resignCost", "signs" [], "rewards" []
  1113 sign-in streak      "curIndex", "status", "online" []
  1099 first purchase      "status" (0 nothing bought, 1 bought and claimable, 2 taken),
                           "reward" []
  1109 race                "status" (0 off), "race" (rate)

The login reward (1103, 1104) and the quiz (1118-1120) are in activity_login.py.
"""

from . import handler, ok

CMD_FIRST_PAY_INFO = 1099
CMD_ACTIVITY_RACE_INFO = 1109
CMD_SIGN_IN_INFO = 1110
CMD_SIGN_IN_CONTINUES_INFO = 1113
CMD_ONLINE_REWARD_INFO = 1116
CMD_ONLINE_REWARD_GET = 1117


@handler(CMD_ONLINE_REWARD_INFO)
def online_reward_info(ctx, message):
    return ok(CMD_ONLINE_REWARD_INFO, curIndex=0, status=0, remain=0, online=[])


@handler(CMD_ONLINE_REWARD_GET)
def online_reward_get(ctx, message):
    return ok(CMD_ONLINE_REWARD_GET, curIndex=0)


@handler(CMD_SIGN_IN_INFO)
def sign_in(ctx, message):
    return ok(CMD_SIGN_IN_INFO, today=0, month=0, signed=0, resignCost=0, signs=[], rewards=[])


@handler(CMD_SIGN_IN_CONTINUES_INFO)
def sign_in_streak(ctx, message):
    return ok(CMD_SIGN_IN_CONTINUES_INFO, curIndex=0, status=0, online=[])


@handler(CMD_FIRST_PAY_INFO)
def first_pay(ctx, message):
    return ok(CMD_FIRST_PAY_INFO, status=0, reward=[])


@handler(CMD_ACTIVITY_RACE_INFO)
def race(ctx, message):
    return ok(CMD_ACTIVITY_RACE_INFO, status=0, race=0.0)
