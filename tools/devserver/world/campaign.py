"""The campaign: forty levels in four chapters of ten, with their enemies and rewards, the
chapter chests, and stamina, which grows one point per interval of the server clock up to the
main camp's cap.

Level ids are the client's: 0-39, the index into its level list ("fb"). A level is open when it
is the first or the one before it was won (has stars); a chapter's chest can be claimed once all
its levels are won, and only once. Everything here is computed from the tables below and the
world's rows, so a test that sets rows sees the reply it implies."""

from . import rules as R
from .results import INVALID, LACK_RUNE, Refused

LEVELS = 40
LEVELS_PER_CHAPTER = 10
CHAPTERS = LEVELS // LEVELS_PER_CHAPTER

# Chapter states as the client reads them.
CHAPTER_NOT_EARNED, CHAPTER_CLAIMABLE, CHAPTER_CLAIMED = 0, 1, 2

# Reward types in the client's resource numbering.
REWARD_GOLD, REWARD_RUNE, REWARD_HERO_SOUL = 0, 3, 4

STAMINA_BOUGHT = 30
PURCHASES_PER_DAY = 3
DAY_MS = 24 * 3600 * 1000
REGEN_MINUTES_CONSTANT = 174
PURCHASE_RUNES_CONSTANT = 175


def chapter_of(level_id):
    return level_id // LEVELS_PER_CHAPTER


def level(level_id):
    """The fixed description of one level: rewards, cost, enemies (None outside 0-39)."""
    if not isinstance(level_id, int) or isinstance(level_id, bool) or not 0 <= level_id < LEVELS:
        return None
    n = level_id + 1
    chapter = chapter_of(level_id)
    heroes = [{"type": (level_id + k) % 20, "quality": min(1 + chapter + k, 5), "level": min(n, 25)}
              for k in range(1 + level_id % 3)]
    soldiers = [{"type": (level_id + j) % 8, "level": min(1 + level_id // 4, 10), "count": 5 + n, "iconLevel": 1}
                for j in range(2)]
    info = {
        "gold": 100 * n,
        "crystal": 50 * n if level_id % 2 == 0 else 0,
        "skillPoint": 2 * (chapter + 1),
        "exp": 20 * n,
        "costPower": 5 + chapter,
        "heroList": heroes,
        "soldierList": soldiers,
        "mainLevel": chapter + 1,
        "mainHP": 800 + 100 * n,
        "mainDF": 10 * (chapter + 1),
        "wallHP": 500 + 50 * n,
        "wallDF": 5 * (chapter + 1),
        "resHP": 300 + 30 * n,
        "resDF": 0,
    }
    if level_id == 0:
        # The level a new player meets first, with the one hero the tutorial leaves: a weaker hero
        # of the same kind, two footmen and buildings that a lone hero brings down in time.
        info.update(heroList=[{"type": 0, "quality": 1, "level": 1}],
                    soldierList=[{"type": 0, "level": 1, "count": 2, "iconLevel": 1}],
                    mainHP=300, mainDF=0, wallHP=200, wallDF=0, resHP=200)
    # Only each chapter's last level gives a soul stone: the hero type of the chapter.
    if level_id % LEVELS_PER_CHAPTER == LEVELS_PER_CHAPTER - 1:
        info["soul"] = chapter
    return info


def chapter_rewards(chapter):
    return [{"type": REWARD_RUNE, "typeId": 0, "count": 20 * (chapter + 1)},
            {"type": REWARD_GOLD, "typeId": 0, "count": 1000 * (chapter + 1)}]


def _stars(world, uid):
    return {r["level_id"]: r["stars"] for r in world.rows("campaign", {"uid": uid})}


def _claimed(world, uid):
    return {r["chapter"] for r in world.rows("campaign_chapters", {"uid": uid})}


def is_open(stars, level_id):
    return level_id == 0 or stars.get(level_id - 1, 0) > 0


def chapter_status(stars, claimed, chapter):
    if chapter in claimed:
        return CHAPTER_CLAIMED
    ids = range(chapter * LEVELS_PER_CHAPTER, (chapter + 1) * LEVELS_PER_CHAPTER)
    return CHAPTER_CLAIMABLE if all(stars.get(i, 0) > 0 for i in ids) else CHAPTER_NOT_EARNED


def level_list(world, uid):
    """(fbs, chapters) of the level list reply."""
    stars = _stars(world, uid)
    claimed = _claimed(world, uid)
    fbs = []
    for i in range(LEVELS):
        info = level(i)
        fbs.append({"id": i, "open": 1 if is_open(stars, i) else 0, "star": stars.get(i, 0),
                    "gold": info["gold"], "crystal": info["crystal"]})
    chapters = [{"status": chapter_status(stars, claimed, k), "reward": chapter_rewards(k)} for k in range(CHAPTERS)]
    return fbs, chapters


def level_info(world, uid, level_id):
    """The level information reply's keys; refused for a level that is not open."""
    info = level(level_id)
    if info is None:
        raise Refused(INVALID, f"no campaign level {level_id!r}")
    if not is_open(_stars(world, uid), level_id):
        raise Refused(INVALID, f"campaign level {level_id} is not open")
    return dict(info, fb=level_id)


def claim_chapter(world, uid, chapter):
    """Gives a chapter's chest once; answers the rewards."""
    if not isinstance(chapter, int) or isinstance(chapter, bool) or not 0 <= chapter < CHAPTERS:
        raise Refused(INVALID, f"no chapter {chapter!r}")
    status = chapter_status(_stars(world, uid), _claimed(world, uid), chapter)
    if status == CHAPTER_CLAIMED:
        raise Refused(INVALID, f"chapter {chapter} was claimed already")
    if status != CHAPTER_CLAIMABLE:
        raise Refused(INVALID, f"chapter {chapter} is not won yet")
    rewards = chapter_rewards(chapter)
    with world.transaction():
        world.db.execute("INSERT INTO campaign_chapters (uid, chapter, claimed_at) VALUES (?, ?, ?)",
                         (uid, chapter, world.now()))
        have = world.resources(uid)
        for r in rewards:
            kind = {REWARD_GOLD: "gold", REWARD_RUNE: "rune"}.get(r["type"])
            if kind:
                have[kind] += r["count"]
                world.set_resource(uid, kind, have[kind])
    return rewards


# ----- stamina


def max_power(world, uid):
    """The main camp's stamina cap (the main building detail's "maxPower")."""
    main = max((b["level"] for b in world.rows("buildings", {"uid": uid}) if b["type"] == R.MAIN_CAMP), default=1)
    return 100 + 10 * max(main, 1)


def regen_ms(world):
    return max(1, int(world.rules.constant(REGEN_MINUTES_CONSTANT, 6))) * 60000


def settle_power(world, uid):
    """Brings the stored stamina up to the server clock and the day's purchases back to their
    allowance on a new day; answers (power, ms counted towards the next point)."""
    player = world.player(uid)
    now = world.now()
    cap = max_power(world, uid)
    interval = regen_ms(world)
    power = player["power"]
    at = player["power_at"]
    values = {}
    if power >= cap:
        at = now
    else:
        gained = max(0, now - at) // interval
        power = min(cap, power + gained)
        at = now if power >= cap else at + gained * interval
    values.update(power=power, power_at=at)
    day = now // DAY_MS
    key = f"campaign_purchase_day:{uid}"
    if world.meta(key) != str(day):
        world.set_meta(key, day)
        values["buy_power_count"] = PURCHASES_PER_DAY
    world.update_rows("players", {"uid": uid}, values)
    return power, (now - at if power < cap else 0)


def spend_power(world, uid, amount):
    """Takes a battle's stamina; refused when short."""
    power, _ = settle_power(world, uid)
    if power < amount:
        raise Refused(INVALID, "not enough stamina")
    values = {"power": power - amount}
    if power >= max_power(world, uid) > power - amount:
        # The countdown to the next point starts when the stamina drops below the cap.
        values["power_at"] = world.now()
    world.update_rows("players", {"uid": uid}, values)
    return power - amount


def buy_power(world, uid):
    """One purchase of the day: runes for stamina; answers the stamina after it."""
    power, _ = settle_power(world, uid)
    player = world.player(uid)
    if player["buy_power_count"] <= 0:
        raise Refused(INVALID, "no stamina purchases left today")
    price = int(world.rules.constant(PURCHASE_RUNES_CONSTANT, 50))
    runes = world.resources(uid)["rune"]
    if runes < price:
        raise Refused(LACK_RUNE, "not enough runes")
    world.set_resource(uid, "rune", runes - price)
    world.update_rows("players", {"uid": uid},
                      {"power": power + STAMINA_BOUGHT, "buy_power_count": player["buy_power_count"] - 1})
    return power + STAMINA_BOUGHT
