#!/usr/bin/env python3
"""Development game server: the client's login and game listeners over a world
of players kept in SQLite, and a control channel for tests. See README.md.

  transport.py   listeners, framing, scrambling, fault scripting, the loop
  control.py     the control channel's operations
  world/         the game state (SQLite) and the rules read from Resources/
  commands/      one module per game area, registering its commands
"""

import argparse
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import commands  # noqa: E402
import control  # noqa: E402
import protocol  # noqa: E402
import transport  # noqa: E402
from world import World, WorldError  # noqa: E402
from world.rules import DEFAULT_TABLES, Rules  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description="Development game server")
    parser.add_argument("--config", required=True, help="host configuration file (JSON with scrambleKey)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--login-port", type=int, help='default: "loginServer" "port" of the configuration, else 9000')
    parser.add_argument("--game-port", type=int, default=9001)
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--ready-file")
    parser.add_argument("--log-file")
    parser.add_argument("--debug", action="store_true", help="log message bodies (passwords redacted)")
    parser.add_argument("--world", help="SQLite world file, kept across runs (default: a fresh world in memory)")
    parser.add_argument("--data", default=DEFAULT_TABLES, help="folder of the game data tables (default: Resources/1024_768/tables)")
    parser.add_argument("--new-account-guide-step", type=int, default=0,
                        help="tutorial step of new accounts (default 0: the whole tutorial)")
    parser.add_argument("--neighbours", type=int, default=0,
                        help="neighbour players the world makes (if missing) and who raid players in campaign battles")
    unknown = parser.add_mutually_exclusive_group()
    unknown.add_argument("--unknown-result", type=int, default=-1, help="result for a cmd without handler")
    unknown.add_argument("--unknown-silent", action="store_true", help="leave a cmd without handler unanswered")
    args = parser.parse_args(argv)

    try:
        config = protocol.load_config(args.config)
    except (OSError, protocol.ConfigError) as e:
        print(f"devserver: {e}", file=sys.stderr)
        return 2
    if args.login_port is None:
        login = config.get("loginServer")
        port = login.get("port") if isinstance(login, dict) else None
        args.login_port = port if isinstance(port, int) and not isinstance(port, bool) else 9000
    for name in ("login_port", "game_port", "control_port"):
        if not 0 <= getattr(args, name) <= 0xFFFF:
            parser.error(f"--{name.replace('_', '-')} must be between 0 and 65535")
    log = transport.Log(debug=args.debug, path=args.log_file)
    try:
        world = World(args.world, Rules(args.data, log), log)
        world.new_account_guide_step = args.new_account_guide_step
        if args.neighbours > 0:
            world.make_neighbours(args.neighbours)
            world.neighbour_raids = True
    except (sqlite3.DatabaseError, WorldError) as e:
        log.error(f"cannot open the world {args.world}: {e}")
        return 2
    commands.load_all()
    server = transport.Server(
        config,
        args.host,
        {"login": args.login_port, "game": args.game_port, "control": args.control_port},
        args.ready_file,
        log,
        {"silent": True} if args.unknown_silent else {"result": args.unknown_result},
        world,
    )
    control.ControlOps(server)
    try:
        server.start()
    except OSError as e:
        log.error(f"cannot listen: {e}")
        return 1
    try:
        server.run()
    finally:
        world.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
