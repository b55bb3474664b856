"""Rankings, battle reports, the scrolling notice and the losses while away.
Replies, in the keys the client reads:

  1057 ranking      "players" [{"pid", "name", "partyName", "partyIcon" (0 without an army), "honor",
                    "pvpCount" (raids fought, either side), "winRate" (0-1), "ranking", "rankingChange"
                    (places risen since the player's own last 1057, negative fallen)}] (players by
                    honour, 1 first, as many as one frame carries)
  2011 reports      asked {"type": 0 defence, 1 attack}: "type", "report" [{"id", "pid", "nickyName",
                    "partyName", "partyIcon", "honor", "soldier" [{"soldierType", "soldierLevel",
                    "soldierCount"}], "hero" [{"heroType", "heroLevel", "heroQuality"}], "gold",
                    "crystal", "magicCrystal", "time" (ms since the battle), "status" (1 the report's
                    owner won, 0 lost), "star", "pvpHonor" (won, negative lost), "revenge" (defence:
                    1 open, 2 taken; attack 0), "useIcon" (-1 without army support)}] newest first
  2012 revenge      asked {"id": a defence report}: {} when the report is the player's own defence
                    with revenge open and its attacker's raid guard lets the raid through; -47, -48,
                    -49 by that guard (1-3), -5 for another's, a spent or an attack report
  2013 report hint  asked {"type"} (and "status" 1 when the hint is cleared: the defence reports
                    count as seen): "type", "status" (0 an unseen defence report waits, 1 none)
  1075 notice       asked {"id": the last notice seen}: "id" (the newest notice), "content"
                    ("" when the client has seen the newest already)
  1058 losses       "status" (0 changes while away to show, 1 none), "gold", "crystal",
                    "magicCrystal", "honor" (negative for losses; each change is told once)

  3000 chat send     asked {"channel": 0 public, 1 army, "chat": text}: "channel"; the line
                    comes back as the chat push 3002; refused -5 for an empty or non-text
                    line, another channel, or the army channel outside an army; -4 for a line
                    with control or format characters (NUL, line feed, ESC, direction overrides)
  3001 chat state    asked {"status": 1 watching, 0 not, "id0", "id1": the newest public and
                    army message the client holds}: "status"

Chat pushes (3002 {"id", "channel", "pid", "nickyName", "content", "side", "type"}): a public
line goes to every game connection (the sender's before its reply), an army line back to the sender's own connection only (the
sample world routes no army traffic). Others are written on demand through the control
channel's "push" op.
"""

import itertools

from world import Refused
from world.home import check_name
from world.results import INVALID

from . import fit_list, handler, int_arg, ok

CMD_RANKING_LIST = 1057
CMD_RESURGENCE = 1058
CMD_NOTICE = 1075
CMD_BATTLE_REPORT_LIST = 2011
CMD_BATTLE_REPORT_HINT = 2013
CMD_REVENGE_CHECK = 2012
CMD_CHAT_SEND = 3000
CMD_CHAT_STATE = 3001
PUSH_CHAT = 3002

# Chat ids grow over the server's life, as the client's "id0"/"id1" expect.
_chat_ids = itertools.count(1)

# The notices of the sample world, newest last: (id, text).
NOTICES = [(1, "Welcome to the development server.")]


@handler(CMD_RANKING_LIST)
def ranking_list(ctx, message):
    ranking = ctx.world.ranking()
    ctx.world.remember_place(ctx.player, ranking)
    return fit_list(ok(CMD_RANKING_LIST), "players", ranking)


@handler(CMD_BATTLE_REPORT_LIST)
def report_list(ctx, message):
    kind = int_arg(message, "type", 0)
    if kind not in (0, 1):
        raise Refused(INVALID, '"type" must be 0 or 1')
    return fit_list(ok(CMD_BATTLE_REPORT_LIST, type=kind), "report", ctx.world.report_list(ctx.player, kind))


@handler(CMD_BATTLE_REPORT_HINT)
def report_hint(ctx, message):
    if int_arg(message, "status", 0) == 1:
        ctx.world.mark_defences_seen(ctx.player)
    waiting = ctx.world.has_unseen_defence(ctx.player)
    return ok(CMD_BATTLE_REPORT_HINT, type=int_arg(message, "type", 0), status=0 if waiting else 1)


@handler(CMD_REVENGE_CHECK)
def revenge_check(ctx, message):
    ctx.world.revenge_check(ctx.player, int_arg(message, "id"))
    return ok(CMD_REVENGE_CHECK)


@handler(CMD_NOTICE)
def notice(ctx, message):
    seen = int_arg(message, "id", 0)
    newest_id, text = NOTICES[-1]
    return ok(CMD_NOTICE, id=newest_id, content=text if seen < newest_id else "")


@handler(CMD_RESURGENCE)
def resurgence(ctx, message):
    changes = ctx.world.take_away_changes(ctx.player)
    if changes is None:
        return ok(CMD_RESURGENCE, status=1, gold=0, crystal=0, magicCrystal=0, honor=0)
    return ok(CMD_RESURGENCE, status=0, gold=changes["gold"], crystal=changes["crystal"],
              magicCrystal=changes["magic"], honor=changes["honor"])


@handler(CMD_CHAT_SEND)
def chat_send(ctx, message):
    channel = int_arg(message, "channel")
    text = message.get("chat")
    if channel not in (0, 1):
        raise Refused(INVALID, f"no channel {channel}")
    if not isinstance(text, str) or not text:
        raise Refused(INVALID, '"chat" must be a text')
    check_name(text, "a chat line")
    if channel == 1 and not ctx.world.army_of(ctx.player):
        raise Refused(INVALID, "not in an army")
    player = ctx.world.player(ctx.player)
    line = {"cmd": PUSH_CHAT, "id": next(_chat_ids), "channel": channel, "pid": ctx.player,
            "nickyName": player.get("nick") or "", "content": text, "side": player.get("side", -1), "type": 0}
    if channel == 1:
        return [ok(CMD_CHAT_SEND, channel=channel), line]
    ctx.push(line)
    return ok(CMD_CHAT_SEND, channel=channel)


@handler(CMD_CHAT_STATE)
def chat_state(ctx, message):
    return ok(CMD_CHAT_STATE, status=1 if int_arg(message, "status", 0) else 0)
