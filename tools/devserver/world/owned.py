"""What else a player owns: army membership, and (in their own modules) heroes,
soldiers with the research and barracks queues, and the world-boss fights."""

from .boss import BossMixin
from .heroes import HeroesMixin
from .soldiers import SoldiersMixin


class OwnedMixin(HeroesMixin, SoldiersMixin, BossMixin):
    def army_of(self, uid):
        """The id of the player's army, 0 for none."""
        row = self.db.execute("SELECT army_id FROM army_members WHERE uid = ?", (uid,)).fetchone()
        return row["army_id"] if row else 0
