#!/usr/bin/env python3
"""Streams of our lh5 encoder, wrapped as -lh5- members of a level-0 LZH
archive, must decode with lhasa, bsdtar and 7-Zip, their CRC checks passing
and the bytes equal to the originals."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

BIN = os.environ.get("QX_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "bin"))
LH5PACK = os.path.join(BIN, "lh5pack")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import lzh  # noqa: E402


def level0_member(name, method, packed, plain):
    """Our stream as a level-0 member with a fixed time (2020-06-15 12:34:56)."""
    dos_time = (12 << 11) | (34 << 5) | (56 // 2)
    dos_date = ((2020 - 1980) << 9) | (6 << 5) | 15
    return lzh.level0_member(name, method, packed, plain, dos_time, dos_date)


def lzh_archive(members):
    return b"".join(members) + b"\0"


def make_inputs():
    rng = random.Random(1234)
    words = [b"the ", b"archive ", b"member ", b"setup ", b"window ", b"VEXLOR ", b"code\n", b"block, "]
    text = b"".join(rng.choice(words) for _ in range(40000))
    inputs = {
        "text.txt": text,
        "run.bin": b"\0" * 300000,
        "runs.bin": b"".join(bytes([i]) * (1 + i * 37 % 2000) for i in range(256)),
        "small.txt": b"abcabcabcabcabcabc hello hello hello\n",
        "w7936.txt": text[:8192 - 256],
        "w8192.txt": text[:8192],
        "w65488.txt": text[:65488],
        "w65489.txt": text[:65489],
        "spaced.bin": bytes(rng.randrange(12) * 20 for _ in range(30000)),
        "copies.bin": bytes(rng.randrange(256) for _ in range(5000)) * 3,
        "mixed.bin": b"".join(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 600))) +
                              text[rng.randrange(1000):][:rng.randrange(1, 3000)] for _ in range(200)),
    }
    for prog in (sys.executable, LH5PACK):
        with open(prog, "rb") as f:
            inputs[os.path.basename(prog) + ".prog"] = f.read()[:3000000]
    return inputs


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def extracted(tool, archive, names, work):
    """What tool extracts from archive, by member name."""
    out = {}
    if tool == "bsdtar":
        for name in names:
            r = run(["bsdtar", "-xOf", archive, name])
            if r.returncode != 0:
                raise AssertionError("bsdtar failed on %s: %s" % (name, r.stderr.decode(errors="replace")))
            out[name] = r.stdout
        return out
    dest = os.path.join(work, tool)
    os.makedirs(dest)
    if tool == "lha":
        r = run(["lha", "xw=" + dest, archive])
    else:
        r = run([tool, "x", "-y", "-o" + dest, archive])
    if r.returncode != 0:
        raise AssertionError("%s x failed: %s%s" % (tool, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")))
    for name in names:
        with open(os.path.join(dest, name), "rb") as f:
            out[name] = f.read()
    return out


def main():
    tools = ["lha", "bsdtar", shutil.which("7zz") and "7zz" or "7z"]
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("missing tools: " + ", ".join(missing))
        return 1
    failures = []
    with tempfile.TemporaryDirectory() as work:
        inputs = make_inputs()
        members = []
        for variant in ("", "-12", "-t", "-9"):  # hash chains, small window, trie, strongest level
            for name, data in sorted(inputs.items()):
                plain_path = os.path.join(work, "plain")
                packed_path = os.path.join(work, "packed")
                with open(plain_path, "wb") as f:
                    f.write(data)
                r = run([LH5PACK] + ([variant] if variant else []) + [plain_path, packed_path])
                if r.returncode == 1 and variant == "-12":
                    continue  # copies further back than the small window reaches: not smaller
                if r.returncode != 0:
                    failures.append("lh5pack %s %s: status %d" % (variant, name, r.returncode))
                    continue
                with open(packed_path, "rb") as f:
                    packed = f.read()
                member = (variant.strip("-") + "_" if variant else "") + name
                members.append((member, data))
                with open(os.path.join(work, member + ".lzh"), "wb") as f:
                    f.write(lzh_archive([level0_member(member, b"-lh5-", packed, data)]))
        whole = os.path.join(work, "all.lzh")
        # One archive holding every member, as the tools meet them in practice.
        parts = []
        for member, data in members:
            with open(os.path.join(work, member + ".lzh"), "rb") as f:
                parts.append(f.read()[:-1])
        with open(whole, "wb") as f:
            f.write(b"".join(parts) + b"\0")

        names = [m for m, _ in members]
        want = dict(members)
        # Integrity tests: every tool checks the CRC-16 of every member.
        r = run(["lha", "t", whole])
        if r.returncode != 0 or r.stdout.count(b"Tested") < len(names):
            failures.append("lha t: %s" % r.stdout.decode(errors="replace")[-2000:])
        r = run([tools[2], "t", whole])
        if r.returncode != 0 or b"Everything is Ok" not in r.stdout:
            failures.append("%s t: %s" % (tools[2], r.stdout.decode(errors="replace")[-2000:]))
        # The checks are real: a member whose CRC is off fails both tests.
        bad = os.path.join(work, "bad.lzh")
        with open(os.path.join(work, "text.txt.lzh"), "rb") as f:
            good = bytearray(f.read())
        name_len = good[21]
        good[22 + name_len] ^= 1
        good[1] = sum(good[2:2 + good[0]]) & 0xFF
        with open(bad, "wb") as f:
            f.write(bytes(good))
        if run(["lha", "t", bad]).returncode == 0:
            failures.append("lha t passes a member with a wrong CRC")
        if run([tools[2], "t", bad]).returncode == 0:
            failures.append("%s t passes a member with a wrong CRC" % tools[2])
        for tool in tools:
            try:
                got = extracted(tool, whole, names, work)
            except AssertionError as e:
                failures.append(str(e))
                continue
            for name in names:
                if got.get(name) != want[name]:
                    failures.append("%s: %s differs (%d bytes, want %d)" % (tool, name, len(got.get(name) or b""), len(want[name])))
    for f in failures:
        print("FAIL " + f)
    print("%d members, %d tools, %d failures" % (len(names), len(tools), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
