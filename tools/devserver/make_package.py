#!/usr/bin/env python3
"""Builds and signs resource-update packages for the development update endpoint.

    python3 tools/devserver/make_package.py build SRC_DIR OUT_DIR --version N [--key FILE] [--current]
    python3 tools/devserver/make_package.py sign PACKAGE [--key FILE]
    python3 tools/devserver/make_package.py public-key [--key FILE]

`build` zips every regular file under SRC_DIR (paths relative to it, sorted, fixed time stamps,
so the same folder gives the same bytes) into OUT_DIR/data<N>.zip and writes its detached
Ed25519 signature to OUT_DIR/data<N>.zip.sig; with --current it also writes OUT_DIR/version.txt
naming N. `sign` (re)writes the signature of an existing package, whatever it holds: tests use it
to serve well-signed packages that the client must still refuse. `public-key` prints the key the
client's host configuration must carry ("updateSigningPublicKey", hex).

The signed message is the package's file name, a zero byte, then the package's bytes, so a
package cannot be served under another version's name. The signature is the 64 raw bytes of
RFC 8032 Ed25519. The key file holds the 32-byte secret seed in hex; the default is the
development key next to this script, which exists only for local play and tests and must never
be compiled into the client or used for a deployment.

Ed25519 is implemented here after the RFC 8032 reference algorithm: the standard library has
none, the development server stays standard-library only, and the client checks these
signatures with libsodium, an implementation independent of this one.
"""

import argparse
import hashlib
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEV_KEY = os.path.join(HERE, "dev-update-signing.key")

# --- Ed25519 (RFC 8032, section 5.1) --------------------------------------------------------

_P = 2**255 - 19
_Q = 2**252 + 27742317777372353535851937790883648493
_D = -121665 * pow(121666, _P - 2, _P) % _P
_SQRT_M1 = pow(2, (_P - 1) // 4, _P)


def _sha512_int(data):
    return int.from_bytes(hashlib.sha512(data).digest(), "little")


def _add(a, b):
    # Extended homogeneous coordinates (X, Y, Z, T) with x = X/Z, y = Y/Z, x*y = T/Z.
    pa = (a[1] - a[0]) * (b[1] - b[0]) % _P
    pb = (a[1] + a[0]) * (b[1] + b[0]) % _P
    pc = 2 * a[3] * b[3] * _D % _P
    pd = 2 * a[2] * b[2] % _P
    e, f, g, h = pb - pa, pd - pc, pd + pc, pb + pa
    return (e * f % _P, g * h % _P, f * g % _P, e * h % _P)


def _mul(s, point):
    result = (0, 1, 1, 0)
    while s > 0:
        if s & 1:
            result = _add(result, point)
        point = _add(point, point)
        s >>= 1
    return result


def _equal(a, b):
    return (a[0] * b[2] - b[0] * a[2]) % _P == 0 and (a[1] * b[2] - b[1] * a[2]) % _P == 0


def _recover_x(y, sign):
    if y >= _P:
        return None
    x2 = (y * y - 1) * pow(_D * y * y + 1, _P - 2, _P) % _P
    if x2 == 0:
        return None if sign else 0
    x = pow(x2, (_P + 3) // 8, _P)
    if (x * x - x2) % _P != 0:
        x = x * _SQRT_M1 % _P
    if (x * x - x2) % _P != 0:
        return None
    if (x & 1) != sign:
        x = _P - x
    return x


_GY = 4 * pow(5, _P - 2, _P) % _P
_GX = _recover_x(_GY, 0)
_G = (_GX, _GY, 1, _GX * _GY % _P)


def _compress(point):
    zinv = pow(point[2], _P - 2, _P)
    x = point[0] * zinv % _P
    y = point[1] * zinv % _P
    return int.to_bytes(y | ((x & 1) << 255), 32, "little")


def _decompress(data):
    if len(data) != 32:
        return None
    y = int.from_bytes(data, "little")
    sign = y >> 255
    y &= (1 << 255) - 1
    x = _recover_x(y, sign)
    if x is None:
        return None
    return (x, y, 1, x * y % _P)


def _expand(seed):
    if len(seed) != 32:
        raise ValueError("an Ed25519 secret seed is 32 bytes")
    h = hashlib.sha512(seed).digest()
    a = int.from_bytes(h[:32], "little")
    a &= (1 << 254) - 8
    a |= 1 << 254
    return a, h[32:]


def public_key(seed):
    a, _ = _expand(seed)
    return _compress(_mul(a, _G))


def sign(seed, message):
    a, prefix = _expand(seed)
    pub = _compress(_mul(a, _G))
    r = _sha512_int(prefix + message) % _Q
    big_r = _compress(_mul(r, _G))
    h = _sha512_int(big_r + pub + message) % _Q
    s = (r + h * a) % _Q
    return big_r + int.to_bytes(s, 32, "little")


def verify(pub, message, signature):
    if len(signature) != 64:
        return False
    a = _decompress(pub)
    r = _decompress(signature[:32])
    if a is None or r is None:
        return False
    s = int.from_bytes(signature[32:], "little")
    if s >= _Q:
        return False
    h = _sha512_int(signature[:32] + pub + message) % _Q
    return _equal(_mul(s, _G), _add(r, _mul(h, a)))


# --- packages -----------------------------------------------------------------------------

def package_name(version):
    return "data%d.zip" % version


def signed_message(name, data):
    return name.encode("ascii") + b"\0" + data


def read_key(path=None):
    with open(path or DEV_KEY, encoding="ascii") as f:
        seed = bytes.fromhex(f.read().strip())
    if len(seed) != 32:
        raise ValueError("the key file %s must hold 32 bytes in hex" % (path or DEV_KEY))
    return seed


def sign_package(package_path, seed):
    """Writes <package>.sig next to the package; returns its path."""
    with open(package_path, "rb") as f:
        data = f.read()
    sig_path = package_path + ".sig"
    with open(sig_path, "wb") as f:
        f.write(sign(seed, signed_message(os.path.basename(package_path), data)))
    return sig_path


def build_package(src_dir, out_dir, version, seed, current=False):
    """Zips the regular files of src_dir into out_dir/data<version>.zip and signs it."""
    if version < 1:
        raise ValueError("package versions start at 1")
    files = []
    for folder, dirs, names in os.walk(src_dir):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(folder, name)
            if os.path.islink(full) or not os.path.isfile(full):
                raise ValueError("%s is not a regular file; packages hold regular files only" % full)
            files.append((os.path.relpath(full, src_dir).replace(os.sep, "/"), full))
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, package_name(version))
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for arcname, full in files:
            info = zipfile.ZipInfo(arcname, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16
            with open(full, "rb") as f:
                z.writestr(info, f.read())
    os.replace(path + ".tmp", path)
    sign_package(path, seed)
    if current:
        with open(os.path.join(out_dir, "version.txt"), "w", encoding="ascii") as f:
            f.write("%d\n" % version)
    return path


def main(argv=None):
    parser = argparse.ArgumentParser(description="build and sign resource-update packages")
    sub = parser.add_subparsers(dest="command", required=True)
    build = sub.add_parser("build", help="zip and sign a folder as package N")
    build.add_argument("src")
    build.add_argument("out")
    build.add_argument("--version", type=int, required=True)
    build.add_argument("--current", action="store_true", help="also write version.txt naming N")
    build.add_argument("--key")
    sign_cmd = sub.add_parser("sign", help="(re)sign an existing package")
    sign_cmd.add_argument("package")
    sign_cmd.add_argument("--key")
    pub = sub.add_parser("public-key", help="print the public key in hex")
    pub.add_argument("--key")
    args = parser.parse_args(argv)
    try:
        seed = read_key(args.key)
        if args.command == "build":
            print(build_package(args.src, args.out, args.version, seed, args.current))
        elif args.command == "sign":
            print(sign_package(args.package, seed))
        else:
            print(public_key(seed).hex())
    except (OSError, ValueError) as e:
        sys.stderr.write("make_package: %s\n" % e)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
