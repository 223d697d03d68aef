"""Helpers of the end-to-end tests of volume sets: running qxeng, a small
tree of files, and a strict reader of RIRAZO volume files that says what
each volume holds and whether anything in it belongs to no entry."""

import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import rirazo  # noqa: E402

QXENG = os.path.join(os.environ.get("QX_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "bin")),
                     "qxeng")
SIGNATURE = rirazo.SIGNATURE
KIND_WHOLE, KIND_FINAL, KIND_CONTINUED = 13, 15, 7
COMPRESSED = 0x100

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


def qxeng(args, cwd, stdin=b"", timeout=60):
    """Runs qxeng without a terminal; returns (status, stdout + stderr)."""
    p = subprocess.run([QXENG] + list(args), cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout.decode("latin-1")


class Work:
    """A scratch directory, with TMP inside it so that left temporary files show."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="qxvol")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.env = dict(os.environ, TMP=self.tmp, TEMP=self.tmp, TMPDIR=self.tmp)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run(self, args, stdin=b"", timeout=60):
        p = subprocess.run([QXENG] + list(args), cwd=self.dir, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.env, timeout=timeout)
        return p.returncode, p.stdout.decode("latin-1")


def make_tree(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def sample_files():
    """Text that compresses, random bytes that do not, an empty file, one
    small and one far larger than a volume."""
    rnd = random.Random(99)
    text = b"".join(b"volume line %d, said again and again\n" % i for i in range(900))
    return {
        "a.txt": text,
        "b.bin": bytes(rnd.getrandbits(8) for _ in range(7000)),
        "empty": b"",
        "sub/c.txt": b"small file\n" * 5,
        "sub/big.bin": bytes(rnd.getrandbits(8) for _ in range(40000)),
    }


def read_tree(root):
    out = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            with open(p, "rb") as f:
                out[os.path.relpath(p, root).replace(os.sep, "/")] = f.read()
    return out


def parse_volume(path):
    """The entries of a volume file (support/rirazo.py's Entry); raises
    ValueError on any byte that is not part of a complete entry. Directory
    entries (kind 16) hold no data and are left out: the volume checks are
    about the files."""
    return [e for e in rirazo.parse(path) if e.kind != 16]


def volume_names(base, count):
    """base, then its name cut to six characters with 02, 03, ..."""
    stem, dot, ext = base.rpartition(".")
    if not dot or not stem:
        stem, ext = base, ""
    names = [base]
    for n in range(2, count + 1):
        names.append(stem[:6] + "%02d" % n + ("." + ext if ext else ""))
    return names


def check_set(work, base, size, files_added, label):
    """Checks the volume set that qxeng a -V size wrote as base in work.dir:
    names, sizes, complete entries, flags, parts in order. Returns the list
    of volumes, each a list of entries."""
    present = sorted(n for n in os.listdir(work.dir) if n.endswith(os.path.splitext(base)[1]))
    names = volume_names(base, len(present))
    if not check(present == sorted(names), "%s: volume files %s" % (label, present)):
        return []
    volumes = []
    for n in names:
        length = os.path.getsize(work.path(n))
        check(length <= size, "%s: %s holds %d bytes, more than %d" % (label, n, length, size))
        try:
            volumes.append(parse_volume(work.path(n)))
        except ValueError as e:
            check(False, "%s: %s" % (label, e))
            return []
    flat = [e for v in volumes for e in v]
    for v_index, v in enumerate(volumes):
        check(len(v) > 0, "%s: %s holds no entry" % (label, names[v_index]))
        for e in v:
            last = v_index == len(volumes) - 1 and e is v[-1]
            check(e.flags == ("0001" if last else "0000"),
                  "%s: %s %s has flags %s" % (label, names[v_index], e.name, e.flags))
            # A part is cut only where a volume ends.
            check(e.kind != KIND_CONTINUED or e is v[-1],
                  "%s: %s: continued part of %s inside the volume" % (label, names[v_index], e.name))
            check(e.kind != KIND_FINAL or e is v[0],
                  "%s: %s: final part of %s not at the start" % (label, names[v_index], e.name))
    # Each member: one whole part, or parts continued until a final one,
    # each starting where the one before ended, the last at a volume's start.
    members = {}
    i = 0
    while i < len(flat):
        e = flat[i]
        parts = [e]
        while parts[-1].kind == KIND_CONTINUED and i + 1 < len(flat):
            i += 1
            parts.append(flat[i])
        i += 1
        check(parts[-1].kind == (KIND_WHOLE if len(parts) == 1 else KIND_FINAL),
              "%s: %s ends with a part of kind %d" % (label, e.name, parts[-1].kind))
        offset = 0
        for p in parts:
            check(p.name == e.name and p.start_from == offset and p.nm1 & COMPRESSED == e.nm1 & COMPRESSED
                  and p.size_of_file == e.size_of_file,
                  "%s: part of %s at %d: %s %d" % (label, e.name, offset, p.name, p.start_from))
            offset += p.length
        members[e.name.replace("\\", "/")] = b"".join(p.data for p in parts)
    check(len(members) == files_added, "%s: %d members, %d files" % (label, len(members), files_added))
    return volumes
