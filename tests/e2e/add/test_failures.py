"""What `qxeng a` does when something cannot be added: a file that cannot be
opened, a path that matches nothing, a write into the archive that fails,
a file too large for the format. Each is reported by name, the exit status
says so, and the files that can be added still are."""

import os
import shutil

import addlib as t
from other_user import as_other_user


def member_names(path):
    return sorted(m["name"].replace("\\", "/") for m in t.rirazo_members(path))


def unopenable_file():
    prefix = as_other_user()
    if prefix is None:
        print("SKIP: unopenable file: no way to drop root's rights (setpriv)")
        return
    work = t.workdir()
    try:
        os.chmod(work, 0o777)
        t.make_tree(os.path.join(work, "src"), {"a_ok.txt": b"fine\n", "secret": b"hidden\n", "z_ok.txt": b"too\n"})
        os.chmod(os.path.join(work, "src", "secret"), 0)
        status, out = t.run(prefix + [t.QXENG, "a", "out.rz", "src"], cwd=work)
        if status == 0:
            t.fail("unopenable file: exit status 0:\n" + out)
        if "qxeng: src/secret Unable to open file: Permission denied." not in out:
            t.fail("unopenable file: not reported by name:\n" + out)
        names = member_names(os.path.join(work, "out.rz"))
        if names != ["src/a_ok.txt", "src/z_ok.txt"]:
            t.fail("unopenable file: the other files are not all there: %s" % names)
        print("ok: a file that cannot be opened is named, the rest is added")
    finally:
        t.cleanup(work)


def path_matching_nothing():
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), {"a.txt": b"a\n", "b.bin": b"b"})
        status, out = t.qxeng(["a", "out.rz", "nothere", "", "src/*.zip", "src"], cwd=work)
        if status == 0:
            t.fail("unmatched path: exit status 0:\n" + out)
        if "an empty path names no file" not in out:
            t.fail("empty path: not reported:\n" + out)
        for path in ("nothere", "src/*.zip"):
            if "%s: No such file or directory" % path not in out:
                t.fail("unmatched path %s: no system text:\n%s" % (path, out))
        names = member_names(os.path.join(work, "out.rz"))
        if names != ["src/a.txt", "src/b.bin"]:
            t.fail("unmatched path: the other path was not added: %s" % names)
        print("ok: a path that matches nothing is reported, the others are added")
    finally:
        t.cleanup(work)


def failing_write():
    work = t.workdir()
    try:
        with open(os.path.join(work, "big.bin"), "wb") as f:
            f.write(os.urandom(1 << 20))
        # A file size limit makes the archive's writes fall short; the signal
        # it would send is ignored, so the write itself reports the failure.
        script = 'ulimit -f 256; trap "" XFSZ; exec "$@"'
        status, out = t.run(["bash", "-c", script, "limit", t.QXENG, "a", "-0", "out.rz", "big.bin"],
                            cwd=work, stdin_text="n\n")
        if status == 0:
            t.fail("failing write: exit status 0:\n" + out)
        if "Unable to write" not in out or "retry ? [y/N]" not in out:
            t.fail("failing write: no retry question:\n" + out)
        if "Write failed" not in out:
            t.fail("failing write: refusing the retry does not give error 6:\n" + out)
        print("ok: a failing write asks to retry, and no gives Write failed")
    finally:
        t.cleanup(work)


def too_large():
    work = t.workdir()
    try:
        os.mkdir(os.path.join(work, "src"))
        huge = os.path.join(work, "src", "huge.bin")
        try:
            with open(huge, "wb") as f:
                f.truncate(2 << 30)
        except OSError as e:
            print("SKIP: 2 GiB file: the file system cannot hold a sparse file (%s)" % e)
            return
        with open(os.path.join(work, "src", "small.txt"), "wb") as f:
            f.write(b"small\n")
        for options, archive in (([], "out.rz"), (["-t"], "out.tar")):
            status, out = t.qxeng(["a"] + options + [archive, "src"], cwd=work)
            if status == 0:
                t.fail("2 GiB file %s: exit status 0:\n%s" % (options, out))
            if "src/huge.bin is 2 GiB or larger" not in out:
                t.fail("2 GiB file %s: not refused by name:\n%s" % (options, out))
            size = os.path.getsize(os.path.join(work, archive))
            if size > 1 << 20:
                t.fail("2 GiB file %s: the archive has %d bytes" % (options, size))
            with open(os.path.join(work, archive), "rb") as f:
                if b"small" not in f.read():
                    t.fail("2 GiB file %s: the small file is missing" % options)
        print("ok: a file of 2 GiB is refused by name, the rest is added")
    finally:
        t.cleanup(work)


def name_too_long_for_tar():
    """A name no ustar header can hold (one component of 150) goes through a
    pax record: GNU tar lists it whole, beside the other file."""
    work = t.workdir()
    try:
        long_name = "L" * 150  # one component: no ustar split can hold it
        t.make_tree(os.path.join(work, "src"), {long_name: b"long\n", "ok.txt": b"ok\n"})
        status, out = t.qxeng(["a", "-t", "out.tar", "src"], cwd=work)
        if status != 0:
            t.fail("long tar name: exit status %d:\n%s" % (status, out))
        status, listing = t.run(["tar", "-tf", "out.tar"], cwd=work)
        files = sorted(n for n in listing.split() if not n.endswith("/"))
        if status != 0 or files != ["src/" + long_name, "src/ok.txt"]:
            t.fail("long tar name: the archive lists %r (status %d)" % (listing, status))
        print("ok: a name no tar header field can hold goes into a pax record")
    finally:
        t.cleanup(work)


def names_rirazo_cannot_hold():
    """A RIRAZO name is a header line of its own: a line break or more than
    254 characters are refused, by name, and the rest is added and reads
    back."""
    work = t.workdir()
    try:
        refused = {"line\nfeed": b"lf\n", "carriage\rreturn": b"cr\n", "M" * 251: b"long\n"}
        t.make_tree(os.path.join(work, "src"), dict(refused, **{"ok.txt": b"ok\n", "N" * 250: b"fits\n"}))
        status, out = t.qxeng(["a", "out.rz", "src"], cwd=work)
        if status != 1:
            t.fail("RIRAZO names: exit status %d, not 1:\n%s" % (status, out))
        for name in ("src/line\\nfeed", "src/carriage\\rreturn", "src/" + "M" * 251):
            if "qxeng: %s: " % name not in out or "not added" not in out:
                t.fail("RIRAZO names: %r not refused by name:\n%s" % (name, out))
        status, listing = t.qxeng(["l", "out.rz"], cwd=work)
        names = sorted(line.split()[-1] for line in listing.splitlines() if line.strip())
        names = [n for n in names if not n.endswith("/")]
        if status != 0 or names != ["src/" + "N" * 250, "src/ok.txt"]:
            t.fail("RIRAZO names: the archive lists %r (status %d):\n%s" % (names, status, listing))
        print("ok: names a RIRAZO header cannot hold are refused by name, the rest reads back")
    finally:
        t.cleanup(work)


def backslash_in_found_names():
    r"""On POSIX a file's own name may hold a "\", which the engine reads as a
    separator: stored so, ..\..\evil.txt would land outside the tree,
    a\b.txt in a directory a, x\..\src\real.txt over src/real.txt. Each
    such file, and a directory with all it holds, is refused by name; the
    rest is added and comes back as it was."""
    if os.sep != "/":
        return
    refused = ["..\\..\\evil.txt", "a\\b.txt", "x\\..\\src\\real.txt", "\\lead.txt", "d\\e"]
    work = t.workdir()
    try:
        src = os.path.join(work, "src")
        t.make_tree(src, {"real.txt": b"real\n", "sub/ok.txt": b"ok\n", "d\\e/inner.txt": b"inner\n"})
        for name in refused[:-1]:
            with open(os.path.join(src, name), "wb") as f:
                f.write(b"FAKE\n")
        kept = {"src/real.txt": b"real\n", "src/sub/ok.txt": b"ok\n"}
        for options, archive in (([], "out.rz"), (["-j", "1"], "one.rz"), (["-t"], "out.tar")):
            what = "backslash names %s" % options
            status, out = t.qxeng(["a"] + options + [archive, "src"], cwd=work)
            if status != 1:
                t.fail("%s: exit status %d, not 1:\n%s" % (what, status, out))
            for name in refused:
                if not any(line.startswith("qxeng: src/%s: " % name) and "not added" in line
                           for line in out.splitlines()):
                    t.fail("%s: %r not refused by name:\n%s" % (what, name, out))
            listings = [t.qxeng(["l", archive], cwd=work)]
            if archive.endswith(".tar") and shutil.which("tar"):
                listings.append(t.run(["tar", "-tf", archive], cwd=work))
            for status, listing in listings:
                names = sorted(line.split()[-1].rstrip("/") for line in listing.splitlines() if line.strip())
                if status != 0 or names != ["src", "src/real.txt", "src/sub", "src/sub/ok.txt"]:
                    t.fail("%s: the archive lists %r (status %d)" % (what, names, status))
            dest = os.path.join(work, "x_" + archive, "in")
            os.makedirs(dest)
            status, out = t.qxeng(["x", os.path.join("..", "..", archive)], cwd=dest)
            got = t.read_tree(os.path.dirname(dest))
            if status != 0 or {"in/" + n: d for n, d in kept.items()} != {n: d for n, (d, _) in got.items()}:
                t.fail("%s: extracted %r (status %d):\n%s" % (what, sorted(got), status, out))
        # An update refuses them the same way, and leaves the archive as it was.
        status, out = t.qxeng(["a", "-0", "u.rz", "src/real.txt"], cwd=work)
        with open(os.path.join(work, "u.rz"), "rb") as f:
            before = f.read()
        status, out = t.qxeng(["u", "u.rz", "src"], cwd=work)
        with open(os.path.join(work, "u.rz"), "rb") as f:
            after = f.read()
        if status != 1 or before != after or any("qxeng: src/%s: " % name not in out for name in refused):
            t.fail("backslash names, u: status %d, archive %s:\n%s" % (
                status, "unchanged" if before == after else "changed", out))
        print("ok: a found name holding a backslash is refused by name, the rest is added")
    finally:
        t.cleanup(work)


def archive_name_held_by_no_file():
    """An archive is never put in the place of a device, a pipe or a link:
    a device or pipe at its name is refused and left as it is, and a link
    is written through, the file it leads to becoming the archive."""
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), {"a.txt": b"data\n"})
        os.mkfifo(os.path.join(work, "pipe"))
        os.symlink("nowhere.rz", os.path.join(work, "dangling.rz"))
        for name in ("pipe", "dangling.rz"):
            before = os.lstat(os.path.join(work, name))
            status, out = t.run([t.QXENG, "a", "-y", name, "src"], cwd=work)
            after = os.lstat(os.path.join(work, name))
            if status == 0 or (before.st_mode, before.st_ino) != (after.st_mode, after.st_ino):
                t.fail("%s as the archive: replaced, or exit 0 (%d):\n%s" % (name, status, out))
            if ("qxeng: %s is " % name) not in out:
                t.fail("%s as the archive: not said why:\n%s" % (name, out))
        with open(os.path.join(work, "real.rz"), "wb") as f:
            f.write(b"old archive")
        os.symlink("real.rz", os.path.join(work, "link.rz"))
        status, out = t.run([t.QXENG, "a", "-y", "link.rz", "src"], cwd=work)
        if status != 0 or not os.path.islink(os.path.join(work, "link.rz")):
            t.fail("a link as the archive: not written through (%d):\n%s" % (status, out))
        elif member_names(os.path.join(work, "real.rz")) != ["src/a.txt"]:
            t.fail("a link as the archive: its file does not hold the archive")
        print("ok: a device, pipe or link at the archive's name is never replaced")
    finally:
        t.cleanup(work)


def unreadable_file():
    """A file whose reads fail (a bad disk, a lost server: injected with
    strace) is no shorter file: it is named with the system's reason and
    not added, whichever way the members are written."""
    if not shutil.which("strace"):
        print("SKIP: unreadable file: strace is not installed")
        return
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), {"b": b"".join(b"%d\n" % i for i in range(100000)), "c": b"c\n"})
        for options in (["-0"], ["-j", "1"], [], ["-t"]):
            status, out = t.run(["strace", "-f", "-o", "/dev/null", "-P", "src/b", "-e", "trace=read",
                                 "-e", "inject=read:error=EIO:when=3+", t.QXENG, "a", *options, "o.ar", "src"],
                                cwd=work)
            label = "unreadable file %s" % " ".join(options)
            if status != 1 or "qxeng: src/b Unable to open file: Input/output error." not in out:
                t.fail("%s: not named, or exit %d:\n%s" % (label, status, out))
            listed = t.run([t.QXENG, "l", "o.ar"], cwd=work)[1]
            if "src/b" in listed or "src/c" not in listed:
                t.fail("%s: stored as a shorter file, or the rest not added:\n%s" % (label, listed))
            os.remove(os.path.join(work, "o.ar"))
        print("ok: a file that cannot be read is named and not added")
    finally:
        t.cleanup(work)


def main():
    unopenable_file()
    path_matching_nothing()
    failing_write()
    too_large()
    names_rirazo_cannot_hold()
    backslash_in_found_names()
    archive_name_held_by_no_file()
    unreadable_file()
    if shutil.which("tar"):
        name_too_long_for_tar()


if __name__ == "__main__":
    main()
