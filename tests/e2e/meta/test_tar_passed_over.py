"""GNU tar archives holding what qxeng cannot make: a fifo, a path of 300
characters, and a sparse file of 2 GiB (its holes take no space). Each is
passed over by name, the exit status says so, and every member after it is
still listed and extracted; qxeng u refuses to rewrite such an archive
rather than lose them."""

import os
import shutil
import subprocess
import sys
import tempfile

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")


def run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    if not shutil.which("tar"):
        print("SKIPPED: no GNU tar")
        return 0
    work = tempfile.mkdtemp(prefix="qx-passed-over-")
    failures = []
    try:
        src = os.path.join(work, "src")
        deep = os.path.join(src, *(["d" * 60] * 4), "n" * 50)  # 300 characters below src
        os.makedirs(os.path.dirname(deep))
        with open(deep, "wb") as f:
            f.write(b"deep\n")
        os.mkfifo(os.path.join(src, "a fifo"))
        with open(os.path.join(src, "huge.bin"), "wb") as f:
            f.truncate(2 << 30)
        with open(os.path.join(src, "zz after.txt"), "wb") as f:
            f.write(b"still here\n")
        cases = [
            ("a fifo", "a fifo", ["src/a fifo"]),
            ("a long path", deep[len(src) + 1:][:40], [os.path.relpath(deep, work)]),
            ("a 2 GiB sparse file", "huge.bin", ["src/huge.bin"]),
        ]
        for label, named, members in cases:
            status, out = run(["tar", "--format=gnu", "-S", "-cf", "t.tar"] + members + ["src/zz after.txt"], work)
            if status != 0:
                failures.append("%s: GNU tar: %s" % (label, out))
                continue
            status, out = run([QXENG, "l", "t.tar"], work)
            if status == 0 or named not in out or "passed over" not in out or "zz after.txt" not in out:
                failures.append("%s: l (%d):\n%s" % (label, status, out))
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status, out = run([QXENG, "x", "../t.tar"], dest)
            if status == 0 or named not in out:
                failures.append("%s: x (%d) does not name it:\n%s" % (label, status, out))
            after = os.path.join(dest, "src", "zz after.txt")
            if not os.path.isfile(after) or open(after, "rb").read() != b"still here\n":
                failures.append("%s: the member after it was not extracted:\n%s" % (label, out))
            with open(os.path.join(work, "t.tar"), "rb") as f:
                before = f.read()
            with open(os.path.join(work, "new.txt"), "wb") as f:
                f.write(b"new\n")
            status, out = run([QXENG, "u", "t.tar", "new.txt"], work)
            with open(os.path.join(work, "t.tar"), "rb") as f:
                if status == 0 or f.read() != before:
                    failures.append("%s: u rewrote the archive (%d):\n%s" % (label, status, out))
            print("checked: %s" % label)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
