"""qxeng.exe under Wine reads the extension fields as the native program
does: an archive made natively checks out with v, extracts with its exact
times (1975, an odd second of 2001, 2040) and its empty directory, and one
flipped byte fails v and x; an archive qxeng.exe writes carries the check
values and exact times that the native program then checks and applies.
Skipped without Wine or the Windows build."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import qxeng_programs  # noqa: E402
import rirazo  # noqa: E402

FILES = {  # name: (data, mtime)
    "src/old.txt": (b"from 1975\n" * 50, 168_000_007),
    "src/odd second.txt": (b"odd\n" * 300, 978_307_201),
    "src/d/future.bin": (bytes(range(256)) * 20, 2_219_999_999),
}
EMPTY_DIR = "src/empty"


def build(root):
    for name, (data, mtime) in FILES.items():
        p = os.path.join(root, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        os.utime(p, (mtime, mtime))
    os.makedirs(os.path.join(root, EMPTY_DIR))


def compare(label, root, failures):
    for name, (data, mtime) in FILES.items():
        p = os.path.join(root, name)
        if not os.path.isfile(p):
            failures.append("%s: %s missing" % (label, name))
            continue
        with open(p, "rb") as f:
            if f.read() != data:
                failures.append("%s: %s has other bytes" % (label, name))
        got = int(os.stat(p).st_mtime)
        if got != mtime:
            failures.append("%s: %s has time %d, expected %d" % (label, name, got, mtime))
    if not os.path.isdir(os.path.join(root, EMPTY_DIR)):
        failures.append("%s: the empty directory did not come back" % label)


def main():
    wine, why = qxeng_programs.wine()
    if not wine:
        print("SKIPPED: %s" % why)
        return 0
    native = qxeng_programs.native()
    work = tempfile.mkdtemp(prefix="qx-wine-meta-")
    failures = []

    def run(program, label, args, cwd=work, want=0):
        return qxeng_programs.checked_run(program, label, args, cwd, failures, want)

    try:
        build(work)
        run(native, "native a", ["a", "n.rz", "src"])
        run(wine, "qxeng.exe v", ["v", "n.rz"])
        out = os.path.join(work, "out")
        os.mkdir(out)
        run(wine, "qxeng.exe x", ["x", "../n.rz"], cwd=out)
        compare("native a / qxeng.exe x", out, failures)
        with open(os.path.join(work, "n.rz"), "rb") as f:
            blob = bytearray(f.read())
        largest = max(rirazo.parse(bytes(blob)), key=lambda e: len(e.data))
        blob[largest.end - 10 - len(largest.data) // 2] ^= 0x02
        with open(os.path.join(work, "bad.rz"), "wb") as f:
            f.write(blob)
        run(wine, "qxeng.exe v, flipped byte", ["v", "bad.rz"], want=1)
        bad_out = os.path.join(work, "bad_out")
        os.mkdir(bad_out)
        r = run(wine, "qxeng.exe x, flipped byte", ["x", "-y", "../bad.rz"], cwd=bad_out, want=1)
        if largest.name.replace("\\", "/").split("/")[-1] not in r.stdout.decode(errors="replace") + \
                r.stderr.decode(errors="replace"):
            failures.append("qxeng.exe x, flipped byte: %s not named" % largest.name)

        run(wine, "qxeng.exe a", ["a", "w.rz", "src"])
        fields = [e.fields for e in rirazo.parse(os.path.join(work, "w.rz")) if e.kind == 13]
        if not fields or not all("c" in f and "f" in f and "t" in f for f in fields):
            failures.append("qxeng.exe a: members without c, f and t fields: %r" % fields)
        run(native, "native v of qxeng.exe's archive", ["v", "w.rz"])
        win_out = os.path.join(work, "win_out")
        os.mkdir(win_out)
        run(native, "native x of qxeng.exe's archive", ["x", "../w.rz"], cwd=win_out)
        compare("qxeng.exe a / native x", win_out, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return qxeng_programs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
