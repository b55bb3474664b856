"""Rankings, battle reports, the scrolling notice and the losses while away.
Replies, in the keys the client reads:

  1057 ranking      "players" [{"pid", "name", "partyName", "partyIcon", "honor", "pvpCount",
                    "winRate", "ranking", "rankingChange"}] (every player by honour, 1 first)
  2011 reports      asked {"type": 0 defence, 1 attack}: "type", "reports" [] (the sample world
                    records no raids)
  2013 report hint  asked {"type"} (and "status" when a hint is cleared): "type",
                    "status" (0 a new report waits, 1 none)
  1075 notice       asked {"id": the last notice seen}: "id" (the newest notice), "content"
                    ("" when the client has seen the newest already)
  1058 losses       "status" (0 losses while away to show, 1 none), "gold", "crystal",
                    "magicCrystal"

Chat pushes (3002 {"id", "channel", "pid", "nickyName", "content", "side", "type"}) are
written on demand through the control channel's "push" op.
"""

from . import handler, int_arg, ok

CMD_RANKING_LIST = 1057
CMD_RESURGENCE = 1058
CMD_NOTICE = 1075
CMD_BATTLE_REPORT_LIST = 2011
CMD_BATTLE_REPORT_HINT = 2013

# The notices of the sample world, newest last: (id, text).
NOTICES = [(1, "Welcome to the development server.")]


@handler(CMD_RANKING_LIST)
def ranking_list(ctx, message):
    rows = sorted(ctx.world.rows("players"), key=lambda p: (-(p.get("honor") or 0), p["uid"]))
    players = [
        {"pid": p["uid"], "name": p.get("nick") or "", "partyName": "", "partyIcon": 0, "honor": p.get("honor") or 0,
         "pvpCount": 0, "winRate": 0.0, "ranking": i + 1, "rankingChange": 0}
        for i, p in enumerate(rows)
    ]
    return ok(CMD_RANKING_LIST, players=players)


@handler(CMD_BATTLE_REPORT_LIST)
def report_list(ctx, message):
    return ok(CMD_BATTLE_REPORT_LIST, type=int_arg(message, "type", 0), reports=[])


@handler(CMD_BATTLE_REPORT_HINT)
def report_hint(ctx, message):
    return ok(CMD_BATTLE_REPORT_HINT, type=int_arg(message, "type", 0), status=1)


@handler(CMD_NOTICE)
def notice(ctx, message):
    seen = int_arg(message, "id", 0)
    newest_id, text = NOTICES[-1]
    return ok(CMD_NOTICE, id=newest_id, content=text if seen < newest_id else "")


@handler(CMD_RESURGENCE)
def resurgence(ctx, message):
    return ok(CMD_RESURGENCE, status=1, gold=0, crystal=0, magicCrystal=0)
