"""Equipment by line-up place: each of the three hero places of the line-up is
a page, and each page holds one item of every equipment template of the data
set (its kind from the row's "type"), with its level and status.

Status: 0 locked until the weapons factory reaches the item's unlock level
(unlockType 0; the n-th template of a kind opens at level 1 + 2n, the
server's own rule), 1 can be bought, 2 owned, 3 worn; at most one item per
page and kind is worn. Rows are made on the first read, so a player from an
older world file gets them too; locked items open on every read."""

from . import rules as R
from .results import INVALID, Refused

PAGES = 3
KINDS = ("weapon", "armour", "adorn")
LOCKED, BUYABLE, OWNED, WORN = 0, 1, 2, 3
UNLOCK_BY_FACTORY = 0

# The table's price kinds (the client's finance numbering) as the world's resources.
PRICE_KINDS = {0: "gold", 1: "crystal", 2: "magic", 3: "rune"}


class EquipmentMixin:
    # ----- the data set

    def equip_templates(self):
        """[(index, kind)] of every template with a level-1 row, by index."""
        out = []
        for (index, level), row in sorted(self.rules.equipment.items()):
            kind = row.get("type")
            if level == 1 and isinstance(kind, int) and 0 <= kind < len(KINDS):
                out.append((index, kind))
        return out

    def equip_unlock_level(self, index):
        kinds = dict(self.equip_templates())
        same = [i for i, k in sorted(kinds.items()) if k == kinds.get(index)]
        return 1 + 2 * same.index(index) if index in same else 1

    def _equip_row(self, index, level):
        return self.rules.equipment.get((index, level))

    def _factory_level(self, uid):
        return max((b["level"] for b in self._buildings(uid) if b["type"] == R.WEAPONS_FACTORY), default=0)

    # ----- reads

    def settle_equipment(self, uid):
        """Makes the missing rows and opens every locked item the weapons factory now reaches."""
        factory = self._factory_level(uid)
        with self.transaction():
            have = {(r["page"], r["equip"]) for r in self.db.execute(
                "SELECT page, equip FROM equipment WHERE uid = ?", (uid,))}
            for page in range(PAGES):
                for index, _kind in self.equip_templates():
                    if (page, index) not in have:
                        self.db.execute("INSERT INTO equipment (uid, page, equip) VALUES (?, ?, ?)",
                                        (uid, page, index))
            for index, _kind in self.equip_templates():
                if factory >= self.equip_unlock_level(index):
                    self.db.execute("UPDATE equipment SET status = ? WHERE uid = ? AND equip = ? AND status = ?",
                                    (BUYABLE, uid, index, LOCKED))

    def equip_kind(self, index):
        return dict(self.equip_templates()).get(index, 0)

    def equipment_page(self, uid, page):
        """{kind name: [item]} of one page, each item {"id", "index", "level", "status",
        "unlockType", "unlockReq"}, by index."""
        self.settle_equipment(uid)
        kinds = dict(self.equip_templates())
        out = {name: [] for name in KINDS}
        for r in self.db.execute("SELECT * FROM equipment WHERE uid = ? AND page = ? ORDER BY equip",
                                 (uid, page)):
            if r["equip"] not in kinds:
                continue  # a template the data set no longer has
            out[KINDS[kinds[r["equip"]]]].append({
                "id": r["id"], "index": r["equip"], "level": r["level"], "status": r["status"],
                "unlockType": UNLOCK_BY_FACTORY, "unlockReq": self.equip_unlock_level(r["equip"]),
            })
        return out

    def worn_equipment(self, uid, page):
        """[{"equip", "level", "slot"}] worn on a page, by kind."""
        rows = self.db.execute("SELECT equip, level FROM equipment WHERE uid = ? AND page = ? AND status = ?",
                               (uid, page, WORN))
        out = [{"equip": r["equip"], "level": r["level"], "slot": self.equip_kind(r["equip"])} for r in rows]
        return sorted(out, key=lambda e: e["slot"])

    def equip_item(self, uid, item_id):
        """The player's item of that id; refused when it names none of the player's."""
        if isinstance(item_id, bool) or not isinstance(item_id, int):
            raise Refused(INVALID, "an item id is an integer")
        self.settle_equipment(uid)
        row = self.db.execute("SELECT * FROM equipment WHERE id = ? AND uid = ?", (item_id, uid)).fetchone()
        if row is None:
            raise Refused(INVALID, "no such item of this player")
        return dict(row)

    # ----- changes

    def _pay_equipment(self, uid, kind, price):
        resource = PRICE_KINDS.get(kind)
        if resource is None:
            raise Refused(INVALID, f"price kind {kind} is no resource")
        if price > 0:
            self._spend(uid, {resource: price})

    def buy_equipment(self, uid, item_id):
        with self.transaction():
            item = self.equip_item(uid, item_id)
            if item["status"] != BUYABLE:
                raise Refused(INVALID, "this item cannot be bought")
            row = self._equip_row(item["equip"], item["level"])
            if row is None:
                raise Refused(INVALID, "this item has no row in the data set")
            self._pay_equipment(uid, row.get("priceType"), int(row.get("price") or 0))
            self.db.execute("UPDATE equipment SET status = ? WHERE id = ?", (OWNED, item_id))

    def wear_equipment(self, uid, page, item_id):
        """Puts on an owned item of that page; the one worn before in its kind goes back to owned."""
        with self.transaction():
            item = self.equip_item(uid, item_id)
            if item["page"] != page:
                raise Refused(INVALID, "this item belongs to another page")
            if item["status"] != OWNED:
                raise Refused(INVALID, "only an owned item that is not worn can be put on")
            kind = self.equip_kind(item["equip"])
            for r in self.db.execute("SELECT id, equip FROM equipment WHERE uid = ? AND page = ? AND status = ?",
                                     (uid, page, WORN)).fetchall():
                if self.equip_kind(r["equip"]) == kind:
                    self.db.execute("UPDATE equipment SET status = ? WHERE id = ?", (OWNED, r["id"]))
            self.db.execute("UPDATE equipment SET status = ? WHERE id = ?", (WORN, item_id))

    def take_off_equipment(self, uid, item_id):
        with self.transaction():
            item = self.equip_item(uid, item_id)
            if item["status"] != WORN:
                raise Refused(INVALID, "this item is not worn")
            self.db.execute("UPDATE equipment SET status = ? WHERE id = ?", (OWNED, item_id))

    def upgrade_equipment(self, uid, item_id):
        """Raises an owned or worn item one level for its row's upgrade price."""
        with self.transaction():
            item = self.equip_item(uid, item_id)
            if item["status"] not in (OWNED, WORN):
                raise Refused(INVALID, "only an owned item can be upgraded")
            row = self._equip_row(item["equip"], item["level"])
            if row is None or self._equip_row(item["equip"], item["level"] + 1) is None:
                raise Refused(INVALID, "this item is at its last level")
            self._pay_equipment(uid, row.get("updatePriceType"), int(row.get("updatePrice") or 0))
            self.db.execute("UPDATE equipment SET level = level + 1 WHERE id = ?", (item_id,))
