"""GNU sparse members in every format GNU tar writes (old GNU, pax 0.0, 0.1
and 1.0): qxeng v reads them whole, qxeng x gives back the files byte for byte (a 1 MiB file with two
pieces of data, a 2 MiB hole with a tail, one without holes), and after
qxeng u the archive still extracts the same in GNU tar."""

import os
import shutil
import subprocess
import sys
import tempfile

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")
FORMATS = [["--format=gnu"]] + [["--format=pax", "--sparse-version=" + v] for v in ("0.0", "0.1", "1.0")]


def run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    if not shutil.which("tar"):
        print("SKIPPED: no GNU tar")
        return 0
    work = tempfile.mkdtemp(prefix="qx-sparse-")
    failures = []
    try:
        src = os.path.join(work, "sp")
        os.makedirs(src)
        with open(os.path.join(src, "pieces.bin"), "wb") as f:
            f.seek(100_000)
            f.write(b"abc")
            f.seek(600_000)
            f.write(b"X" * 5000)
            f.truncate(1 << 20)
        with open(os.path.join(src, "hole then tail.bin"), "wb") as f:
            f.seek(2 << 20)
            f.write(b"the end")
        with open(os.path.join(src, "dense.bin"), "wb") as f:
            f.write(bytes(range(256)) * 64)
        want = {}
        for n in os.listdir(src):
            with open(os.path.join(src, n), "rb") as f:
                want[n] = f.read()

        def check(label, root):
            for n, data in want.items():
                p = os.path.join(root, "sp", n)
                if not os.path.isfile(p):
                    failures.append("%s: %s missing" % (label, n))
                    continue
                with open(p, "rb") as f:
                    if f.read() != data:
                        failures.append("%s: %s has other bytes (%d of %d)" % (label, n, os.path.getsize(p), len(data)))

        for fmt in FORMATS:
            label = " ".join(fmt)
            status, out = run(["tar"] + fmt + ["-S", "-cf", "s.tar", "sp"], work)
            if status != 0:
                failures.append("%s: GNU tar: %s" % (label, out))
                continue
            # v decodes all of it; a tar member has no check values to compare.
            status, out = run([QXENG, "v", "s.tar"], work)
            if status != 0 or "0 failed, 3 without check values" not in out:
                failures.append("%s: v (%d):\n%s" % (label, status, out))
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status, out = run([QXENG, "x", "../s.tar"], dest)
            if status != 0:
                failures.append("%s: x (%d):\n%s" % (label, status, out))
            check(label + ", qxeng x", dest)
            with open(os.path.join(work, "new.txt"), "wb") as f:
                f.write(b"new\n")
            status, out = run([QXENG, "u", "s.tar", "new.txt"], work)
            if status != 0:
                failures.append("%s: u (%d):\n%s" % (label, status, out))
            shutil.rmtree(dest)
            os.mkdir(dest)
            status, out = run(["tar", "-xf", "../s.tar"], dest)
            if status != 0:
                failures.append("%s, after qxeng u: GNU tar x (%d):\n%s" % (label, status, out))
            check(label + ", after qxeng u, GNU tar x", dest)
            print("checked: %s" % label)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
