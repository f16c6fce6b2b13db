#!/usr/bin/env python3
"""The container, MD5 and cipher against film_reference.py, both ways, over the settings a
creator can choose, and the container's answers to damaged and cut files.

usage: film_reference_check.py [--emulator PROGRAM] FILM_PROBE FORMAT_CONSTANTS_CPP
A probe built for Win32 runs under the emulator, and is given the files by their Wine names.
"""
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import film_reference as ref  # noqa: E402

KEY = b"film key"
failures = []
PROBE = []
EMULATED = False


def expect(what, seen, wanted):
    if seen != wanted:
        failures.append("%s: seen %r, expected %r" % (what, seen, wanted))


class Batch:
    """One film_probe process that answers read and seek requests line by line."""

    def __init__(self):
        self.process = None

    def ask(self, args):
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(PROBE + ["batch"], stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, text=True)
        self.process.stdin.write(" ".join(str(a) for a in args) + "\n")
        self.process.stdin.flush()
        answer = {}
        while True:
            line = self.process.stdout.readline()
            if not line:
                failures.append("film_probe ended on %r (exit %s)" % (args, self.process.wait()))
                self.process = None
                return answer
            line = line.rstrip("\n")
            if line == "end":
                return answer
            if "=" in line:
                name, value = line.split("=", 1)
                answer[name] = value

    def close(self):
        if self.process is not None:
            self.process.stdin.close()
            self.process.wait()


BATCH = Batch()


def probe(*args):
    args = [native(a) for a in args]
    if args[0] in ("read", "seek"):
        return BATCH.ask(args)
    run = subprocess.run(PROBE + [str(a) for a in args], capture_output=True, text=True,
                         timeout=120)
    if run.returncode != 0:
        failures.append("film_probe %s exited %d: %s" % (args[0], run.returncode, run.stderr[-2000:]))
    return dict(line.split("=", 1) for line in run.stdout.splitlines() if "=" in line)


def native(arg):
    """A path as the probe names it: under Wine, the Unix root is drive Z."""
    if EMULATED and isinstance(arg, str) and arg.startswith("/"):
        return "Z:" + arg
    return arg


def hexed(data):
    return data.hex() if data else "-"


def sample(size, kind, seed):
    rng = random.Random(seed)
    if kind == "random":
        return bytes(rng.getrandbits(8) for _ in range(size))
    # Runs of few values, as pictures give.
    out = bytearray()
    while len(out) < size:
        out += bytes([rng.choice(b"\x00\x10\xff")]) * rng.randint(1, 40)
    return bytes(out[:size])


def read_with_probe(path, key, chunk=1000):
    out = path + ".data"
    answer = probe("read", path, hexed(key) if key is not None else "-", chunk, out)
    answer["data"] = b""
    if os.path.exists(out):
        with open(out, "rb") as f:
            answer["data"] = f.read()
    else:
        failures.append("read %s: no data file" % path)
    return answer


# -- MD5 and cipher -------------------------------------------------------------------------

def check_digest_and_cipher():
    rng = random.Random(7)
    lines, wanted = [], []
    for length in range(0, 201):
        data = bytes(rng.getrandbits(8) for _ in range(length))
        whole = hashlib.md5(data).hexdigest()
        # Whole, cut at each block boundary, and in pieces around it (0 included).
        cuts = ["-", "0,%d" % length]
        for boundary in (55, 56, 63, 64, 65, 128):
            if boundary <= length:
                cuts.append("%d" % boundary)
                cuts.append("%d,0,%d" % (boundary - 1 if boundary else 0, 1))
        cuts.append(",".join(str(rng.randint(0, 70)) for _ in range(6)))
        for cut in cuts:
            lines.append("md5 %s %s" % (hexed(data), cut))
            wanted.append(("md5 length %d cut %s" % (length, cut), whole))
    keys = [b"", b"k", KEY, bytes(range(100))]
    for key in keys:
        for length in (0, 1, 15, 16, 17, 255, 1000):
            data = bytes(rng.getrandbits(8) for _ in range(length))
            enc = ref.Cipher(CONSTANTS, key=key).encrypt(data)
            for cut in ("-", "1,1,1", "16,0,7", "500,3"):
                lines.append("enc %s %s %s" % (hexed(key), hexed(data), cut))
                wanted.append(("encipher key %r length %d cut %s" % (key, length, cut), enc.hex()))
                lines.append("dec %s %s %s" % (hexed(key), hexed(enc), cut))
                wanted.append(("decipher key %r length %d cut %s" % (key, length, cut), data.hex()))
            lines.append("clone %s %s" % (hexed(key), hexed(data)))
            wanted.append(("clone after use, key %r length %d" % (key, length),
                           "%s %s" % (enc.hex(), enc.hex())))
            # A snapshot after the data goes on with the stream: the next bytes encipher as
            # they do in one pass.
            more = enc.hex() + ref.Cipher(CONSTANTS, key=key).encrypt(data + data)[length:].hex()
            lines.append("snapshot %s %s" % (hexed(key), hexed(data)))
            wanted.append(("snapshot after use, key %r length %d" % (key, length),
                           "%s %s" % (more[:2 * length], more[2 * length:])))
    for state_length in (15, 16, 17):
        state = bytes(rng.getrandbits(8) for _ in range(state_length))
        data = b"state set directly"
        if state_length == 16:
            answer = "1 " + ref.Cipher(CONSTANTS, state=state).encrypt(data).hex()
        else:
            answer = "0 " + ref.Cipher(CONSTANTS, state=bytes(16)).encrypt(data).hex()
        lines.append("state %s %s" % (state.hex(), data.hex()))
        wanted.append(("SetState with %d bytes" % state_length, answer))
    run = subprocess.run(PROBE + ["batch"], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, timeout=300)
    answers = run.stdout.splitlines()
    expect("batch answers", len(answers), len(wanted))
    for (what, value), seen in zip(wanted, answers):
        expect(what, seen, value)


# -- The container writes, the reference reads ------------------------------------------------

SLOT_BYTES = bytes((i * 37 + 5) & 0xFF for i in range(268))

WRITE_CASES = [
    # level, key, content, user bytes, data size, data kind, write chunk
    (0, None, 2, b"", 0, "random", 1),
    (0, None, 2, b"", 5000, "random", 333),
    (0, None, 0, b"abc", 1024, "runs", 1024),
    (0, None, 1, bytes(range(255)), 1025, "random", 7),
    (0, None, 2, bytes(300), 100, "random", 100),
    (0, KEY, 2, b"", 0, "random", 1),
    (0, KEY, 2, b"u", 3000, "random", 1000),
    (0, KEY, 1, b"", 70000, "runs", 4096),
    (1, None, 2, b"", 0, "random", 1),
    (1, None, 2, b"", 1023, "runs", 100),
    (5, None, 0, b"xy", 70000, "runs", 4096),
    (5, None, 2, b"", 70000, "random", 65536),
    (9, None, 1, bytes(255), 1024, "random", 1),
    (9, None, 2, b"", 200000, "runs", 5000),
    (1, KEY, 2, b"", 0, "random", 1),
    (5, KEY, 2, b"k", 5000, "runs", 999),
    (9, KEY, 0, b"", 70000, "random", 4096),
    # A record rolled back halfway, the last piece as the stream's last bytes.
    (0, None, 2, b"", 5000, "random", "r700"),
    (0, KEY, 2, b"", 5000, "random", "r300"),
    (5, KEY, 2, b"", 5000, "runs", "r1000"),
] + [(level, None, 2, b"", 3000, "runs", 512) for level in (2, 3, 4, 6, 7, 8)]


def check_project_writes(folder):
    for index, (level, key, content, user, size, kind, chunk) in enumerate(WRITE_CASES):
        what = "written film %d (level %d, key %s, content %d, %d user bytes, %d %s bytes)" % (
            index, level, key is not None, content, len(user), size, kind)
        data = sample(size, kind, index)
        source = os.path.join(folder, "source%d" % index)
        with open(source, "wb") as f:
            f.write(data)
        path = os.path.join(folder, "written%d.sgm" % index)
        answer = probe("write", path, level, hexed(key) if key else "-", content, hexed(user),
                       source, chunk, SLOT_BYTES.hex())
        expect(what + " create", answer.get("create"), "0")
        expect(what + " written", answer.get("written"), str(size))
        expect(what + " close", answer.get("close"), "0")
        if str(chunk).startswith("r"):
            expect(what + " rollback", answer.get("rollback"), "1")
        left = [n for n in os.listdir(folder) if "_tmp" in n]
        expect(what + " temporary files left", left, [])
        try:
            with open(path, "rb") as f:
                raw = f.read()
            film = ref.Film(CONSTANTS, raw, key)
        except (OSError, ValueError, zlib.error) as error:
            failures.append("%s: reference cannot read it: %s" % (what, error))
            continue
        stored_user = user[:len(user) % 256]
        expect(what + " signature", film.signature, b"\xaa\xbb")
        expect(what + " version", film.version, 3)
        expect(what + " user bytes", film.user, stored_user)
        expect(what + " level", film.level, level)
        expect(what + " cipher kind", film.cipher_kind, 1 if key else 0)
        expect(what + " content kind", film.content, content)
        expect(what + " reserved word", film.reserved, 0)
        expect(what + " key check length", len(film.key_check), 4 if key else 0)
        if key:
            expect(what + " key check", film.key_check_ok(), True)
        expect(what + " tagA", film.tag_a_ok(), True)
        expect(what + " tagB", film.tag_b_ok(path), True)
        expect(what + " user-header slot", film.slot, SLOT_BYTES.ljust(ref.SLOT, b"\0"))
        expect(what + " spare slot", film.spare, bytes(ref.SLOT))
        expect(what + " data", film.data == data, True)
        expect(what + " trailer", film.trailer_ok(), True)
        if level:
            expect(what + " one zlib stream at the level",
                   film.zlib_stream == zlib.compress(data, level), True)


# -- The reference writes, the container reads -------------------------------------------------

def check_reference_writes(folder):
    cases = [
        # level, key, content, user, data size, version
        (0, None, 2, b"", 0, 3), (0, None, 0, b"ab", 3000, 3), (0, None, 1, bytes(255), 1025, 3),
        (0, KEY, 2, b"", 5000, 3), (3, None, 2, b"", 0, 3), (6, None, 2, b"q", 70000, 3),
        (9, KEY, 2, b"", 4000, 3), (1, KEY, 1, b"", 0, 3),
        (0, None, 2, b"", 2000, 2), (0, None, 2, b"old", 50, 0), (4, None, 2, b"", 3000, 1),
    ]
    for index, (level, key, content, user, size, version) in enumerate(cases):
        what = "reference film %d (level %d, key %s, version %d, %d bytes)" % (
            index, level, key is not None, version, size)
        data = sample(size, "runs" if index % 2 else "random", 100 + index)
        path = os.path.join(folder, "ref%d.sgm" % index)
        with open(path, "wb") as f:
            f.write(ref.write_film(CONSTANTS, data, user, level, key, content,
                                   os.path.basename(path), SLOT_BYTES, version))
        for chunk in (1, 1000, 5000):
            answer = read_with_probe(path, key, chunk)
            expect(what + " open", answer.get("open"), "0")
            expect(what + " kinds", (answer.get("level"), answer.get("cipher"), answer.get("content")),
                   (str(level), "1" if key else "0", str(content)))
            expect(what + " user bytes", answer.get("user"), hexed(user))
            expect(what + " tagA", answer.get("tagA"), "1")
            expect(what + " file name", answer.get("name"), "1")
            slot = SLOT_BYTES.ljust(ref.SLOT, b"\0") if version >= 3 else bytes(ref.SLOT)
            expect(what + " slot", answer.get("slot"), slot.hex())
            expect(what + " digest", answer.get("verify"), "0")
            expect(what + " data, reads of %d" % chunk, answer["data"] == data, True)
            expect(what + " end", (answer.get("readError"), answer.get("again")), ("0", "0"))
            expect(what + " position, progress and version at the end",
                   (answer.get("tellAtEnd"), answer.get("progress"), answer.get("version")),
                   (str(size), "100" if size or level else "0", str(version)))
            expect(what + " seek", answer.get("seek"), "24" if level or key else "0")
        if key:
            answer = read_with_probe(path, None)
            expect(what + " without the key", (answer.get("read"), answer.get("readError"),
                                               answer.get("againError")), ("0", "19", "19"))
            answer = read_with_probe(path, b"other key")
            expect(what + " wrong key", (answer.get("read"), answer.get("readError")), ("0", "20"))
        if not level and not key and size:
            for offset in (0, 1, size - 1, size):
                answer = probe("seek", path, offset, 40)
                expect(what + " seek %d" % offset, (answer.get("seek"), answer.get("tell"),
                                                    answer.get("bytes")),
                       ("0", str(offset), hexed(data[offset:offset + 40])))
            for offset in (-1, size + 1):
                answer = probe("seek", path, offset, 40)
                expect(what + " seek %d outside" % offset, answer.get("seek"), "25")

    # Enciphered without a key check: reading goes on; other cipher kinds have no class.
    data = sample(3000, "random", 5)
    path = os.path.join(folder, "nocheck.sgm")
    with open(path, "wb") as f:
        f.write(ref.write_film(CONSTANTS, data, key=KEY, name="nocheck.sgm", key_check=b""))
    answer = read_with_probe(path, KEY)
    expect("no key check: data", answer["data"] == data, True)
    expect("no key check: status", answer.get("readError"), "21")
    for kind in (2, 6):
        with open(path, "wb") as f:
            f.write(ref.write_film(CONSTANTS, data, key=KEY, name="nocheck.sgm", cipher_kind=kind))
        answer = read_with_probe(path, KEY)
        expect("cipher kind %d with a StreamCipher" % kind, (answer.get("open"), answer.get("read"),
               answer.get("readError")), ("0", "0", "15"))
        answer = read_with_probe(path, None)
        expect("cipher kind %d without a cipher" % kind, (answer.get("read"),
               answer.get("readError")), ("0", "19"))


# -- Damaged and cut files ---------------------------------------------------------------------

def check_damaged(folder):
    data = sample(3000, "runs", 9)
    user = b"uu"
    good = ref.write_film(CONSTANTS, data, user=user, name="bad.sgm", slot=SLOT_BYTES)
    path = os.path.join(folder, "bad.sgm")
    n = len(user)
    # Header fields out of range: offset, value, status on opening.
    fields = [(0, 0x00, 16), (0, 0xAB, 16), (1, 0xBA, 16), (2, 4, 13), (2, 0xFF, 13),
              (4 + n, 10, 14), (4 + n, 0xFF, 14), (5 + n, 7, 15), (5 + n, 0xFF, 15),
              (6 + n, 3, 17), (6 + n, 0xFF, 17)]
    for offset, value, status in fields:
        raw = bytearray(good)
        raw[offset] = value
        with open(path, "wb") as f:
            f.write(raw)
        answer = read_with_probe(path, None)
        expect("byte %d = %d: open" % (offset, value), answer.get("open"), str(status))
        expect("byte %d = %d: version" % (offset, value), answer.get("version"),
               "-1" if status == 16 else str(raw[2] if raw[2] < 128 else raw[2] - 256))
        expect("byte %d = %d: read" % (offset, value), (answer.get("read"),
               answer.get("readError")), ("0", str(status)))
    # Lengths that reach past the file.
    for offset, value in ((3, 255), (11 + n, 255)):
        raw = bytearray(good[:40])
        raw[offset] = value
        with open(path, "wb") as f:
            f.write(raw)
        expect("length byte %d = %d past the end" % (offset, value),
               read_with_probe(path, None).get("open"), "9")
    # Cut anywhere in the prefix.
    prefix = len(good) - len(data) - 16
    for cut in list(range(0, 40)) + [prefix - 513, prefix - 512, prefix - 1]:
        with open(path, "wb") as f:
            f.write(good[:cut])
        answer = read_with_probe(path, None)
        expect("cut at %d of the prefix: open" % cut, answer.get("open"), "9")
        expect("cut at %d of the prefix: data" % cut, answer.get("read"), "0")
    # Cut and damaged compressed streams: what comes out is the data's start, and the end is
    # reported as an inflate failure.
    small = sample(1500, "random", 11)
    packed = ref.write_film(CONSTANTS, small, level=6, name="bad.sgm")
    start = len(packed) - 16 - len(zlib.compress(small, 6))
    for cut in range(start, len(packed) - 16):
        with open(path, "wb") as f:
            f.write(packed[:cut] + packed[-16:])
        answer = read_with_probe(path, None, 300)
        # All that the stream holds up to the cut comes out, nothing else.
        expect("compressed stream cut at %d: what it holds" % cut, len(answer["data"]),
               len(zlib.decompressobj().decompress(packed[start:cut])))
        expect("compressed stream cut at %d: a prefix" % cut,
               small.startswith(answer["data"]), True)
        expect("compressed stream cut at %d: status, and again" % cut,
               (answer.get("readError"), answer.get("again"), answer.get("againError")),
               ("8", "0", "8"))
    for flip in range(start, len(packed) - 16, 3):
        raw = bytearray(packed)
        raw[flip] ^= 0x55
        with open(path, "wb") as f:
            f.write(raw)
        answer = read_with_probe(path, None, 300)
        if answer["data"] == small:
            expect("compressed stream damaged at %d: status" % flip, answer.get("readError"), "0")
        else:
            expect("compressed stream damaged at %d: status" % flip, answer.get("readError"), "8")
    # Changed data and trailers are found by the digest check.
    for offset in (prefix, prefix + 1000, len(good) - 1):
        raw = bytearray(good)
        raw[offset] ^= 1
        with open(path, "wb") as f:
            f.write(raw)
        expect("changed byte %d: digest" % offset, read_with_probe(path, None).get("verify"), "22")


def main():
    global PROBE, CONSTANTS, EMULATED
    args = sys.argv[1:]
    PROBE = []
    if args[0] == "--emulator":
        PROBE, args = [args[1]], args[2:]
    EMULATED = bool(PROBE)
    PROBE.append(args[0])
    CONSTANTS = ref.Constants(args[1])
    folder = tempfile.mkdtemp(prefix="brivo_reference_", dir=os.environ.get("TEST_TMPDIR"))
    try:
        check_digest_and_cipher()
        check_project_writes(folder)
        check_reference_writes(folder)
        check_damaged(folder)
    finally:
        BATCH.close()
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    print("%d mismatches" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
