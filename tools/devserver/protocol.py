"""Frames, scrambling and message text shared by the server and the test client.

A frame is: 16-bit big-endian outer length L (= n + 2), 16-bit big-endian inner
length n, then n body bytes. The body is compact JSON text ending in a line feed,
UTF-8, XORed with the 31-byte key (byte i with key[i % 31], i restarting per frame).
"""

import json

KEY_LENGTH = 31
# Both peers read a frame into a 16,384-byte buffer: L may be 16,384 at most,
# and a written body may use 16,380 bytes (the four header bytes fit beside it).
MAX_OUTER = 16384
MAX_BODY = MAX_OUTER - 4
REDACTED = "***"


class ConfigError(Exception):
    pass


def load_key(config):
    """Returns the scramble key of a parsed host configuration as bytes."""
    key = config.get("scrambleKey") if isinstance(config, dict) else None
    if not isinstance(key, str):
        raise ConfigError('host configuration has no text "scrambleKey"')
    try:
        raw = key.encode("ascii")
    except UnicodeEncodeError:
        raise ConfigError('"scrambleKey" must be ASCII') from None
    if len(raw) != KEY_LENGTH:
        raise ConfigError(f'"scrambleKey" must be {KEY_LENGTH} characters, not {len(raw)}')
    return raw


def load_config(path):
    with open(path, "rb") as f:
        try:
            config = json.loads(f.read().decode("utf-8"))
        except (ValueError, UnicodeDecodeError) as e:
            raise ConfigError(f"{path}: not a JSON file ({e})") from None
    load_key(config)
    return config


def scramble(data, key):
    """XORs data with the repeated key; the same call unscrambles."""
    n = len(data)
    if n == 0:
        return b""
    pad = (key * (n // len(key) + 1))[:n]
    return (int.from_bytes(data, "big") ^ int.from_bytes(pad, "big")).to_bytes(n, "big")


def message_text(obj):
    """The compact one-line JSON text of a message, as UTF-8 bytes."""
    return (json.dumps(obj, ensure_ascii=False, separators=(",", ":")) + "\n").encode("utf-8")


def encode_frame(body, key):
    """Frames already-written body bytes; no size check (fault frames need none)."""
    n = len(body)
    if n + 2 > 0xFFFF:
        raise ValueError(f"body of {n} bytes does not fit a 16-bit length")
    return bytes(((n + 2) >> 8, (n + 2) & 255, n >> 8, n & 255)) + scramble(body, key)


def encode_message(obj, key):
    return encode_frame(message_text(obj), key)


def padded_text(obj, size):
    """The text of obj plus a "pad" key of x's making it exactly size bytes."""
    base = dict(obj)
    base["pad"] = ""
    text = message_text(base)
    missing = size - len(text)
    if missing < 0:
        raise ValueError(f"message needs at least {len(text)} bytes")
    base["pad"] = "x" * missing
    text = message_text(base)
    assert len(text) == size
    return text


def get_cmd(message):
    """The integer "cmd" of a decoded message, or None (bools and texts are not ids)."""
    if not isinstance(message, dict):
        return None
    cmd = message.get("cmd")
    if isinstance(cmd, bool) or not isinstance(cmd, int):
        return None
    return cmd


def is_secret_key(key):
    k = str(key).lower()
    return "pass" in k or "pwd" in k


def redact(value):
    """A copy of a decoded message with every password-like value replaced."""
    if isinstance(value, dict):
        return {k: (REDACTED if is_secret_key(k) else redact(v)) for k, v in value.items()}
    if isinstance(value, list):
        return [redact(v) for v in value]
    return value


class Frame:
    """One frame cut from the stream. error is None for a usable message."""

    __slots__ = ("outer", "inner", "text", "message", "error")

    def __init__(self, outer, inner=None, text=None, message=None, error=None):
        self.outer = outer
        self.inner = inner
        self.text = text
        self.message = message
        self.error = error

    @property
    def cmd(self):
        return get_cmd(self.message)

    def __repr__(self):
        return f"Frame(outer={self.outer}, error={self.error!r}, cmd={self.cmd})"


def _last_segment(body):
    """Walks (length, bytes) segments the way the client does; the last one counts."""
    offset = 0
    segment = None
    while offset < len(body):
        if offset + 2 > len(body):
            return None
        m = (body[offset] << 8) | body[offset + 1]
        if offset + 2 + m > len(body):
            return None
        segment = body[offset + 2 : offset + 2 + m]
        offset += 2 + m
    return segment


def decode_body(outer, body, key):
    """Turns the L bytes after the outer length into a Frame."""
    segment = _last_segment(body)
    if segment is None:
        return Frame(outer, error="bad segment")
    inner = len(segment)
    raw = scramble(segment, key)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        return Frame(outer, inner, error="bad utf-8")
    try:
        message = json.loads(text)
    except (ValueError, RecursionError):
        return Frame(outer, inner, text, error="bad json")
    if not isinstance(message, dict):
        return Frame(outer, inner, text, message, error="bad json")
    frame = Frame(outer, inner, text, message)
    if frame.cmd is None:
        frame.error = "no cmd"
    return frame


class FrameReader:
    """Cuts a byte stream into frames; keeps partial input between feeds.

    A frame longer than max_outer is consumed whole and reported as "oversize"
    without being decoded; None lets any length through (for tests that look at
    what the server wrote).
    """

    def __init__(self, key, max_outer=MAX_OUTER):
        self.key = key
        self.max_outer = max_outer
        self.buffer = bytearray()

    def pending(self):
        return len(self.buffer)

    def feed(self, data):
        self.buffer += data
        frames = []
        while len(self.buffer) >= 2:
            outer = (self.buffer[0] << 8) | self.buffer[1]
            if len(self.buffer) < 2 + outer:
                break
            body = bytes(self.buffer[2 : 2 + outer])
            del self.buffer[: 2 + outer]
            if outer < 2:
                frames.append(Frame(outer, error="bad segment"))
            elif self.max_outer is not None and outer > self.max_outer:
                frames.append(Frame(outer, error="oversize"))
            else:
                frames.append(decode_body(outer, body, self.key))
        return frames
