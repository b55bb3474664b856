"""Result codes the client reacts to (its central reactions and error texts)."""

OK = 0
FAILED = -1
WRONG_ACCOUNT = -2
NAME_TAKEN = -4
INVALID = -5
MAIN_CAMP_TOO_LOW = -6
LACK_GOLD = -7
LACK_CRYSTAL = -8
LACK_MAGIC = -9
LACK_RUNE = -10
STORAGE_FULL = -12
NO_ROOM = -24
NO_RIVAL = -50
BOSS_CLOSED = -75
NO_FREE_WORKER = -89
MAX_WORKERS = -90
LACK_SKILL_POINT = -93

# The resource a missing amount is reported as, in the order the checks run.
LACK_BY_RESOURCE = {"gold": LACK_GOLD, "crystal": LACK_CRYSTAL, "magic": LACK_MAGIC, "skill_point": LACK_SKILL_POINT}


class Refused(Exception):
    """A request the world does not allow. Raised inside a transaction, so
    everything the request changed before is rolled back; `then` holds
    messages the client gets after the refusal (e.g. the purchase offer)."""

    def __init__(self, code, why="", then=()):
        super().__init__(why or str(code))
        self.code = code
        self.why = why
        self.then = list(then)
