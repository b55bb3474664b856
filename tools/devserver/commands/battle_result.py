"""Battle results: the raid, the campaign level and the world-boss fight, each
judged from the world rather than taken on the client's word. The client's
claims (buildings destroyed, storage hit points lost, soldiers spent, boss
damage) are checked and bounded: stars are the objectives destroyed (0-3),
loot is what the rival's storages offered (a tenth of each resource, as 2007
shows it) in the share of storage hit points lost, as the client counts it, never more than the rival
has nor more than our storages hold; experience comes from the rules below;
spent soldiers leave our army, never more than we own; boss damage is held to
the boss's remaining hit points. A refused result changes nothing.

Requests (as the battle scene sends them):
  2009 raid        "tarWall", "tarStorage", "tarHome" (0/1), "tarStoHp", "tarStoFallHp",
                   "soldier" [{"soldierType", "soldierCount"}], "dieSoldier", "tarSoldier",
                   "tarDieSoldier", "hero", "tarHero", "home", "reportId", "attackParty",
                   "defendParty", "partySoldier"
  2010 campaign    "fb" (level id 0-39), "tarWall", "tarStorage", "tarHome", "tarStoHp",
                   "tarStoFallHp", "soldier", "party"
  2055 world boss  "bid", "hurt", "isKill", "soldier", "party"

Replies, in the keys the client reads:
  2009  "star", "honor", "skillPoint", "heros" [{"id", "addLevel", "exp", "expRate" (0-1)}]
        in line-up order, and the loot judged: "gold", "crystal", "magicCrystal"
  2010  as 2009, plus "fb" and "soul" (the hero type whose soul stone was won, -1 none); the
        amounts are the level's own rewards (world/campaign.py) in the share of its storages'
        hit points lost, the soul stone only with three stars on a level that has one
  2055  "bid", "hurt" (the damage counted), "isKill" (1 when the boss fell), "heros"

A raid is judged against the rival its 2008 start chose, once per start: a 2009 without a raid
started is refused (its resend after a reconnection gets the first answer, see transport.py).
It leaves a report for each side (world/reports.py); a raid whose "reportId" names the player's
own open defence report against that rival avenges it (revenge 2). While a campaign battle is
judged, a neighbour of the run's neighbourhood raids the player's base (world/reports.py).

Refused: -5 a malformed claim, no raid started, a campaign level that is not
open, a boss fight the player did not start (2053); -75 a boss that is not there
now.
"""

from world import Refused
from world.results import BOSS_CLOSED, INVALID

from . import handler, int_arg, ok
from world import campaign as C

CMD_PVP_RESULT = 2009
CMD_PVE_RESULT = 2010
CMD_WORLD_BOSS_RESULT = 2055

LINE_UP_HEROES = 3
EXP_WIN_BASE, EXP_PER_STAR, EXP_LOSS = 10, 20, 5
EXP_BOSS = 20


def _flag(message, key):
    value = int_arg(message, key) if key in message else 0
    if value not in (0, 1):
        raise Refused(INVALID, f'"{key}" must be 0 or 1')
    return value


def _stars(message):
    return sum(_flag(message, k) for k in ("tarWall", "tarStorage", "tarHome"))


def _storage_share(message):
    """The share (0-1) of the rival's storages lost: all when they fell."""
    if _flag(message, "tarStorage"):
        return 1.0
    total = int_arg(message, "tarStoHp", 0)
    lost = int_arg(message, "tarStoFallHp", 0)
    if total is None or lost is None:
        raise Refused(INVALID, '"tarStoHp" and "tarStoFallHp" must be integers')
    if total <= 0:
        return 0.0
    return min(1.0, max(0.0, lost / total))


def _spent_soldiers(message):
    """{type: count} of the "soldier" claim; malformed entries are refused."""
    claim = message.get("soldier", [])
    if not isinstance(claim, list):
        raise Refused(INVALID, '"soldier" must be a list')
    spent = {}
    for entry in claim:
        if not isinstance(entry, dict):
            raise Refused(INVALID, "a soldier entry must be an object")
        kind, count = int_arg(entry, "soldierType"), int_arg(entry, "soldierCount")
        if kind is None or count is None or count < 0:
            raise Refused(INVALID, "a soldier entry needs a type and a count of at least 0")
        spent[kind] = spent.get(kind, 0) + count
    return spent


def _spend_soldiers(world, uid, spent):
    """Spent soldiers leave the army; a claim beyond what is owned spends what there is."""
    for kind, count in spent.items():
        rows = world.rows("soldiers", {"uid": uid, "type": kind})
        if not rows or count <= 0:
            continue
        world.update_rows("soldiers", {"uid": uid, "type": kind}, {"count": max(0, rows[0]["count"] - count)})


def _line_up(world, uid):
    """Our heroes in line-up order: the saved line-up, else the first owned heroes."""
    owned = {h["id"]: h for h in world.heroes(uid) if h["status"] == 1}
    saved = [r["hero_id"] for r in world.rows("lineups", {"uid": uid, "lineup": 0}) if r["hero_id"] in owned]
    ids = saved or sorted(owned, key=lambda i: owned[i]["type"])
    return [owned[i] for i in ids[:LINE_UP_HEROES]]


def _grant_exp(world, heroes, gain):
    """Experience for each hero, with the levels it fills; the reply's "heros"."""
    rules = world.rules
    out = []
    for h in heroes:
        top = rules.hero_max_level(h["star"])
        level, exp = h["level"], h["exp"] + max(0, gain)
        while level < top and exp >= rules.hero_level_exp(level):
            exp -= rules.hero_level_exp(level)
            level += 1
        if level >= top:
            exp = 0
        if gain > 0:
            world.update_rows("heroes", {"id": h["id"]}, {"level": level, "exp": exp})
        need = rules.hero_level_exp(level)
        rate = exp / need if level < top and need > 0 else 0.0
        out.append({"id": h["id"], "addLevel": level - h["level"], "exp": max(0, gain), "expRate": rate})
    return out


def _gain(world, uid, amounts):
    """Adds resources within our storages' room; answers what was taken."""
    have, caps = world.resources(uid), world.caps(uid)
    taken = {}
    for kind, amount in amounts.items():
        room = max(0, caps[kind] - have[kind]) if kind in caps else amount
        taken[kind] = max(0, min(amount, room))
        if taken[kind]:
            world.set_resource(uid, kind, have[kind] + taken[kind])
    return taken


def _report_soldiers(world, uid, spent):
    """The soldier entries of a raid's reports: the types spent, at the army's levels."""
    levels = {s["type"]: s["level"] for s in world.army(uid)}
    return [{"soldierType": kind, "soldierLevel": levels.get(kind, 1), "soldierCount": count}
            for kind, count in sorted(spent.items()) if count > 0]


def _support_icon(world, uid, message):
    """The army icon when the raid had army support ("attackParty" set and an army), else -1."""
    if not int_arg(message, "attackParty", 0):
        return -1
    army = world.army_of(uid)
    rows = world.rows("armies", {"id": army}) if army else []
    return rows[0]["icon"] if rows else -1


def _add(world, uid, kind, amount):
    if amount:
        world.set_resource(uid, kind, world.resources(uid)[kind] + amount)


@handler(CMD_PVP_RESULT)
def raid_result(ctx, message):
    world, uid = ctx.world, ctx.player
    spent = _spent_soldiers(message)
    stars = _stars(message)
    share = _storage_share(message)
    target = world.raid_target(uid)
    if target is None or target == uid or not world.rows("players", {"uid": target}):
        raise Refused(INVALID, "no raid was started")
    rival = world.rows("players", {"uid": target})[0]
    # One result per raid started.
    world.end_raid(uid)
    won = stars > 0
    taken, honor = world.raid_loot(uid, rival["uid"], stars, share)
    line_up = _line_up(world, uid)
    world.record_raid(uid, rival["uid"], stars, taken, honor, _report_soldiers(world, uid, spent),
                      [{"heroType": h["type"], "heroLevel": h["level"], "heroQuality": h["star"]} for h in line_up],
                      _support_icon(world, uid, message))
    report_id = int_arg(message, "reportId")
    if report_id is not None and report_id > 0:
        world.take_revenge(uid, report_id, rival["uid"])
    skill_points = stars
    _add(world, uid, "skill_point", skill_points)
    _spend_soldiers(world, uid, spent)
    gain = EXP_WIN_BASE + EXP_PER_STAR * stars if won else EXP_LOSS
    heros = _grant_exp(world, line_up, gain)
    return ok(CMD_PVP_RESULT, star=stars, honor=honor, skillPoint=skill_points, heros=heros,
              gold=taken["gold"], crystal=taken["crystal"], magicCrystal=taken["magic"])


def _record_campaign(world, uid, level, stars):
    """The level counts as played (the next opens); its best stars are kept."""
    rows = world.rows("campaign", {"uid": uid, "level_id": level})
    if rows:
        if stars > rows[0]["stars"]:
            world.update_rows("campaign", {"uid": uid, "level_id": level}, {"stars": stars})
        return
    with world.transaction():
        world.db.execute("INSERT INTO campaign (uid, level_id, stars) VALUES (?, ?, ?)", (uid, level, stars))


@handler(CMD_PVE_RESULT)
def campaign_result(ctx, message):
    world, uid = ctx.world, ctx.player
    level = int_arg(message, "fb")
    info = C.level(level)
    if info is None:
        raise Refused(INVALID, '"fb" must name a campaign level')
    played = {r["level_id"]: r["stars"] for r in world.rows("campaign", {"uid": uid})}
    if not C.is_open(played, level):
        raise Refused(INVALID, f"level {level} is not open")
    spent = _spent_soldiers(message)
    stars = _stars(message)
    won = stars > 0
    line_up = _line_up(world, uid)
    C.spend_power(world, uid, info["costPower"])
    _spend_soldiers(world, uid, spent)
    taken = {"gold": 0, "crystal": 0, "magic": 0}
    soul = -1
    skill_points = 0
    if won:
        # The level's storages hold its rewards; the client counts what their lost hit points
        # let fall, and that is what is granted.
        share = _storage_share(message)
        taken.update(_gain(world, uid, {"gold": int(info["gold"] * share), "crystal": int(info["crystal"] * share)}))
        skill_points = info["skillPoint"]
        _add(world, uid, "skill_point", skill_points)
        _record_campaign(world, uid, level, stars)
        if stars == 3 and "soul" in info:
            soul = info["soul"]
            for h in world.rows("heroes", {"uid": uid, "type": soul}):
                world.update_rows("heroes", {"id": h["id"]}, {"soul": h["soul"] + 1})
    gain = info["exp"] if won else 0
    heros = _grant_exp(world, line_up, gain)
    # A neighbour may raid the base meanwhile (the run's neighbourhood).
    world.neighbour_raid(uid)
    return ok(CMD_PVE_RESULT, fb=level, star=stars, honor=0, skillPoint=skill_points, heros=heros, soul=soul,
              gold=taken["gold"], crystal=taken["crystal"], magicCrystal=taken.get("magic", 0))


@handler(CMD_WORLD_BOSS_RESULT)
def boss_result(ctx, message):
    world, uid = ctx.world, ctx.player
    bid = int_arg(message, "bid")
    hurt = int_arg(message, "hurt")
    if bid is None or hurt is None or hurt < 0:
        raise Refused(INVALID, '"bid" and "hurt" (at least 0) are required')
    _flag(message, "isKill")
    spent = _spent_soldiers(message)
    start, end = world.boss_window(bid)
    if not start <= world.now() < end:
        raise Refused(BOSS_CLOSED, "the boss is not there now")
    entered = world.rows("boss_players", {"uid": uid, "boss_id": bid, "start": start})
    if not entered or entered[0]["cd_until"] is None:
        raise Refused(INVALID, "no attack on this boss was started")
    hp, _, _ = world.boss_trend(uid, bid)
    counted = min(hurt, hp)
    world.hurt_boss(uid, bid, counted)
    hp_after, _, _ = world.boss_trend(uid, bid)
    _spend_soldiers(world, uid, spent)
    heros = _grant_exp(world, _line_up(world, uid), EXP_BOSS)
    return ok(CMD_WORLD_BOSS_RESULT, bid=bid, hurt=counted, isKill=1 if hp_after <= 0 else 0, heros=heros)
