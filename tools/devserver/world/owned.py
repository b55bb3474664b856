"""What else a player owns: army membership, heroes, soldiers, mail.

The screens that read these come with later work; the rows are kept from the
start so that a world file carries a whole player."""


class OwnedMixin:
    def army_of(self, uid):
        """The id of the player's army, 0 for none."""
        row = self.db.execute("SELECT army_id FROM army_members WHERE uid = ?", (uid,)).fetchone()
        return row["army_id"] if row else 0
