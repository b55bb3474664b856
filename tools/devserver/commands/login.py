"""The login road: accounts, server list, gateway, game login, profile, camp.

An unknown account name logs in as a new account with the password given
(the development server has no sign-up of its own); a known one must give
its password. Replies, in the keys the client reads:

  7    ping             {}
  9    reconnect        {} (binds the connection to the account again)
  1    account login    "uid" int64, "name", "pass" (the client stores what it sent)

A "uid" in the requests of 1, 5, 6 and 9 is ignored: an account is its name and password, and a
new account's id is the server's choice.
  3    random nickname  "name"
  4    server list      "servers" [{"ip", "port", "name", "status" 1 open / 0 maintenance}]
                        (the status is the world's "server_status" meta value, 1 when unset)
  5    gateway check    "ip", "port" of the game listener
  6    game login       "status" bool: the base is under attack
  11   notice           "notice" text, "" for none
  1000 profile          the 31 keys of PROFILE_KEYS ("fighting": the line-up's fighting value)
  1001 choose camp      {} ("side" 1 or 2, "nickyName"; -4 name taken, -5 camp already chosen)
  1002 submit nickname  {} (-4 name taken or holding a control or format character)
  1010 tutorial step    {} ("guideStep" int; a step may only move forward, at most to 100)

Choosing the camp at tutorial step 0 moves the player to step 1 (the scripted first battle);
the battle's end moves it on through 1010.
"""

from world import Refused, campaign
from world.results import INVALID

from . import handler, int_arg, ok
from .battle import fighting_value

CMD_LOGIN_ACCOUNT = 1
CMD_RANDOM_NICKNAME = 3
CMD_SERVER_LIST = 4
CMD_CHECK_GATEWAY = 5
CMD_GAME_LOGIN = 6
CMD_PING = 7
CMD_RECONNECT = 9
CMD_ANNOUNCEMENT = 11
CMD_ASK_USER_INFO = 1000
CMD_CHOOSE_CAMP = 1001
CMD_SET_GUIDE_STEP = 1010
MAX_GUIDE_STEP = 100
CMD_SUBMIT_NICKNAME = 1002

SERVER_NAME = "Development"


def _log_in(ctx, message, create=True):
    # The account is its name and password. Its id is the server's: a "uid" the client sends
    # (one it stored, or its sign-in plug-in's) is neither stored nor checked.
    uid = ctx.world.log_in(message.get("name"), message.get("pass"), create=create)
    ctx.log_in(uid)
    return uid


@handler(CMD_PING, player=False)
def ping(ctx, message):
    return ok(CMD_PING)


@handler(CMD_RECONNECT, player=False)
def reconnect(ctx, message):
    _log_in(ctx, message)
    return ok(CMD_RECONNECT)


@handler(CMD_LOGIN_ACCOUNT, player=False)
def login_account(ctx, message):
    uid = _log_in(ctx, message)
    return ok(CMD_LOGIN_ACCOUNT, uid=uid, name=message["name"], **{"pass": message["pass"]})


@handler(CMD_RANDOM_NICKNAME, player=False)
def random_nickname(ctx, message):
    return ok(CMD_RANDOM_NICKNAME, name=ctx.world.random_nick())


SERVER_OPEN = 1


def _server_status(world):
    """The world's "server_status" meta value (a whole number), open when unset or unreadable."""
    try:
        return int(world.meta("server_status") or SERVER_OPEN)
    except ValueError:
        return SERVER_OPEN


@handler(CMD_SERVER_LIST, player=False)
def server_list(ctx, message):
    server = {"ip": ctx.host, "port": ctx.ports["game"], "name": SERVER_NAME, "status": _server_status(ctx.world)}
    return ok(CMD_SERVER_LIST, servers=[server])


@handler(CMD_CHECK_GATEWAY, player=False)
def check_gateway(ctx, message):
    _log_in(ctx, message, create=False)
    return ok(CMD_CHECK_GATEWAY, ip=ctx.host, port=ctx.ports["game"])


@handler(CMD_GAME_LOGIN, player=False)
def game_login(ctx, message):
    uid = _log_in(ctx, message, create=False)
    return ok(CMD_GAME_LOGIN, status=bool(ctx.world.player(uid)["under_attack"]))


@handler(CMD_ANNOUNCEMENT, player=False)
def announcement(ctx, message):
    return ok(CMD_ANNOUNCEMENT, notice=ctx.world.meta("notice") or "")


# Reply 1000, in the order the client applies them: key -> how it is read from the profile.
PROFILE_KEYS = (
    ("side", lambda p: p["player"]["side"]),
    ("nickyName", lambda p: p["player"]["nick"] or ""),
    ("honor", lambda p: p["player"]["honor"]),
    ("ranking", lambda p: p["player"]["ranking"]),
    ("rankingChange", lambda p: p["player"]["ranking_change"]),
    ("guideStep", lambda p: p["player"]["guide_step"]),
    ("code", lambda p: p["player"]["code"]),
    ("freeRandomSkillTimes", lambda p: p["player"]["free_random_skill_times"]),
    ("heroBaseCost", lambda p: p["player"]["hero_base_cost"]),
    ("heroHighCost", lambda p: p["player"]["hero_high_cost"]),
    ("skillRandomCost", lambda p: p["player"]["skill_random_cost"]),
    ("openStore", lambda p: p["player"]["open_store"]),
    ("max_crystal", lambda p: p["caps"]["crystal"]),
    ("max_gold", lambda p: p["caps"]["gold"]),
    ("max_magic", lambda p: p["caps"]["magic"]),
    ("max_populace", lambda p: p["caps"]["population"]),
    ("worker", lambda p: p["workers"]),
    ("crystal", lambda p: p["resources"]["crystal"]),
    ("gold", lambda p: p["resources"]["gold"]),
    ("magicCrystal", lambda p: p["resources"]["magic"]),
    ("rune", lambda p: p["resources"]["rune"]),
    ("populace", lambda p: p["population"]),
    ("freeWorker", lambda p: p["free_workers"]),
    ("skillPoint", lambda p: p["resources"]["skill_point"]),
    ("maxWorker", lambda p: p["max_workers"]),
    ("nextWorkerCost", lambda p: p["next_worker_price"]),
    ("curPower", lambda p: p["player"]["power"]),
    ("moreTime", lambda p: p["power_more_ms"]),
    ("vip", lambda p: p["player"]["vip"]),
    ("buyPowerCount", lambda p: p["player"]["buy_power_count"]),
    ("fighting", lambda p: p["fighting"]),
)


@handler(CMD_ASK_USER_INFO)
def ask_user_info(ctx, message):
    # The stored stamina is brought up to the clock first: a new player's starts full.
    _, more = campaign.settle_power(ctx.world, ctx.player)
    profile = ctx.world.profile(ctx.player)
    profile["power_more_ms"] = more
    profile["fighting"] = fighting_value(ctx, ctx.player)
    return ok(CMD_ASK_USER_INFO, **{key: read(profile) for key, read in PROFILE_KEYS})


@handler(CMD_CHOOSE_CAMP)
def choose_camp(ctx, message):
    ctx.world.choose_camp(ctx.player, int_arg(message, "side"), message.get("nickyName"))
    if ctx.world.player(ctx.player)["guide_step"] == 0:
        ctx.world.update_rows("players", {"uid": ctx.player}, {"guide_step": 1})
    return ok(CMD_CHOOSE_CAMP)


@handler(CMD_SET_GUIDE_STEP)
def set_guide_step(ctx, message):
    step = int_arg(message, "guideStep")
    current = ctx.world.player(ctx.player)["guide_step"]
    if step is None or step < current or step > MAX_GUIDE_STEP:
        raise Refused(INVALID, f"tutorial step {step} after {current}")
    ctx.world.update_rows("players", {"uid": ctx.player}, {"guide_step": step})
    return ok(CMD_SET_GUIDE_STEP)


@handler(CMD_SUBMIT_NICKNAME)
def submit_nickname(ctx, message):
    ctx.world.set_nick(ctx.player, message.get("nickyName"))
    return ok(CMD_SUBMIT_NICKNAME)
