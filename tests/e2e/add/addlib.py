"""Helpers of the end-to-end tests of `qxeng a`: the program, a tree of
files that exercise the coder's edges, a reader of RIRAZO archives, and
comparisons of extracted trees."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import rirazo  # noqa: E402

QX_BIN = os.environ.get("QX_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "bin"))
QXENG = os.path.abspath(os.path.join(QX_BIN, "qxeng"))

# Archive times carry two-second steps: every file of the tree gets an even second.
TREE_TIME = time.mktime((2021, 3, 4, 5, 6, 8, 0, 0, -1))


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def skip(message):
    print("SKIP:", message)
    sys.exit(0)


def run(args, cwd, stdin_text="", env=None):
    """Runs a program; returns (status, stdout + stderr)."""
    p = subprocess.run(args, cwd=cwd, input=stdin_text.encode(), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env, timeout=120)
    return p.returncode, p.stdout.decode(errors="replace")


def qxeng(args, cwd, stdin_text="", env=None):
    return run([QXENG] + args, cwd, stdin_text, env)


def verb_built(verb):
    """True when qxeng has the verb (the usage marks the others)."""
    _, out = qxeng(["--help"], cwd=".")
    for line in out.splitlines():
        if line.strip().startswith("qxeng %s " % verb):
            return "not built yet" not in line
    return False


def workdir():
    d = tempfile.mkdtemp(prefix="qxe2eadd")
    return d


def cleanup(d):
    shutil.rmtree(d, ignore_errors=True)


def coder_edge_files():
    """name -> bytes: sizes and contents at the coder's and copier's edges."""
    rnd = random.Random(1234)
    text = b"".join(b"line %d of a text that repeats itself quite a lot\n" % i for i in range(3000))
    files = {
        "empty": b"",
        "one": b"Q",
        "text.txt": text,
        "binary.bin": bytes(range(256)) * 300,
        "random.bin": bytes(rnd.getrandbits(8) for _ in range(100000)),
        "run.bin": b"\x00" * 200000,
        "name with spaces.txt": b"spaces in the name\n" * 10,
    }
    for n in (8191, 8192, 8193, 65487, 65488, 65489):
        files["sizes/text_%d" % n] = (text * 2)[:n]
        files["sizes/rand_%d" % n] = bytes(rnd.getrandbits(8) for _ in range(n))
    long_dir = "long_" + "d" * 70
    files[long_dir + "/" + "f" * 60 + ".txt"] = b"a long path\n"
    return files


def make_tree(root, files, mtime=TREE_TIME):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (mtime, mtime))


def read_tree(root):
    """relative name -> (bytes, mtime) of every file below root."""
    out = {}
    for dirpath, _, names in os.walk(root):
        for n in names:
            p = os.path.join(dirpath, n)
            with open(p, "rb") as f:
                out[os.path.relpath(p, root)] = (f.read(), int(os.stat(p).st_mtime))
    return out


def compare_trees(expected_files, got_root, mtime, what):
    got = read_tree(got_root)
    if set(got) != set(expected_files):
        fail("%s: names differ: missing %s, extra %s" % (
            what, sorted(set(expected_files) - set(got))[:5], sorted(set(got) - set(expected_files))[:5]))
    for name, data in expected_files.items():
        gdata, gtime = got[name]
        if gdata != data:
            fail("%s: %s differs (%d bytes, expected %d)" % (what, name, len(gdata), len(data)))
        if mtime is not None and gtime != int(mtime):
            fail("%s: %s has time %d, expected %d" % (what, name, gtime, int(mtime)))


def rirazo_members(path, with_directories=False):
    """The member parts of a RIRAZO archive: dicts with the header numbers,
    the name and the stored bytes; checks the layout on the way. Directory
    entries (kind 16) are left out unless asked for."""
    try:
        entries = rirazo.parse(path)
    except ValueError as e:
        fail(str(e))
    members = [dict(name=e.name, nm1=e.nm1, size=e.size, size_of_file=e.size_of_file, tartime=e.tartime,
                    tardate=e.tardate, attr=e.attr, start_from=e.start_from, data=e.data, last=e.last,
                    fields=e.fields)
               for e in entries]
    if not with_directories:
        last = members[-1]["last"] if members else False
        members = [m for m in members if m["nm1"] & 0xFF != 16]
        if members and last:
            members[-1]["last"] = True
    return members
