"""The game world: accounts, players and everything they own, in SQLite.

Command handlers use only the methods of `World` (grouped by area in the
mixins of this package); no handler writes SQL. Every method that changes
rows runs in a transaction, and the transport wraps each request in one more,
so a request either changes the world as a whole or not at all (a `Refused`
rolls it back), and it is committed before its reply is written.
"""

import contextlib
import random
import sqlite3

from . import schema
from .accounts import AccountsMixin
from .clock import Clock
from .equipment import EquipmentMixin
from .home import HomeMixin
from .owned import OwnedMixin
from .reports import ReportsMixin
from .results import Refused  # noqa: F401  (re-exported for the commands)
from .rules import Rules


class WorldError(Exception):
    """A control request naming a table, column or row the world does not have."""


class World(AccountsMixin, HomeMixin, OwnedMixin, EquipmentMixin, ReportsMixin):
    def __init__(self, path=None, rules=None, log=None):
        self.path = path
        self.log = log
        self.rules = rules or Rules(log=log)
        self.db = sqlite3.connect(path or ":memory:", isolation_level=None)
        self.db.row_factory = sqlite3.Row
        self.db.execute("PRAGMA foreign_keys = ON")
        self._depth = 0
        with self.transaction():
            version = self._migrate()
            for sql in schema.create_sql():
                self.db.execute(sql)
            if version is None:
                self.set_meta("schema", schema.VERSION)
            elif int(version) != schema.VERSION:
                raise WorldError(f"world file has schema {version}, this server reads {schema.VERSION}")
        self.columns = {t: [r["name"] for r in self.db.execute(f"PRAGMA table_info({t})")] for t in schema.TABLES}
        self.clock = Clock(self)
        self.random = random.Random()

    def _migrate(self):
        """Brings a file of an earlier schema up step by step; answers the version it now has
        (None for a new file)."""
        has_meta = self.db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'").fetchone()
        if not has_meta:
            return None
        version = self.meta("schema")
        while version is not None and int(version) in schema.MIGRATIONS:
            for sql in schema.MIGRATIONS[int(version)]:
                self.db.execute(sql)
            version = int(version) + 1
            self.set_meta("schema", version)
        return version

    def close(self):
        self.db.close()

    @contextlib.contextmanager
    def transaction(self):
        """Outermost call: BEGIN ... COMMIT (ROLLBACK on any exception); inner calls join it."""
        if self._depth:
            self._depth += 1
            try:
                yield
            finally:
                self._depth -= 1
            return
        self.db.execute("BEGIN IMMEDIATE")
        self._depth = 1
        try:
            yield
        except BaseException:
            self._depth = 0
            self.db.execute("ROLLBACK")
            raise
        self._depth = 0
        try:
            self.db.execute("COMMIT")
        except sqlite3.DatabaseError:
            self.db.execute("ROLLBACK")
            raise

    def now(self):
        return self.clock.now()

    def seed(self, value):
        self.random.seed(value)

    # ----- meta values (schema version, clock)

    def meta(self, key):
        row = self.db.execute("SELECT value FROM meta WHERE key = ?", (key,)).fetchone()
        return None if row is None else row["value"]

    def set_meta(self, key, value):
        with self.transaction():
            if value is None:
                self.db.execute("DELETE FROM meta WHERE key = ?", (key,))
            else:
                self.db.execute("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", (key, str(value)))

    # ----- generic rows, for the control channel's tests only

    def _table(self, table):
        if table not in schema.TABLES:
            raise WorldError(f"no table {table!r} (one of {', '.join(schema.TABLES)})")
        return table

    def _checked_columns(self, table, values):
        if not isinstance(values, dict) or not values:
            raise WorldError('"set" must be an object of column: value')
        for col, value in values.items():
            if col not in self.columns[table]:
                raise WorldError(f"table {table} has no column {col!r}")
            if not (value is None or isinstance(value, (int, float, str))) or isinstance(value, bool):
                raise WorldError(f"column {col}: a number, a text or null")
        return list(values)

    def rows(self, table, where=None):
        """Rows of a table matching the column: value pairs of where (all when None)."""
        table = self._table(table)
        where = where or {}
        cols = self._checked_columns(table, where) if where else []
        sql = f"SELECT * FROM {table}"
        if cols:
            sql += " WHERE " + " AND ".join(f"{c} = ?" for c in cols)
        order = self.columns[table][0]
        return [dict(r) for r in self.db.execute(sql + f" ORDER BY {order}", [where[c] for c in cols])]

    def update_rows(self, table, where, values):
        """Sets columns of the matching rows; answers how many changed."""
        table = self._table(table)
        if not where:
            raise WorldError('"where" must name the rows to change')
        wcols = self._checked_columns(table, where)
        scols = self._checked_columns(table, values)
        sql = f"UPDATE {table} SET " + ", ".join(f"{c} = ?" for c in scols) + " WHERE " + " AND ".join(f"{c} = ?" for c in wcols)
        with self.transaction():
            try:
                cur = self.db.execute(sql, [values[c] for c in scols] + [where[c] for c in wcols])
            except sqlite3.IntegrityError as e:
                raise WorldError(f"not allowed: {e}") from None
        return cur.rowcount

    def snapshot(self):
        """Every row of every table, as JSON-ready data."""
        return {table: self.rows(table) for table in schema.TABLES}

    def load(self, data):
        """Replaces the whole world with a snapshot; a bad snapshot leaves it as it was."""
        if not isinstance(data, dict):
            raise WorldError("a snapshot is an object of table: rows")
        for table in data:
            self._table(table)
        with self.transaction():
            self.db.execute("PRAGMA defer_foreign_keys = ON")
            for table in reversed(list(schema.TABLES)):
                self.db.execute(f"DELETE FROM {table}")
            for table in schema.TABLES:
                rows = data.get(table, [])
                if not isinstance(rows, list):
                    raise WorldError(f"{table}: rows must be a list")
                for row in rows:
                    cols = self._checked_columns(table, row)
                    sql = f"INSERT INTO {table} ({', '.join(cols)}) VALUES ({', '.join('?' for _ in cols)})"
                    try:
                        self.db.execute(sql, [row[c] for c in cols])
                    except sqlite3.DatabaseError as e:
                        raise WorldError(f"{table}: {e}") from None
            if self.meta("schema") is None:
                self.set_meta("schema", schema.VERSION)
        self.clock.reload()

    def clear(self):
        self.load({})
