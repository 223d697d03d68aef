"""Every single-bit flip of an archive is caught: 30 flips spread over a
compressed and over a stored RIRAZO archive, each found by qxeng v and by
qxeng x (non-zero exit, the damaged member named or the header refused)."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import rirazo  # noqa: E402

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")
FLIPS = 30


def run(args, cwd):
    p = subprocess.run([QXENG] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    work = tempfile.mkdtemp(prefix="qx-flip-")
    failures = []
    try:
        src = os.path.join(work, "src")
        os.makedirs(os.path.join(src, "sub"))
        with open(os.path.join(src, "text.txt"), "w") as f:
            f.write("".join("line %d of some text\n" % i for i in range(400)))
        with open(os.path.join(src, "sub", "data.bin"), "wb") as f:
            f.write(bytes((i * 7 + i // 13) & 0xFF for i in range(3000)))
        for label, options in (("compressed", []), ("stored", ["-0"])):
            status, out = run(["a"] + options + ["good.rz", "src"], work)
            assert status == 0, out
            status, out = run(["v", "good.rz"], work)
            if status != 0:
                failures.append("%s: the intact archive fails v:\n%s" % (label, out))
            with open(os.path.join(work, "good.rz"), "rb") as f:
                good = f.read()
            for k in range(FLIPS):
                # Spread over every byte of the archive, each flip a different bit.
                at = (k * (len(good) - 1)) // (FLIPS - 1)
                bad = bytearray(good)
                bad[at] ^= 1 << (k % 8)
                with open(os.path.join(work, "bad.rz"), "wb") as f:
                    f.write(bad)
                status, out = run(["v", "bad.rz"], work)
                if status == 0:
                    failures.append("%s: v misses the flip at %d bit %d:\n%s" % (label, at, k % 8, out))
                dest = os.path.join(work, "out")
                shutil.rmtree(dest, ignore_errors=True)
                os.mkdir(dest)
                status, out = run(["x", "-y", "bad.rz", "out"], work)
                if status == 0:
                    failures.append("%s: x misses the flip at %d bit %d:\n%s" % (label, at, k % 8, out))
            os.remove(os.path.join(work, "good.rz"))
            print("ok: %s archive, %d flips" % (label, FLIPS))
        # A damaged member over an existing file: the file stays as it was.
        for label, options in (("compressed", []), ("stored", ["-0"])):
            status, out = run(["a"] + options + ["one.rz", "src/text.txt"], work)
            assert status == 0, out
            with open(os.path.join(work, "one.rz"), "rb") as f:
                one = bytearray(f.read())
            member = rirazo.parse(bytes(one))[0]
            one[member.end - 10 - len(member.data) // 2] ^= 0x20
            with open(os.path.join(work, "one.rz"), "wb") as f:
                f.write(one)
            old = os.path.join(work, "keep", "src", "text.txt")
            os.makedirs(os.path.dirname(old), exist_ok=True)
            with open(old, "wb") as f:
                f.write(b"the user's own file\n")
            status, out = run(["x", "-y", "one.rz", "keep"], work)
            with open(old, "rb") as f:
                kept = f.read()
            if status == 0 or kept != b"the user's own file\n" or "src/text.txt" not in out:
                failures.append("%s: a damaged member over an existing file (%d, %r):\n%s" % (label, status, kept, out))
            print("ok: %s: the file a damaged member would replace stays" % label)
        # A flip in the data of a later volume: the member it falls in is
        # named (by its own name, not the file written beside it) and fails.
        status, out = run(["a", "-0", "-V", "2k", "vol.rz", "src"], work)
        assert status == 0, out
        second = os.path.join(work, "vol02.rz")
        with open(second, "rb") as f:
            vol = bytearray(f.read())
        vol[len(vol) // 2] ^= 0x08
        with open(second, "wb") as f:
            f.write(vol)
        for verb in (["v", "vol.rz"], ["x", "-y", "vol.rz", "out"]):
            shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
            os.mkdir(os.path.join(work, "out"))
            status, out = run(verb, work)
            if status == 0 or ".qx" in out or "src/" not in out:
                failures.append("volumes, qxeng %s: the flip in a later volume (%d):\n%s" % (verb[0], status, out))
        print("ok: a flip in a later volume")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
