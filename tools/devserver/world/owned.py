"""What else a player owns: army membership, and (in their own modules) heroes,
soldiers with the research and barracks queues, and the world-boss fights."""

from .armies import ArmiesMixin
from .boss import BossMixin
from .heroes import HeroesMixin
from .lineups import LineupsMixin
from .soldiers import SoldiersMixin


class OwnedMixin(ArmiesMixin, HeroesMixin, SoldiersMixin, BossMixin, LineupsMixin):
    def army_of(self, uid):
        """The id of the player's army, 0 for none."""
        row = self.db.execute("SELECT army_id FROM army_members WHERE uid = ?", (uid,)).fetchone()
        return row["army_id"] if row else 0

    def insert_task(self, uid, task_id, target):
        """Gives the player a task with no progress yet."""
        with self.transaction():
            self.db.execute("INSERT OR IGNORE INTO tasks (uid, task_id, progress, target) VALUES (?, ?, 0, ?)",
                            (uid, task_id, target))

    def army_record(self, army_id):
        """The army and its members (uid, nick, role, honor, contribution), or None."""
        row = self.db.execute("SELECT * FROM armies WHERE id = ?", (army_id,)).fetchone()
        if row is None:
            return None
        members = self.db.execute(
            "SELECT m.uid, p.nick, m.role, p.honor, m.contribution FROM army_members m "
            "JOIN players p ON p.uid = m.uid WHERE m.army_id = ? ORDER BY m.role DESC, m.uid",
            (army_id,)).fetchall()
        return dict(row), [dict(m) for m in members]
