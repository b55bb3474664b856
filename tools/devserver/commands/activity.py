"""Activities of the entry batch (the sign-in calendar, gift codes and the first purchase are
in activity_signin). Replies, in the keys the client reads:

  1116 online reward info  "curIndex", "status", "remain" (ms), "online" [{"time",
                           "reward" [{"type", "typeId", "count"}]}] (empty: no online reward)
  1117 online reward get   "curIndex"
  1103 login reward        "lastLogin" (1-based day), "days" [{"status", "rewards" [...]}]
                           (empty: the login reward is closed)
  1118 quiz                "start", "end" (ms), "open", "sum", "remain", "sumRune", "curRune",
                           "time"
  1109 race                "status" (0 off), "race" (rate)
"""

from . import handler, ok

CMD_LOGIN_REWARD_INFO = 1103
CMD_ACTIVITY_RACE_INFO = 1109
CMD_ONLINE_REWARD_INFO = 1116
CMD_ONLINE_REWARD_GET = 1117
CMD_QUE_AND_ANS_INFO = 1118


@handler(CMD_ONLINE_REWARD_INFO)
def online_reward_info(ctx, message):
    return ok(CMD_ONLINE_REWARD_INFO, curIndex=0, status=0, remain=0, online=[])


@handler(CMD_ONLINE_REWARD_GET)
def online_reward_get(ctx, message):
    return ok(CMD_ONLINE_REWARD_GET, curIndex=0)


@handler(CMD_LOGIN_REWARD_INFO)
def login_reward(ctx, message):
    return ok(CMD_LOGIN_REWARD_INFO, lastLogin=1, days=[])


@handler(CMD_QUE_AND_ANS_INFO)
def quiz(ctx, message):
    now = ctx.world.now()
    return ok(CMD_QUE_AND_ANS_INFO, start=now, end=now, open=1, sum=0, remain=0, sumRune=0, curRune=0, time=0)


@handler(CMD_ACTIVITY_RACE_INFO)
def race(ctx, message):
    return ok(CMD_ACTIVITY_RACE_INFO, status=0, race=0.0)
