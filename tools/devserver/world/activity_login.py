"""The daily login reward and the daily quiz, per player, on the server clock.

Login rewards run in cycles of seven server days counted from the day the player first asked
for them: the player's day of the cycle is `last_login` (1-based), and each day's reward can be
claimed once in its cycle, on that day only. The quiz opens every server day from its start to a
minute before its end; the player has one try per question of the day, each question is judged
once, and a right answer pays its runes.

The state is kept as JSON in the world's meta rows ("login_reward:<uid>", "quiz:<uid>"), so it
is part of snapshots and of a world reset like every other row."""

import json

from .results import INVALID, Refused

DAY_MS = 24 * 3600 * 1000
CYCLE_DAYS = 7

# Reward kinds in the client's resource numbering, and the resource rows they pay into.
GOLD, CRYSTAL, MAGIC, RUNE, HERO_SOUL, SKILL_POINT = 0, 1, 2, 3, 4, 6
PAID_INTO = {GOLD: "gold", CRYSTAL: "crystal", MAGIC: "magic", RUNE: "rune", SKILL_POINT: "skill_point"}


def _reward(kind, count, type_id=0):
    return {"type": kind, "typeId": type_id, "count": count}


# The seven days of a cycle; the last one carries five rewards.
CYCLE = [
    [_reward(GOLD, 2000)],
    [_reward(CRYSTAL, 2000), _reward(GOLD, 1000)],
    [_reward(RUNE, 20)],
    [_reward(HERO_SOUL, 5, 1), _reward(GOLD, 1000)],
    [_reward(MAGIC, 1000), _reward(SKILL_POINT, 5)],
    [_reward(RUNE, 30), _reward(CRYSTAL, 3000)],
    [_reward(GOLD, 5000), _reward(CRYSTAL, 5000), _reward(MAGIC, 2000), _reward(RUNE, 50),
     _reward(HERO_SOUL, 10, 2)],
]

# The quiz's statements and whether each is true (answer 1) or false (0).
QUESTIONS = [
    ("A main camp can be upgraded while a worker is free.", 1),
    ("Runes can be bought in the rune shop.", 1),
    ("Heroes lose their stars when they lose a battle.", 0),
    ("A barracks trains soldiers.", 1),
    ("Gold mines produce magic crystal.", 0),
    ("The institute researches soldier levels.", 1),
    ("A chapter's chest can be claimed twice.", 0),
    ("Soul stones raise a hero's stars.", 1),
]
QUESTIONS_PER_DAY = 5
RUNES_PER_QUESTION = 10
SECONDS_PER_QUESTION = 20
# The quiz closes a minute before the server day ends.
QUIZ_CLOSES_BEFORE_END_MS = 60 * 1000

QUIZ_CLOSED = INVALID


def day_of(ms):
    return ms // DAY_MS


def _load(world, key, default):
    text = world.meta(key)
    return json.loads(text) if text else default


def _save(world, key, value):
    world.set_meta(key, json.dumps(value, separators=(",", ":")))


# ----- login rewards


def _login_state(world, uid):
    key = f"login_reward:{uid}"
    state = _load(world, key, None)
    if state is None:
        state = {"start": day_of(world.now()), "claims": {}}
        _save(world, key, state)
    return state


def _position(world, state):
    """(cycle, 1-based day of the cycle) of today."""
    days = day_of(world.now()) - state["start"]
    return days // CYCLE_DAYS, days % CYCLE_DAYS + 1


def login_reward(world, uid):
    """The 1103 reply's keys: today's day of the cycle and the cycle's days with their claims."""
    world.player(uid)
    state = _login_state(world, uid)
    cycle, last_login = _position(world, state)
    claimed = set(state["claims"].get(str(cycle), []))
    days = [{"status": 1 if i + 1 in claimed else 0, "rewards": [dict(r) for r in CYCLE[i]]}
            for i in range(CYCLE_DAYS)]
    return {"lastLogin": last_login, "days": days}


def _pay(world, uid, rewards):
    have = world.resources(uid)
    for r in rewards:
        kind = PAID_INTO.get(r["type"])
        if kind:
            have[kind] += r["count"]
            world.set_resource(uid, kind, have[kind])
        elif r["type"] == HERO_SOUL:
            world.settle_heroes(uid)
            world.db.execute("UPDATE heroes SET soul = soul + ? WHERE uid = ? AND type = ?",
                             (r["count"], uid, r["typeId"]))


def claim_login_reward(world, uid):
    """Pays today's reward once; answers the day claimed (1-based) and its rewards."""
    world.player(uid)
    with world.transaction():
        state = _login_state(world, uid)
        cycle, last_login = _position(world, state)
        claimed = state["claims"].setdefault(str(cycle), [])
        if last_login in claimed:
            raise Refused(INVALID, f"day {last_login} of the login rewards was claimed already")
        claimed.append(last_login)
        # Earlier cycles are over for good.
        state["claims"] = {str(cycle): claimed}
        _save(world, f"login_reward:{uid}", state)
        rewards = [dict(r) for r in CYCLE[last_login - 1]]
        _pay(world, uid, rewards)
    return last_login, rewards


# ----- the quiz


def quiz_window(now):
    start = day_of(now) * DAY_MS
    return start, start + DAY_MS - QUIZ_CLOSES_BEFORE_END_MS


def _questions_of(day):
    """The day's question ids: QUESTIONS_PER_DAY of the list, starting further on each day."""
    return [(day + k) % len(QUESTIONS) for k in range(QUESTIONS_PER_DAY)]


def _quiz_state(world, uid):
    day = day_of(world.now())
    state = _load(world, f"quiz:{uid}", None)
    if state is None or state["day"] != day:
        state = {"day": day, "answered": [], "asked": -1, "rune": 0}
    return state


def _remain(state):
    return QUESTIONS_PER_DAY - len(state["answered"])


def quiz_info(world, uid):
    """The 1118 reply's keys."""
    world.player(uid)
    now = world.now()
    start, end = quiz_window(now)
    state = _quiz_state(world, uid)
    return {"start": start, "end": end, "open": 0 if start <= now < end else 1, "sum": QUESTIONS_PER_DAY,
            "remain": _remain(state), "sumRune": QUESTIONS_PER_DAY * RUNES_PER_QUESTION, "curRune": state["rune"],
            "time": SECONDS_PER_QUESTION}


def next_question(world, uid):
    """The 1119 reply's keys: the next question not yet judged today; refused outside the window
    or without tries."""
    world.player(uid)
    start, end = quiz_window(world.now())
    if not start <= world.now() < end:
        raise Refused(QUIZ_CLOSED, "the quiz is closed now")
    with world.transaction():
        state = _quiz_state(world, uid)
        if _remain(state) <= 0:
            raise Refused(QUIZ_CLOSED, "no tries left today")
        index = next(q for q in _questions_of(state["day"]) if q not in state["answered"])
        state["asked"] = index
        _save(world, f"quiz:{uid}", state)
    return {"index": index, "reward": RUNES_PER_QUESTION, "content": QUESTIONS[index][0]}


ANSWER_NO, ANSWER_YES, ANSWER_TIME_OUT = 0, 1, 2
RIGHT_WRONG, RIGHT_RIGHT, RIGHT_TIME_OUT = 0, 1, 2


def answer(world, uid, index, given):
    """Judges the asked question once; answers ("right", "rune" paid)."""
    world.player(uid)
    if given not in (ANSWER_NO, ANSWER_YES, ANSWER_TIME_OUT):
        raise Refused(INVALID, f"no answer {given!r}")
    with world.transaction():
        state = _quiz_state(world, uid)
        if index is None or index != state["asked"] or index in state["answered"]:
            raise Refused(INVALID, f"question {index!r} is not the one asked")
        state["answered"].append(index)
        state["asked"] = -1
        if given == ANSWER_TIME_OUT:
            right, rune = RIGHT_TIME_OUT, 0
        elif given == QUESTIONS[index][1]:
            right, rune = RIGHT_RIGHT, RUNES_PER_QUESTION
        else:
            right, rune = RIGHT_WRONG, 0
        state["rune"] += rune
        _save(world, f"quiz:{uid}", state)
        if rune:
            have = world.resources(uid)
            world.set_resource(uid, "rune", have["rune"] + rune)
    return right, rune
