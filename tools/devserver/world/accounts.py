"""Accounts: a name and a salted password hash, never the password itself."""

import hashlib
import hmac
import os

from .results import INVALID, WRONG_ACCOUNT, Refused

HASH = "pbkdf2_sha256"
ITERATIONS = 60000
MAX_NAME = 32
FIRST_UID = 10001
# New ids stay below this; far from the end of the 64-bit range.
UID_LIMIT = 1 << 62
# Where a new player's tutorial starts: step 0, the client's tutorial script plays the story, the
# nickname and camp (step 1 follows the camp) and the scripted first battle. A world may start its
# new players later (devserver --new-account-guide-step); tests set any step through the control
# channel's world_player op.
NEW_ACCOUNT_GUIDE_STEP = 0


def hash_password(password, salt=None, iterations=ITERATIONS):
    salt = salt if salt is not None else os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations)
    return f"{HASH}${iterations}${salt.hex()}${digest.hex()}"


def password_matches(password, stored):
    try:
        kind, iterations, salt, digest = stored.split("$")
        if kind != HASH:
            return False
        expected = hash_password(password, bytes.fromhex(salt), int(iterations))
    except (ValueError, AttributeError):
        return False
    return hmac.compare_digest(expected.split("$")[3], digest)


def _text(value, what, limit):
    if not isinstance(value, str) or not value or len(value) > limit:
        raise Refused(INVALID, f"{what} must be a text of 1 to {limit} characters")
    return value


class AccountsMixin:
    def account(self, name=None, uid=None):
        if name is not None:
            row = self.db.execute("SELECT uid, name, created_at FROM accounts WHERE name = ?", (name,)).fetchone()
        else:
            row = self.db.execute("SELECT uid, name, created_at FROM accounts WHERE uid = ?", (uid,)).fetchone()
        return dict(row) if row else None

    def _free_uid(self):
        """The next account id, the server's own choice. Ids at the top of the range (an
        older world may hold one a client once chose) are stepped over, so the count never
        overflows."""
        top = self.db.execute("SELECT MAX(uid) AS m FROM accounts WHERE uid < ?", (UID_LIMIT,)).fetchone()["m"]
        return max(FIRST_UID, (top or 0) + 1)

    def log_in(self, name, password, create=True):
        """The uid of the account name with this password. An unknown name is a
        new account (created with the player it owns, under an id the world
        chooses) when create is set; a known one with another password is
        refused."""
        name = _text(name, "account name", MAX_NAME)
        password = _text(password, "password", 128)
        row = self.db.execute("SELECT uid, password_hash FROM accounts WHERE name = ?", (name,)).fetchone()
        if row is not None:
            if not password_matches(password, row["password_hash"]):
                raise Refused(WRONG_ACCOUNT, "wrong password")
            return row["uid"]
        if not create:
            raise Refused(WRONG_ACCOUNT, "no such account")
        with self.transaction():
            uid = self._free_uid()
            self.db.execute(
                "INSERT INTO accounts (uid, name, password_hash, created_at) VALUES (?, ?, ?, ?)",
                (uid, name, hash_password(password), self.now()),
            )
            self.create_player(uid)
            self.db.execute("UPDATE players SET guide_step = ? WHERE uid = ?", (getattr(self, "new_account_guide_step", NEW_ACCOUNT_GUIDE_STEP), uid))
        if self.log:
            self.log.info(f"world: account {uid} created")
        return uid
