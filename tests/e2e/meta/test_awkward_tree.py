"""One awkward tree through every way in and out of an archive, compared by
stat: modes 0600, 0444, 0755 and 4755, an empty directory and one of mode
0700, symbolic links to a file, to a directory, dangling and absolute, a
hard link, names with spaces and UTF-8, times in 1965, 1975, 2001 (an odd
second) and 2040. The archive is made in one time zone and extracted in
another. Round trips: qxeng a / x, qxeng a -t / x, GNU tar -> qxeng x (gnu
and pax formats), qxeng a -t -> GNU tar and bsdtar."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")
MAKE_ZONE = "JST-9"       # where archives are made
EXTRACT_ZONE = "PST8PDT"  # where they are extracted

FILES = {  # name: (data, mode, mtime)
    "f600": (b"private\n", 0o600, 168_000_007),          # 1975
    "f444 read only": (b"read only\n", 0o444, 978_307_201),  # 2001, odd second
    "x755": (b"#!/bin/sh\necho hi\n", 0o755, 2_219_999_999),  # 2040
    "s4755": (b"set-uid\n", 0o4755, 1_000_000_001),
    "old 1965": (b"before 1970\n", 0o644, -157_766_399),
    "d/\u00fcml\u00e4ut \u2713.txt": (b"utf-8\n", 0o644, 1_234_567_891),
    "d/sub dir/deep.txt": (b"deep\n", 0o640, 1_111_111_111),
}
DIRS = {  # name: (mode, mtime), set after their contents
    "d": (0o755, 900_000_001),
    "d/sub dir": (0o700, 900_000_003),
    "empty": (0o755, 800_000_005),
}
LINKS = {  # name: (target, mtime)
    "ln file": ("f600", 1_100_000_001),
    "ln dir": ("d", 1_100_000_003),
    "ln dangling": ("nowhere/at all", 1_100_000_005),
    "ln abs": (None, 1_100_000_007),  # the absolute path of OUTSIDE
}
OUTSIDE = b"a file outside the tree\n"
HARD = {"hard to f600": "f600"}


def abs_target(root):
    return os.path.join(os.path.dirname(root), "outside.txt")


def build(root):
    os.makedirs(root)
    with open(abs_target(root), "wb") as f:
        f.write(OUTSIDE)
    for name, (data, mode, mtime) in FILES.items():
        p = os.path.join(root, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        os.chmod(p, mode)
    for name in DIRS:
        os.makedirs(os.path.join(root, name), exist_ok=True)
    for name, target in HARD.items():
        os.link(os.path.join(root, target), os.path.join(root, name))
    for name, (target, mtime) in LINKS.items():
        os.symlink(target or abs_target(root), os.path.join(root, name))
        os.utime(os.path.join(root, name), (mtime, mtime), follow_symlinks=False)
    for name, (data, mode, mtime) in FILES.items():
        os.utime(os.path.join(root, name), (mtime, mtime))
    for name, (mode, mtime) in sorted(DIRS.items(), key=lambda kv: -len(kv[0])):
        os.chmod(os.path.join(root, name), mode)
        os.utime(os.path.join(root, name), (mtime, mtime))


def snapshot(root):
    """name -> what stat says, for everything below root."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            rel = os.path.relpath(p, root)
            st = os.lstat(p)
            entry = {"type": stat.S_IFMT(st.st_mode), "mtime": int(st.st_mtime)}
            if stat.S_ISLNK(st.st_mode):
                entry["target"] = os.readlink(p)
            else:
                entry["mode"] = stat.S_IMODE(st.st_mode)
            if stat.S_ISREG(st.st_mode):
                with open(p, "rb") as f:
                    entry["data"] = f.read()
                entry["inode"] = st.st_ino
            out[rel] = entry
    # Hard links: the same inode as their partner, whatever the number is.
    for name, target in HARD.items():
        if name in out and target in out:
            out[name]["same file as " + target] = out[name].pop("inode") == out[target]["inode"]
    for e in out.values():
        e.pop("inode", None)
    return out


def run(argv, cwd, zone):
    env = dict(os.environ, TZ=zone)
    p = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def differences(want, got, allow_setuid_loss=False):
    problems = []
    for name in sorted(set(want) | set(got)):
        if name not in got:
            problems.append("%s: missing" % name)
            continue
        if name not in want:
            problems.append("%s: not in the tree" % name)
            continue
        w, g = dict(want[name]), dict(got[name])
        if allow_setuid_loss and "mode" in w:
            w["mode"] &= ~0o7000
        for key in sorted(set(w) | set(g)):
            if w.get(key) != g.get(key):
                wv, gv = w.get(key), g.get(key)
                if key == "mode":
                    wv, gv = oct(wv or 0), oct(gv or 0)
                problems.append("%s: %s %r, expected %r" % (name, key, gv, wv))
    return problems


def main():
    os.umask(0o022)
    work = tempfile.mkdtemp(prefix="qx-awkward-")
    failures = []
    try:
        src = os.path.join(work, "src")
        build(src)
        want = snapshot(src)

        def extract_and_compare(label, argv, allow_setuid_loss=False, expected=None):
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status, out = run(argv, dest, EXTRACT_ZONE)
            if status != 0:
                failures.append("%s: exit status %d:\n%s" % (label, status, out))
                return
            got = snapshot(os.path.join(dest, "src"))
            for p in differences(want if expected is None else expected, got, allow_setuid_loss):
                failures.append("%s: %s" % (label, p))
            print("%s: %s" % ("ok" if not failures else "checked", label))

        def make(argv):
            status, out = run(argv, work, MAKE_ZONE)
            if status != 0:
                failures.append("%s: exit status %d:\n%s" % (" ".join(argv), status, out))
            return status == 0

        if make([QXENG, "a", "t.rz", "src"]):
            extract_and_compare("qxeng a / x -p", [QXENG, "x", "-p", "../t.rz"])
            # Without -p the set-uid bit is not given back, as tar does for
            # an ordinary user.
            extract_and_compare("qxeng a / x", [QXENG, "x", "../t.rz"], allow_setuid_loss=True)
        # u replaces one member and copies the rest with all they carry; d
        # removes one and keeps the rest the same way.
        for archive in ("t.rz",):
            if make([QXENG, "u", archive, "src/x755"]):
                extract_and_compare("qxeng u %s / x -p" % archive, [QXENG, "x", "-p", "../" + archive])
        if make([QXENG, "a", "-t", "t.tar", "src"]):
            if make([QXENG, "u", "t.tar", "src/x755"]):
                extract_and_compare("qxeng u t.tar / x -p", [QXENG, "x", "-p", "../t.tar"])
            extract_and_compare("qxeng a -t / x -p", [QXENG, "x", "-p", "../t.tar"])
            if shutil.which("tar"):
                extract_and_compare("qxeng a -t / GNU tar", ["tar", "-xpf", "../t.tar"])
            if shutil.which("bsdtar"):
                extract_and_compare("qxeng a -t / bsdtar", ["bsdtar", "-xpf", "../t.tar"])
        # u adds directories with their own entries (an empty one, one of
        # mode 0700), links as links, and a second name of a file it adds as
        # a hard link (named here before the file itself).
        added = ["d", "empty", "ln dir", "ln dangling", "f444 read only", "hard to f600"]
        if make([QXENG, "a", "part.rz", "src/x755"]) and make([QXENG, "u", "part.rz"] + ["src/" + n for n in added + ["f600"]]):
            part = {k: v for k, v in want.items()
                    if k in ("x755", "f600") or any(k == n or k.startswith(n + "/") for n in added)}
            extract_and_compare("qxeng u adding directories and links / x -p", [QXENG, "x", "-p", "../part.rz"],
                                expected=part)
        without = {k: v for k, v in want.items() if k != "f444 read only"}
        for archive in ("t.rz", "t.tar"):
            shutil.copy(os.path.join(work, archive), os.path.join(work, "d-" + archive))
            if make([QXENG, "d", "d-" + archive, "src/f444 read only"]):
                extract_and_compare("qxeng d %s / x -p" % archive, [QXENG, "x", "-p", "../d-" + archive],
                                    expected=without)
        # Long names that only extension records can hold, UTF-8 and not,
        # come out of GNU tar and bsdtar byte for byte.
        longs = os.path.join(work, "longs")
        os.makedirs(os.path.join(longs, "src"))
        long_names = [b"\xc3\xbc" * 70 + b".txt", b"caf\xe9-" + b"x" * 150]
        for n in long_names:
            with open(os.path.join(longs.encode(), b"src", n), "wb") as f:
                f.write(n)
        if run([QXENG, "a", "-t", "long.tar", "src"], longs, MAKE_ZONE)[0] == 0:
            for peer in ("tar", "bsdtar"):
                if not shutil.which(peer):
                    continue
                dest = os.path.join(work, "out")
                shutil.rmtree(dest, ignore_errors=True)
                os.mkdir(dest)
                status, out = run([peer, "-xf", os.path.join(longs, "long.tar")], dest, EXTRACT_ZONE)
                got = sorted(os.listdir(os.path.join(dest.encode(), b"src"))) if status == 0 else []
                if got != sorted(long_names):
                    failures.append("long names through %s (%d): %r\n%s" % (peer, status, got, out))
                print("checked: long names through " + peer)
        else:
            failures.append("qxeng a -t of long names failed")

        # A hard link stored before a directory that holds its target comes
        # back from u after the target (the rewritten archive groups members
        # by directory), so it is still made.
        hl = os.path.join(work, "hl")
        os.makedirs(os.path.join(hl, "x"))
        os.makedirs(os.path.join(hl, "y"))
        for name, data in (("x/1", b"x one\n"), ("y/1", b"y one\n")):
            with open(os.path.join(hl, name), "wb") as f:
                f.write(data)
        os.link(os.path.join(hl, "y", "1"), os.path.join(hl, "x", "2"))
        with open(os.path.join(hl, "new"), "wb") as f:
            f.write(b"new\n")
        for option in ([], ["-t"]):
            label = "qxeng u keeps a hard link after its target" + (" (tar)" if option else "")
            status, out = run([QXENG, "a"] + option + ["hl.ar", "x/1", "y/1", "x/2"], hl, MAKE_ZONE)
            status2, out2 = run([QXENG, "u", "hl.ar", "new"], hl, MAKE_ZONE)
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status3, out3 = run([QXENG, "x", "../hl/hl.ar"], dest, EXTRACT_ZONE)
            ok = status == status2 == status3 == 0 and os.path.isfile(os.path.join(dest, "x", "2")) and \
                os.path.samefile(os.path.join(dest, "x", "2"), os.path.join(dest, "y", "1"))
            if not ok:
                failures.append("%s: %s%s%s" % (label, out, out2, out3))
            os.remove(os.path.join(hl, "hl.ar"))
            print("checked: " + label)

        # -h follows the links, to files and to directories (whose contents
        # are stored again under the link's name); the dangling one is
        # refused by name (and the run fails).
        status, out = run([QXENG, "a", "-h", "h.rz", "src"], work, MAKE_ZONE)
        if status == 0 or "ln dangling" not in out:
            failures.append("qxeng a -h: a dangling link not refused (%d):\n%s" % (status, out))
        followed = dict(want)
        del followed["ln dangling"]
        f600 = dict(want["f600"])
        f600.pop("same file as f600", None)
        followed["ln file"] = dict(f600, **{"same file as f600": True})
        followed["ln abs"] = {"type": stat.S_IFREG, "mode": 0o644, "data": OUTSIDE,
                              "mtime": int(os.stat(abs_target(src)).st_mtime)}
        del followed["ln dir"]
        for k, v in want.items():
            if k == "d" or k.startswith("d/"):
                followed["ln dir" + k[1:]] = v
        HARD["ln file"] = "f600"
        dest = os.path.join(work, "out")
        shutil.rmtree(dest, ignore_errors=True)
        os.mkdir(dest)
        status, out = run([QXENG, "x", "-p", "../h.rz"], dest, EXTRACT_ZONE)
        got = snapshot(os.path.join(dest, "src"))
        del HARD["ln file"]
        for p in differences(followed, got) + ([] if status == 0 else ["exit status %d:\n%s" % (status, out)]):
            failures.append("qxeng a -h / x: %s" % p)
        print("checked: qxeng a -h / x")

        # A link back up the tree is not followed round and round.
        loop = os.path.join(work, "loop")
        os.makedirs(os.path.join(loop, "in"))
        with open(os.path.join(loop, "in", "a.txt"), "wb") as f:
            f.write(b"a\n")
        os.symlink("..", os.path.join(loop, "in", "back"))
        status, out = run([QXENG, "a", "-h", "loop.rz", "loop"], work, MAKE_ZONE)
        status2, listing = run([QXENG, "l", "loop.rz"], work, MAKE_ZONE)
        if status != 0 or "a link back into a directory above it" not in out or listing.count("a.txt") != 1:
            failures.append("qxeng a -h, a link in a circle (%d):\n%s%s" % (status, out, listing))
        print("checked: qxeng a -h with a link in a circle")

        if shutil.which("tar"):
            # Owners as root: numbers and names from the archive.
            status, out = run(["tar", "--format=gnu", "--owner=4321", "--group=8765", "--numeric-owner",
                               "-cf", "owned.tar", "src/f600"], work, MAKE_ZONE)
            dest = os.path.join(work, "out")
            shutil.rmtree(dest, ignore_errors=True)
            os.mkdir(dest)
            status, out = run([QXENG, "x", "../owned.tar"], dest, EXTRACT_ZONE)
            st = os.lstat(os.path.join(dest, "src", "f600"))
            if os.geteuid() == 0 and (st.st_uid, st.st_gid) != (4321, 8765):
                failures.append("owners from GNU tar: %d:%d, expected 4321:8765" % (st.st_uid, st.st_gid))
            print("checked: owners from a GNU tar archive")
            for fmt in ("gnu", "pax"):
                if make(["tar", "--format=" + fmt, "-cf", "g.tar", "src"]):
                    extract_and_compare("GNU tar %s / qxeng x -p" % fmt, [QXENG, "x", "-p", "../g.tar"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
