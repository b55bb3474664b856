"""Activities of the entry batch (the sign-in calendar, gift codes and the first purchase are
in activity_signin). Replies, in the keys the client reads:

  1116 online reward info  "curIndex", "status", "remain" (ms), "online" [{"time",
                           "reward" [{"type", "typeId", "count"}]}] (empty: no online reward)
  1117 online reward get   "curIndex"
  1109 race                "status" (0 off), "race" (rate)

The login reward (1103, 1104) and the quiz (1118-1120) are in activity_login.py.
"""

from . import handler, ok

CMD_ACTIVITY_RACE_INFO = 1109
CMD_ONLINE_REWARD_INFO = 1116
CMD_ONLINE_REWARD_GET = 1117


@handler(CMD_ONLINE_REWARD_INFO)
def online_reward_info(ctx, message):
    return ok(CMD_ONLINE_REWARD_INFO, curIndex=0, status=0, remain=0, online=[])


@handler(CMD_ONLINE_REWARD_GET)
def online_reward_get(ctx, message):
    return ok(CMD_ONLINE_REWARD_GET, curIndex=0)


@handler(CMD_ACTIVITY_RACE_INFO)
def race(ctx, message):
    return ok(CMD_ACTIVITY_RACE_INFO, status=0, race=0.0)
