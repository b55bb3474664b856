#!/usr/bin/env python3
"""Moves a running development server's clock forward, never back, to just after the next
start of the first world boss's appearance: a run on a kept world is then a new server day
with a boss running. run.sh calls it once the server is ready.

  python3 tools/devserver/clock_step.py --control PORT [--data DIR]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from client import Control  # noqa: E402
from world.rules import DEFAULT_TABLES, Rules  # noqa: E402

# "Just after": the boss has appeared a moment before the client logs in.
AFTER_START_MS = 1000


def next_boss_start(rules, now):
    """The first start of the first boss's appearance that lies after now (None without bosses)."""
    if not rules.bosses:
        return None
    offset, day = rules.boss_offset_ms(0), rules.DAY_MS
    start = (now - offset) // day * day + offset
    while start <= now:
        start += day
    return start


def step(control, rules):
    """Advances the clock; answers (before, after) in server milliseconds."""
    now = control.call("clock")["now"]
    start = next_boss_start(rules, now)
    if start is None:
        return now, now
    after = control.call("clock", advance=start + AFTER_START_MS - now)["now"]
    return now, after


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--control", type=int, required=True, help="the server's control port")
    parser.add_argument("--data", default=DEFAULT_TABLES)
    args = parser.parse_args(argv)
    control = Control(args.control)
    try:
        before, after = step(control, Rules(args.data))
    finally:
        control.close()
    print(f"server clock {before} -> {after} (+{(after - before) / 3600000:.2f} h)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
