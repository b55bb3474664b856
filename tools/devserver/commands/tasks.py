"""Tasks. Replies, in the keys the client reads:

  1070 current task  "id" (int64, -1 none), "mid", "name", "dec", "reward" [gold, crystal,
                     magic crystal, rune], "heroSoul" (hero type, -1 none), "soulCount",
                     "complated" (progress), "target"
  1071 task reward   "id" of the claimed task; the rewards are credited. Refused -5 when the
                     task is not complete or already claimed.

The next task comes as the push 1072 (the keys of 1070) and progress as 1073 {"id",
"complated"}; both are written on demand through the control channel's "push" op.
"""

from world import Refused
from world.results import INVALID

from . import handler, ok

CMD_GET_CUR_TASK = 1070
CMD_TASK_REWARD = 1071

# The sample world's first task: (task id, mid, target, rewards gold, crystal, magic, rune).
FIRST_TASK = (1, "m1", 1, (100, 100, 0, 0))
# Its name and the text the HUD shows for it.
FIRST_TASK_NAME = "First upgrade"
FIRST_TASK_TEXT = "Upgrade the main camp"


def _current(ctx):
    rows = [r for r in ctx.world.rows("tasks", {"uid": ctx.player}) if not r["claimed"]]
    if rows:
        return rows[0]
    if ctx.world.rows("tasks", {"uid": ctx.player}):
        return None
    task_id, _, target, _ = FIRST_TASK
    ctx.world.insert_task(ctx.player, task_id, target)
    return ctx.world.rows("tasks", {"uid": ctx.player})[0]


def task_message(cmd, row):
    if row is None:
        return ok(cmd, id=-1)
    task_id, mid, _, rewards = FIRST_TASK
    return ok(cmd, id=row["task_id"], mid=mid, name=FIRST_TASK_NAME, dec=FIRST_TASK_TEXT, reward=list(rewards), heroSoul=-1, soulCount=0,
              complated=row["progress"], target=row["target"])


@handler(CMD_GET_CUR_TASK)
def current_task(ctx, message):
    return task_message(CMD_GET_CUR_TASK, _current(ctx))


@handler(CMD_TASK_REWARD)
def task_reward(ctx, message):
    row = _current(ctx)
    if row is None or row["progress"] < row["target"]:
        raise Refused(INVALID, "no complete task to claim")
    ctx.world.update_rows("tasks", {"uid": ctx.player, "task_id": row["task_id"]}, {"claimed": 1})
    for kind, amount in zip(("gold", "crystal", "magic", "rune"), FIRST_TASK[3]):
        ctx.world.set_resource(ctx.player, kind, ctx.world.resources(ctx.player)[kind] + amount)
    return ok(CMD_TASK_REWARD, id=row["task_id"])
