"""Helpers of the end-to-end tests of `qxeng u` and `qxeng d`: running the
program, small trees of files, a reader of RIRAZO archives that keeps each
member's header numbers and stored bytes, and the checks that an update
which failed changed nothing."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import rirazo  # noqa: E402
from other_user import as_other_user  # noqa: E402,F401

QX_BIN = os.environ.get("QX_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "bin"))
QXENG = os.path.abspath(os.path.join(QX_BIN, "qxeng"))

# Archive times keep two-second steps: every file gets an even second.
FILE_TIME = time.mktime((2022, 6, 7, 8, 9, 10, 0, 0, -1))
SIGNATURE = rirazo.SIGNATURE


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


class Work:
    """A scratch directory with a private temporary directory, so that a
    temporary archive left behind can be seen."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qxe2eupd")
        self.temp = os.path.join(self.dir, "tmp")
        os.mkdir(self.temp)
        self.env = dict(os.environ, TEMP=self.temp, TMP=self.temp, TMPDIR=self.temp)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run(self, args, stdin_text=""):
        p = subprocess.run(args, cwd=self.dir, input=stdin_text.encode(), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.env, timeout=120)
        return p.returncode, p.stdout.decode(errors="replace")

    def qxeng(self, *args, prefix=()):
        return self.run(list(prefix) + [QXENG] + list(args))

    def ok(self, what, *args):
        status, out = self.qxeng(*args)
        if status != 0:
            fail("%s: qxeng %s: status %d:\n%s" % (what, " ".join(args), status, out))
        return out

    def leftovers(self):
        """Temporary archives left in the temporary directory or anywhere in
        the scratch directory."""
        found = glob.glob(os.path.join(self.temp, "trq*"))
        for root, _, files in os.walk(self.dir):
            found += [os.path.join(root, f) for f in files if f.startswith("trq")]
        return sorted(set(found))

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def make_tree(root, files):
    """files: relative name -> bytes (None makes an empty directory)."""
    for name, data in files.items():
        path = os.path.join(root, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FILE_TIME, FILE_TIME))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (FILE_TIME + 20, FILE_TIME + 20))


def rirazo_members(path):
    """[{name, numbers, data, flags}] of a RIRAZO archive (after whatever
    comes before its first signature), in order."""
    blob = read(path)
    pos = blob.find(SIGNATURE)
    if pos < 0:
        fail("%s: no RIRAZO signature" % path)
    try:
        entries = rirazo.parse(blob, pos)
    except ValueError as e:
        fail("%s: %s" % (path, e))
    members = []
    for e in entries:
        # Directory entries (kind 16) are left out: the checks are about files.
        if e.kind != 16:
            members.append({"name": e.name.replace("\\", "/"), "numbers": e.numbers, "data": e.data,
                            "flags": int(e.flags, 16), "fields": e.fields})
        elif members and e.last:
            members[-1]["flags"] |= 1
    return members


def by_name(members):
    return {m["name"]: m for m in members}


def extract(work, archive, dest):
    os.makedirs(work.path(dest), exist_ok=True)
    work.ok("extract", "x", "-y", archive, dest)


def tree_files(root):
    """relative name -> bytes of every file below root."""
    out = {}
    for base, _, files in os.walk(root):
        for f in files:
            full = os.path.join(base, f)
            out[os.path.relpath(full, root).replace(os.sep, "/")] = read(full)
    return out


def expect_unchanged(work, what, archive, before, status, out):
    """A failed update: non-zero status, the archive byte for byte as before,
    no temporary archive anywhere."""
    if status == 0:
        fail("%s: status 0:\n%s" % (what, out))
    if read(archive) != before:
        fail("%s: the archive was changed" % what)
    left = work.leftovers()
    if left:
        fail("%s: temporary files left: %s" % (what, left))
    if "left unchanged" not in out:
        fail("%s: no word that the archive is left unchanged:\n%s" % (what, out))
