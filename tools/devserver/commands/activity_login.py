"""The login reward and the quiz. Replies, in the keys the client reads:

  1103 login reward info  "lastLogin" (1-based day of the seven-day cycle), "days" [{"status"
                          (1 claimed), "rewards" [{"type", "typeId", "count"}]}]
  1104 login reward get   "day" (1-based, the one paid), "reward" [...]; refused once claimed
  1118 quiz info          "start", "end" (ms), "open" (0 playable, 1 closed), "sum", "remain"
                          (tries left), "sumRune" (prize pool), "curRune" (won today), "time" (s)
  1119 next question      "index", "reward" (runes), "content"; refused outside the window or
                          without tries
  1120 answer             request "index", "answer" (1 yes, 0 no, 2 time-out); reply "index",
                          "right" (1 right, 0 wrong, 2 time-out), "rune" (paid)
"""

from world import activity_login

from . import handler, int_arg, ok

CMD_LOGIN_REWARD_INFO = 1103
CMD_LOGIN_REWARD_GET = 1104
CMD_QUE_AND_ANS_INFO = 1118
CMD_QUE_NEXT = 1119
CMD_QUE_ANSWER = 1120


@handler(CMD_LOGIN_REWARD_INFO)
def login_reward(ctx, message):
    return ok(CMD_LOGIN_REWARD_INFO, **activity_login.login_reward(ctx.world, ctx.player))


@handler(CMD_LOGIN_REWARD_GET)
def login_reward_get(ctx, message):
    day, rewards = activity_login.claim_login_reward(ctx.world, ctx.player)
    return ok(CMD_LOGIN_REWARD_GET, day=day, reward=rewards)


@handler(CMD_QUE_AND_ANS_INFO)
def quiz(ctx, message):
    return ok(CMD_QUE_AND_ANS_INFO, **activity_login.quiz_info(ctx.world, ctx.player))


@handler(CMD_QUE_NEXT)
def next_question(ctx, message):
    return ok(CMD_QUE_NEXT, **activity_login.next_question(ctx.world, ctx.player))


@handler(CMD_QUE_ANSWER)
def answer(ctx, message):
    index = int_arg(message, "index")
    right, rune = activity_login.answer(ctx.world, ctx.player, index, int_arg(message, "answer"))
    return ok(CMD_QUE_ANSWER, index=index, right=right, rune=rune)
