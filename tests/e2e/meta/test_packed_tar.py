"""Tar archives packed as a whole: gzip, compress, bzip2, xz and zstd, each
as one stream and (where the packer allows) as two streams one after the
other, are listed and extracted byte for byte; a packed archive cut short
fails, and extracts nothing where the packed data marks its end."""

import os
import shutil
import subprocess
import sys
import tempfile

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")
# name: (command reading the standard input, streams may follow one another,
# the packed data marks its end). compress marks no end: a cut there shows
# only as a tar archive cut short, after the members before the cut.
PACKERS = {
    "gzip": (["gzip", "-c"], True, True),
    "compress": (["compress", "-c"], False, False),
    "bzip2": (["bzip2", "-c"], True, True),
    "xz": (["xz", "-c"], True, True),
    "zstd": (["zstd", "-q", "-c"], True, True),
}


def pack(command, data):
    return subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout


def run(args, cwd):
    p = subprocess.run([QXENG] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    work = tempfile.mkdtemp(prefix="qx-packed-")
    failures = []
    try:
        src = os.path.join(work, "src")
        os.makedirs(src)
        files = {"a.txt": "".join("line %d\n" % i for i in range(20000)).encode(), "b.bin": bytes(range(256)) * 40}
        for name, data in files.items():
            with open(os.path.join(src, name), "wb") as f:
                f.write(data)
        tar = subprocess.run(["tar", "-cf", "-", "src"], cwd=work, stdout=subprocess.PIPE, check=True).stdout
        for name, (command, multi, ends) in PACKERS.items():
            if not shutil.which(command[0]):
                print("SKIP: %s is not installed" % command[0])
                continue
            half = len(tar) // 2
            shapes = [("one stream", pack(command, tar))]
            if multi:
                shapes.append(("two streams", pack(command, tar[:half]) + pack(command, tar[half:])))
            for shape, blob in shapes:
                label = "%s, %s" % (name, shape)
                path = os.path.join(work, "t.packed")
                with open(path, "wb") as f:
                    f.write(blob)
                status, out = run(["l", "t.packed"], work)
                if status != 0 or "src/a.txt" not in out or "src/b.bin" not in out:
                    failures.append("%s: l (%d):\n%s" % (label, status, out))
                dest = os.path.join(work, "out")
                shutil.rmtree(dest, ignore_errors=True)
                os.mkdir(dest)
                status, out = run(["x", "../t.packed"], dest)
                if status != 0:
                    failures.append("%s: x (%d):\n%s" % (label, status, out))
                for fname, data in files.items():
                    p = os.path.join(dest, "src", fname)
                    if not os.path.isfile(p) or open(p, "rb").read() != data:
                        failures.append("%s: %s not extracted whole" % (label, fname))
            # Cut in the middle of the packed data.
            with open(os.path.join(work, "cut.packed"), "wb") as f:
                f.write(shapes[0][1][:len(shapes[0][1]) // 2])
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status, out = run(["x", "../cut.packed"], dest)
            if status == 0:
                failures.append("%s, cut: x exits 0:\n%s" % (name, out))
            if ends and os.listdir(dest):
                failures.append("%s, cut: extracted %r" % (name, os.listdir(dest)))
            print("ok: %s" % name)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
