#!/usr/bin/env python3
"""qxeng t on archives built here: GNU tar (directory entries, sorted names)
and qxeng's own RIRAZO archives; connectors by output kind and locale."""
import os
import subprocess
import sys
import tempfile

BIN = os.environ.get("QX_BIN", "build/bin")
QXENG = os.path.abspath(os.path.join(BIN, "qxeng"))
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def env(**extra):
    e = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    e["TZ"] = "UTC"
    e.update(extra)
    return e


def make_tree(root):
    files = {
        "prod/readme.txt": (b"hello\n", "1997-05-06 10:00"),
        "prod/bin/tool.exe": (bytes(5000), "1997-05-06 10:00"),
        "prod/bin/sub/x.dat": (b"a\n", "1997-05-06 10:00"),
        "prod/docs/a.txt": (b"b\n", "1996-01-02 03:04"),
        "prod/docs/b.txt": (b"c\n", "1996-01-02 03:04"),
    }
    os.makedirs(os.path.join(root, "prod/empty"))
    for name, (data, when) in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["touch", "-d", when, path], check=True, env=env())


TAR_TREE = [
    "\\---g.tar [5,012]                                                 1/2/96-5/6/97",
    "    \\---prod [5,012]                    1 file 6 bytes            1/2/96-5/6/97",
    "        +---bin [5,002]                 1 file 5,000 bytes       Tue May 6 1997",
    "        |   \\---sub [2]                 1 file                   Tue May 6 1997",
    "        +---docs [4]                    2 files                    No activity.",
    "        \\---empty [0]",
]


def run_tree(cwd, archive, **extra):
    """Runs qxeng t with standard output to a file (the listing's plain form)."""
    out_path = os.path.join(cwd, "out.txt")
    with open(out_path, "wb") as out:
        rc = subprocess.run([QXENG, "t", archive], cwd=cwd, stdout=out, env=env(**extra)).returncode
    with open(out_path, "rb") as f:
        return rc, f.read()


def run_tree_piped(cwd, archive, **extra):
    p = subprocess.run([QXENG, "t", archive], cwd=cwd, stdout=subprocess.PIPE, env=env(**extra))
    return p.returncode, p.stdout


with tempfile.TemporaryDirectory() as tmp:
    make_tree(tmp)
    subprocess.run(["tar", "--sort=name", "-cf", "g.tar", "prod"], cwd=tmp, check=True)

    rc, out = run_tree(tmp, "g.tar")
    check(rc == 0, "qxeng t g.tar exits 0")
    lines = out.decode("latin-1").splitlines()
    check(lines == TAR_TREE, "tar tree listing:\n" + "\n".join(lines))

    # Not a file: line drawing, UTF-8 under a UTF-8 locale, else code page 437.
    rc, out = run_tree_piped(tmp, "g.tar", LANG="C.UTF-8")
    want = "\n".join(TAR_TREE).replace("|   ", "│   ").replace("+---", "├───").replace("\\---", "└───")
    check(out.decode("utf-8") == want + "\n", "UTF-8 connectors:\n" + out.decode("utf-8", "replace"))
    rc, out = run_tree_piped(tmp, "g.tar", LANG="C")
    want437 = (("\n".join(TAR_TREE) + "\n").encode("latin-1")
               .replace(b"|   ", b"\xb3   ").replace(b"+---", b"\xc3\xc4\xc4\xc4")
               .replace(b"\\---", b"\xc0\xc4\xc4\xc4"))
    check(out == want437, "code page 437 connectors: %r" % out)

    # A RIRAZO archive, stored: the same directories (the empty one too, as
    # a directory entry), counts and dates in whatever order the walk added
    # the files.
    add = subprocess.run([QXENG, "a", "-0", "r.rir", "prod"], cwd=tmp, env=env(),
                         stdout=subprocess.DEVNULL)
    check(add.returncode == 0, "qxeng a -0 r.rir prod")
    rc, out = run_tree(tmp, "r.rir")
    check(rc == 0, "qxeng t r.rir exits 0")
    got = sorted(l.lstrip(" |+\\-").split("]")[0] + "]" + " ".join(l.split("]")[1].split())
                 for l in out.decode("latin-1").splitlines())
    want = sorted(l.lstrip(" |+\\-").split("]")[0] + "]" + " ".join(l.split("]")[1].split())
                  for l in TAR_TREE)
    want = [w.replace("g.tar", "r.rir") for w in want]
    check(got == sorted(want), "RIRAZO tree: %r" % got)

    # Names stored with a drive are listed without it; an absolute name under
    # its first real directory.
    drive = os.path.join(tmp, "drive")
    os.makedirs(drive)
    with open(os.path.join(drive, "f"), "wb") as f:
        f.write(b"12345")
    subprocess.run(["touch", "-d", "2003-03-03 12:00", os.path.join(drive, "f")], check=True, env=env())
    subprocess.run(["tar", "-cf", "d.tar", "--transform=s,^,C:/top/,", "f"], cwd=drive, check=True)
    rc, out = run_tree(drive, "d.tar")
    lines = out.decode("latin-1").splitlines()
    check(rc == 0 and len(lines) == 2 and lines[1].startswith("    \\---top [5]"),
          "drive prefix dropped: %r" % lines)

    # An archive that cannot be read: an error, no listing.
    rc, out = run_tree(tmp, "missing.tar")
    check(rc != 0 and b"[" not in out, "missing archive: %r" % out)

sys.exit(1 if failures else 0)
