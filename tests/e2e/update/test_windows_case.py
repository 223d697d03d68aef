"""qxeng.exe under Wine changes an archive under Windows' rule for names,
where case does not tell names apart: an archive holding two directories
whose names differ only in case is refused and left as it was (the native
program takes it), a member is removed by a name of another case, and a
file of the member's name in another case replaces that member instead of
going in beside it. Skipped without Wine or the Windows build."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import qxeng_programs  # noqa: E402
import rirazo  # noqa: E402


def write(root, name, data):
    p = os.path.join(root, name)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "wb") as f:
        f.write(data)


def members(path):
    """The archive's member names, "/" for either separator, with their sizes."""
    return {e.name.replace("\\", "/"): len(e.data) for e in rirazo.parse(path)}


def main():
    wine, why = qxeng_programs.wine()
    if not wine:
        print("SKIPPED: %s" % why)
        return 0
    native = qxeng_programs.native()
    work = tempfile.mkdtemp(prefix="qx-wine-case-")
    failures = []

    def run(program, label, args, want=0):
        r = qxeng_programs.checked_run(program, label, args, work, failures, want)
        return r.stdout.decode(errors="replace") + r.stderr.decode(errors="replace")

    try:
        write(work, "two/Dir/a.txt", b"a" * 10)
        write(work, "two/dir/b.txt", b"b" * 20)
        run(native, "native a of Dir and dir", ["a", "two.rz", "two"])
        with open(os.path.join(work, "two.rz"), "rb") as f:
            before = f.read()
        said = run(wine, "qxeng.exe d in Dir and dir", ["d", "two.rz", "two/Dir/a.txt"], want=1)
        if "differs only in case" not in said:
            failures.append("qxeng.exe d in Dir and dir: no word of the case: %s" % said)
        with open(os.path.join(work, "two.rz"), "rb") as f:
            if f.read() != before:
                failures.append("qxeng.exe d in Dir and dir: the archive changed")

        write(work, "one/Mixed/File.TXT", b"f" * 30)
        write(work, "one/Mixed/keep.txt", b"k" * 40)
        run(native, "native a of one", ["a", "-0", "one.rz", "one"])
        shutil.rmtree(os.path.join(work, "one"))
        run(wine, "qxeng.exe d by another case", ["d", "one.rz", "ONE\\MIXED\\FILE.txt"])
        got = members(os.path.join(work, "one.rz"))
        if any(n.lower().endswith("file.txt") for n in got):
            failures.append("qxeng.exe d by another case: the member is still there: %r" % got)
        write(work, "ONE/mixed/KEEP.TXT", b"K" * 50)
        run(wine, "qxeng.exe u by another case", ["u", "-0", "one.rz", "ONE"])
        got = members(os.path.join(work, "one.rz"))
        keeps = [n for n in got if n.lower() == "one/mixed/keep.txt"]
        if len(keeps) != 1 or got[keeps[0]] != 50:
            failures.append("qxeng.exe u by another case: not one new keep.txt: %r" % got)

        # A directory the update adds takes the case it has on disk, and the
        # members it holds that stay as they were are written under it.
        write(work, "tre/Low/kept.txt", b"p" * 60)
        write(work, "tre/Low/new.txt", b"o" * 70)
        r = subprocess.run(["tar", "-cf", "tre.tar", "tre/Low/kept.txt", "tre/Low/new.txt"], cwd=work)
        if r.returncode != 0:
            failures.append("tar of tre failed")
        shutil.rmtree(os.path.join(work, "tre"))
        write(work, "TRE/LOW/new.txt", b"N" * 80)
        run(wine, "qxeng.exe u of a directory in another case", ["u", "tre.tar", "TRE"])
        listed = run(native, "native l of tre.tar", ["l", "tre.tar"]).replace("\\", "/")
        for size, name in ((60, "tre/low/kept.txt"), (80, "tre/low/new.txt")):
            if not any(line.split()[2:3] == [str(size)] and line.lower().endswith(name)
                       for line in listed.splitlines()):
                failures.append("qxeng.exe u of a directory in another case: no %s of %d bytes in:\n%s"
                                % (name, size, listed))
        renamed_by_a_directory(run, native, wine, work, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return qxeng_programs.report(failures)


def renamed_by_a_directory(run, native, wine, work, failures):
    """Members of a tar whose directory the update renames to the case it
    has on disk get headers made anew. A hard link then names its target by
    the target's new name; a sparse file, whose map a new header would not
    hold, is refused and the archive left as it was."""
    os.makedirs(os.path.join(work, "ren", "Low"))
    write(work, "ren/Low/a.txt", b"linked\n")
    os.link(os.path.join(work, "ren/Low/a.txt"), os.path.join(work, "ren/Low/hard"))
    with open(os.path.join(work, "ren/Low/big"), "wb") as f:
        f.seek(100000)
        f.write(b"DATA")
        f.truncate(1 << 20)
    cases = [
        # what, the members GNU tar puts in (from ren/), whether the update is refused
        ("a hard link", ["./Low/a.txt", "./Low/hard"], False),
        ("a sparse file", ["./Low/big", "./Low/a.txt"], True),
    ]
    for what, names, refused in cases:
        r = subprocess.run(["tar", "-cSf", "../ren.tar", "--format=gnu"] + names, cwd=os.path.join(work, "ren"))
        if r.returncode != 0:
            failures.append("%s: tar failed" % what)
            continue
        with open(os.path.join(work, "ren.tar"), "rb") as f:
            before = f.read()
        write(work, "LOW/new.txt", b"new\n")
        said = run(wine, "qxeng.exe u renaming " + what, ["u", "ren.tar", "LOW"], want=1 if refused else 0)
        shutil.rmtree(os.path.join(work, "LOW"))
        with open(os.path.join(work, "ren.tar"), "rb") as f:
            after = f.read()
        if refused:
            if after != before or "sparse" not in said:
                failures.append("%s: not refused, or the archive changed: %s" % (what, said))
            continue
        out = os.path.join(work, "ren-out")
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        r = subprocess.run(["tar", "-xf", "../ren.tar"], cwd=out, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # The directory's name as Windows writes it ("LOW" is a DOS name,
        # written in lower case).
        top = os.path.join(out, (os.listdir(out) or ["none"])[0])
        hard = os.path.join(top, "hard")
        if r.returncode != 0 or not os.path.isfile(hard) or not os.path.samefile(hard, os.path.join(top, "a.txt")):
            failures.append("%s: GNU tar does not extract the link: %s" % (what, r.stdout.decode(errors="replace")))


if __name__ == "__main__":
    sys.exit(main())
