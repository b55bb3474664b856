"""The server's clock: wall time plus an offset the control channel can move,
or a frozen instant. Every timer of the world is computed from it, so a test
jumps an hour by advancing it. The setting is kept in the world, so a server
restarted on the same world file goes on from the same point in time."""

import time


def wall_ms():
    return int(time.time() * 1000)


class Clock:
    def __init__(self, world):
        self.world = world
        self.reload()

    def reload(self):
        offset = self.world.meta("clock_offset")
        frozen = self.world.meta("clock_frozen")
        self.offset = int(offset) if offset is not None else 0
        self.frozen = int(frozen) if frozen is not None else None

    def _save(self):
        self.world.set_meta("clock_offset", self.offset or None)
        self.world.set_meta("clock_frozen", self.frozen)

    def now(self):
        return self.frozen if self.frozen is not None else wall_ms() + self.offset

    def set(self, ms):
        if self.frozen is not None:
            self.frozen = ms
        else:
            self.offset = ms - wall_ms()
        self._save()

    def advance(self, ms):
        if self.frozen is not None:
            self.frozen += ms
        else:
            self.offset += ms
        self._save()

    def freeze(self, on):
        """Frozen: time stands still until set or advanced. Thawed: runs on from now."""
        if on and self.frozen is None:
            self.frozen = self.now()
        elif not on and self.frozen is not None:
            self.offset = self.frozen - wall_ms()
            self.frozen = None
        self._save()
