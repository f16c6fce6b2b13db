"""A reader and writer of ".sgm" containers, the byte-stream cipher and the tags, written from the
format's tables alone: they share no code with moviefile/, and MD5 and zlib come from Python's
own hashlib and zlib. film_reference_check.py compares the container with them."""
import hashlib
import os
import re
import struct
import zlib

SLOT = 512
TAG = 16


def _hex_array(source, name):
    match = re.search(name + r"\[\d+\]\s*=\s*\{(.*?)\};", source, re.S)
    return [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", match.group(1))]


class Constants:
    """The fixed values of the format, taken as data from the source that defines them."""

    def __init__(self, path):
        with open(path) as f:
            source = f.read()
        self.tag_constant = bytes(_hex_array(source, "kFilmTagConstant"))
        self.table = _hex_array(source, "kStreamCipherTable")
        assert len(self.tag_constant) == 16 and len(self.table) == 256


class Cipher:
    """Keystream: the byte XOR all 16 state bytes; after each byte the state takes the plain byte."""

    def __init__(self, constants, key=None, state=None):
        self.table = constants.table
        self.keyed = bytes(state) if state is not None else hashlib.md5(key).digest()
        self.state = bytearray(self.keyed)

    def fresh(self):
        return Cipher.__new__(Cipher)._from(self)

    def _from(self, other):
        self.table = other.table
        self.keyed = other.keyed
        self.state = bytearray(other.keyed)
        return self

    def _update(self, p):
        s, t = self.state, self.table
        before = s[15]
        for i in range(16):
            old = s[i]
            t1 = t[(p + old + i) & 0xFF]
            t2 = t[(before ^ (t1 >> 24) ^ (i * 17)) & 0xFF]
            new = ((old + p + (t1 >> 8)) & 0xFF) ^ ((t2 >> (8 * (i & 3))) & 0xFF)
            s[i] = new
            d = new & 15
            t3 = t[new]
            s[d] ^= (t3 & 0xFF) ^ s[15 - i]
            s[15 - d] ^= (t3 >> 16) & 0xFF
            before = s[i]

    def _mask(self):
        m = 0
        for v in self.state:
            m ^= v
        return m

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            out.append(p ^ self._mask())
            self._update(p)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for c in data:
            p = c ^ self._mask()
            out.append(p)
            self._update(p)
        return bytes(out)


def make_tag(constants, data, key=None):
    digest = hashlib.md5(constants.tag_constant + data).digest()
    cipher = Cipher(constants, key=key if key is not None else constants.tag_constant)
    return cipher.encrypt(digest)


def key_check_bytes(a, b):
    return bytes([a, b, a ^ b, (a + b) & 0xFF])


def header_message(version=3, user=b"", level=0, cipher_kind=0, content=2, reserved=0,
                   key_check=b""):
    return (bytes([0xAA, 0xBB, version, len(user)]) + user + bytes([level, cipher_kind, content])
            + struct.pack("<I", reserved) + bytes([len(key_check)]) + key_check)


def write_film(constants, data, user=b"", level=0, key=None, content=2, name="FILM.SGM",
               slot=b"", version=3, key_check=None, cipher_kind=None):
    """The file's bytes. key_check None makes the right one when a key is given."""
    user = user[:len(user) % 256]
    if cipher_kind is None:
        cipher_kind = 1 if key is not None else 0
    if key_check is None:
        key_check = Cipher(constants, key=key).encrypt(key_check_bytes(0x5A, 0xC3)) if key else b""
    message = header_message(version, user, level, cipher_kind, content, 0, key_check)
    prefix = message + make_tag(constants, user, key)
    if version >= 3:
        prefix += make_tag(constants, name.upper().encode(), key) + slot.ljust(SLOT, b"\0")
    prefix += bytes(SLOT)
    stored = zlib.compress(data, level) if level else data
    if key is not None:
        stored = Cipher(constants, key=key).encrypt(stored)
    return prefix + stored + hashlib.md5(message + data).digest()


class Film:
    """A container file taken apart. Raises ValueError for what cannot be parsed."""

    def __init__(self, constants, raw, key=None):
        self.constants = constants
        self.raw = raw
        if len(raw) < 4:
            raise ValueError("short")
        self.signature = raw[0:2]
        self.version = raw[2]
        n = raw[3]
        self.user = raw[4:4 + n]
        at = 4 + n
        if len(raw) < at + 8:
            raise ValueError("short")
        self.level, self.cipher_kind, self.content = raw[at], raw[at + 1], raw[at + 2]
        self.reserved = struct.unpack("<I", raw[at + 3:at + 7])[0]
        k = raw[at + 7]
        self.key_check = raw[at + 8:at + 8 + k]
        at += 8 + k
        self.message = raw[:at]
        self.tag_a = raw[at:at + TAG]
        at += TAG
        if self.version >= 3:
            self.tag_b = raw[at:at + TAG]
            self.slot = raw[at + TAG:at + TAG + SLOT]
            at += TAG + SLOT
        else:
            self.tag_b = None
            self.slot = bytes(SLOT)
        self.spare = raw[at:at + SLOT]
        at += SLOT
        if len(raw) < at + 16:
            raise ValueError("short")
        self.prefix_length = at
        self.stored = raw[at:-16]
        self.trailer = raw[-16:]
        self.key = key
        stream = self.stored
        if self.cipher_kind and key is not None:
            stream = Cipher(constants, key=key).decrypt(stream)
        self.zlib_stream = stream if self.level else None
        self.data = zlib.decompress(stream) if self.level else stream

    def key_check_ok(self):
        plain = Cipher(self.constants, key=self.key).decrypt(self.key_check)
        return len(plain) == 4 and plain == key_check_bytes(plain[0], plain[1])

    def tag_a_ok(self):
        return self.tag_a == make_tag(self.constants, self.user, self.key)

    def tag_b_ok(self, path):
        name = os.path.basename(path).upper().encode()
        return self.tag_b == make_tag(self.constants, name, self.key)

    def trailer_ok(self):
        return self.trailer == hashlib.md5(self.message + self.data).digest()
