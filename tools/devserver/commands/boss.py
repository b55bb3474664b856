"""World bosses. Requests name a boss by "bid" or "id" (int64, the BossDetail
id) as the client sends them. Times are server-clock milliseconds. Replies, in
the keys the client reads:

  2050 boss list  "curTime", "bossList" [{"id", "name", "level", "start", "end",
                  "hurtRate", "heartenCost", "hurtAdd", "rewards" [{"type", "typeId", "count"}]}]
                  (each boss's running appearance, or its next one)
  2051 hearten    "bid", "rune" (total after paying), "nextHearten" (price of the next)
  2052 clear cd   "bid", "rune"
  2053 attack     "bid" (the attack cool-down starts)
  2054 ranking    "bid", "ranking" [{"index" (1 first), "pid", "nickyName", "hurt", "side",
                  "rewards" [{"type", "typeId", "count"}]}]: the first ten of the running
                  fight, then, last, the asking player's own entry (index and hurt 0 when
                  the player has not fought it)
  2056 trend      "id", "hp", "hp_max", "cd" (whole seconds of attack cool-down left)
  2057 awards     "id", "rewards" [{"type", "typeId"}]

Refused: -75 the boss is not there now (2051, 2053), -5 no such boss, attack
cool-down running, bonus at its maximum or no cool-down to clear, -10 runes short.
"""

from world import Refused
from world.results import INVALID

from . import fit_list, handler, int_arg, ok

CMD_WORLD_BOSS_LIST = 2050
CMD_WORLD_BOSS_HEARTEN = 2051
CMD_WORLD_BOSS_CLEAR_CD = 2052
CMD_WORLD_BOSS_ATTACK = 2053
CMD_WORLD_BOSS_RANK = 2054
CMD_WORLD_BOSS_TREND = 2056
CMD_WORLD_BOSS_AWARD = 2057

# Ranks whose players get the boss's awards (first place the most).
REWARDED_RANKS = 3
# Entries of the ranking ahead of the asking player's own.
RANKING_TOP = 10


def _boss_id(message, key):
    value = int_arg(message, key)
    if value is None:
        raise Refused(INVALID, f'"{key}" must be an integer')
    return value


def _awards(awards, counts=True, times=1):
    if counts:
        return [{"type": k, "typeId": t, "count": c * times} for k, t, c in awards]
    return [{"type": k, "typeId": t} for k, t, _ in awards]


@handler(CMD_WORLD_BOSS_LIST)
def boss_list(ctx, message):
    bosses = [
        {"id": b["id"], "name": b["name"], "level": b["level"], "start": b["start"], "end": b["end"],
         "hurtRate": b["hurt_rate"], "heartenCost": b["hearten_cost"], "hurtAdd": b["hurt_add"],
         "rewards": _awards(b["awards"])}
        for b in ctx.world.boss_list(ctx.player)
    ]
    return ok(CMD_WORLD_BOSS_LIST, curTime=ctx.world.now(), bossList=bosses)


@handler(CMD_WORLD_BOSS_HEARTEN)
def boss_hearten(ctx, message):
    bid = _boss_id(message, "bid")
    nxt = ctx.world.hearten_boss(ctx.player, bid)
    return ok(CMD_WORLD_BOSS_HEARTEN, bid=bid, rune=ctx.world.resources(ctx.player)["rune"], nextHearten=nxt)


@handler(CMD_WORLD_BOSS_CLEAR_CD)
def boss_clear_cd(ctx, message):
    bid = _boss_id(message, "bid")
    ctx.world.clear_boss_cd(ctx.player, bid)
    return ok(CMD_WORLD_BOSS_CLEAR_CD, bid=bid, rune=ctx.world.resources(ctx.player)["rune"])


@handler(CMD_WORLD_BOSS_ATTACK)
def boss_attack(ctx, message):
    bid = _boss_id(message, "bid")
    ctx.world.attack_boss(ctx.player, bid)
    return ok(CMD_WORLD_BOSS_ATTACK, bid=bid)


@handler(CMD_WORLD_BOSS_RANK)
def boss_rank(ctx, message):
    bid = _boss_id(message, "bid")
    awards = ctx.world.rules.boss_awards(bid) if bid in ctx.world.rules.bosses else []
    rows = ctx.world.boss_ranking(bid)

    def entry(place, r):
        rewards = _awards(awards, times=REWARDED_RANKS - place + 1) if 1 <= place <= REWARDED_RANKS else []
        return {"index": place, "pid": r["uid"], "nickyName": r["nick"] or "", "hurt": r["hurt"],
                "side": r["side"], "rewards": rewards}

    place = next((i + 1 for i, r in enumerate(rows) if r["uid"] == ctx.player), 0)
    if place:
        own = rows[place - 1]
    else:
        me = ctx.world.player(ctx.player)
        own = {"uid": ctx.player, "nick": me.get("nick"), "side": me.get("side", 0), "hurt": 0}
    top = [entry(i + 1, r) for i, r in enumerate(rows[:RANKING_TOP])]
    # The own entry's room is kept while the top is fitted (under a key dropped after), so it
    # always goes last.
    mine = entry(place, own)
    reply = fit_list(ok(CMD_WORLD_BOSS_RANK, bid=bid, own=mine), "ranking", top)
    del reply["own"]
    reply["ranking"].append(mine)
    return reply


@handler(CMD_WORLD_BOSS_TREND)
def boss_trend(ctx, message):
    bid = _boss_id(message, "id")
    hp, hp_max, cd = ctx.world.boss_trend(ctx.player, bid)
    return ok(CMD_WORLD_BOSS_TREND, id=bid, hp=hp, hp_max=hp_max, cd=cd)


@handler(CMD_WORLD_BOSS_AWARD)
def boss_award(ctx, message):
    bid = _boss_id(message, "id")
    ctx.world.boss_window(bid)
    return ok(CMD_WORLD_BOSS_AWARD, id=bid, rewards=_awards(ctx.world.rules.boss_awards(bid), counts=False))
