"""`qxeng u` and `qxeng d` on Unix tar archives written by GNU tar: members
replaced, added and removed; what GNU tar reads back; the members that were
not touched keep their data; empty directories keep their entries; archives
the update could not write back faithfully (links, names that differ only
in case, packed archives) are refused and left as they were."""

import io
import os
import shutil
import subprocess
import tarfile

import updlib as t

FILES = {
    "src/a.txt": b"tar first\n",
    "src/my dir/spaced name.txt": b"with spaces\n",
    "src/big.dat": bytes(i % 251 for i in range(70000)),
    "src/empty": None,
}


def gnu_tar(work, *args):
    status, out = work.run(["tar"] + list(args))
    if status != 0:
        t.fail("tar %s: %s" % (" ".join(args), out))
    return out


def members(path):
    with tarfile.open(path) as tf:
        return {m.name.rstrip("/"): (m, tf.extractfile(m).read() if m.isfile() else None) for m in tf.getmembers()}


def fresh(work):
    shutil.rmtree(work.path("src"), ignore_errors=True)
    t.make_tree(work.dir, FILES)
    gnu_tar(work, "cf", "ar.tar", "src")


def replace_add_remove(work):
    fresh(work)
    t.write(work.path("src/a.txt"), b"tar second version\n")
    t.write(work.path("src/my dir/new file.txt"), b"new in tar\n")
    os.remove(work.path("src/big.dat"))
    work.ok("tar update", "u", "ar.tar", "src/a.txt", "src/my dir/new file.txt")
    got = members(work.path("ar.tar"))
    want_files = {"src/a.txt": b"tar second version\n", "src/my dir/spaced name.txt": b"with spaces\n",
                  "src/big.dat": FILES["src/big.dat"], "src/my dir/new file.txt": b"new in tar\n"}
    files = {n: d for n, (m, d) in got.items() if m.isfile()}
    if files != want_files:
        t.fail("tar update: files %s" % sorted(files))
    if "src/empty" not in got or not got["src/empty"][0].isdir():
        t.fail("tar update: the empty directory's entry is gone: %s" % sorted(got))
    listing = gnu_tar(work, "tf", "ar.tar")
    if "src/my dir/new file.txt" not in listing:
        t.fail("tar update: GNU tar does not list the new member:\n" + listing)
    os.mkdir(work.path("gx"))
    gnu_tar(work, "xf", "ar.tar", "-C", "gx")
    if t.read(work.path("gx/src/big.dat")) != FILES["src/big.dat"]:
        t.fail("tar update: GNU tar extracts another big.dat")
    shutil.rmtree(work.path("gx"))

    work.ok("tar remove", "d", "ar.tar", "src/my dir/spaced name.txt", "src/big.dat")
    got = members(work.path("ar.tar"))
    files = sorted(n for n, (m, d) in got.items() if m.isfile())
    if files != ["src/a.txt", "src/my dir/new file.txt"]:
        t.fail("tar remove: files %s" % files)


def tar_bytes(entries):
    """A tar archive from (TarInfo, data) pairs, written by Python's tarfile."""
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as tf:
        for info, data in entries:
            info.mtime = int(t.FILE_TIME)
            tf.addfile(info, io.BytesIO(data) if data is not None else None)
    return buf.getvalue()


def file_info(name, data):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    return info, data


def link_info(name, target):
    info = tarfile.TarInfo(name)
    info.type = tarfile.SYMTYPE
    info.linkname = target
    return info, None


def refused(work):
    t.make_tree(work.dir, {"add.txt": b"to be added\n"})
    cases = [
        ("a file and a directory of one name", "both.tar",
         tar_bytes([file_info("d/f", b"f\n"), file_info("d", b"file d\n")]), "is a file and also a directory"),
    ]
    for what, name, blob, report in cases:
        t.write(work.path(name), blob)
        status, out = work.qxeng("u", name, "add.txt")
        t.expect_unchanged(work, what, work.path(name), blob, status, out)
        if report not in out:
            t.fail("%s: not reported (%r):\n%s" % (what, report, out))
    # A packed archive would come back unpacked under the packed name.
    t.write(work.path("plain.tar"), tar_bytes([file_info("p.txt", b"packed\n")]))
    subprocess.run(["gzip", "-kf", work.path("plain.tar")], check=True)
    before = t.read(work.path("plain.tar.gz"))
    status, out = work.qxeng("u", "plain.tar.gz", "add.txt")
    t.expect_unchanged(work, "a packed archive", work.path("plain.tar.gz"), before, status, out)
    if "packed archive" not in out:
        t.fail("a packed archive: not reported:\n" + out)


def links_kept(work):
    """Links and directories of a tar archive are kept by u and d with their
    headers exactly as they were."""
    d = tarfile.TarInfo("dir")
    d.type = tarfile.DIRTYPE
    d.mode = 0o750
    hard = tarfile.TarInfo("again")
    hard.type = tarfile.LNKTYPE
    hard.linkname = "x.txt"
    blob = tar_bytes([file_info("x.txt", b"x\n"), link_info("to-x", "x.txt"), (d, None), (hard, None),
                      file_info("gone.txt", b"gone\n")])
    t.write(work.path("link.tar"), blob)
    work.ok("a tar with links", "u", "link.tar", "add.txt")
    after = t.read(work.path("link.tar"))
    kept = 5 * 512  # the headers and data of the members before gone.txt
    if after[:kept] != blob[:kept]:
        t.fail("a tar with links: the kept headers changed")
    work.ok("a tar with links, one removed", "d", "link.tar", "gone.txt")
    after = t.read(work.path("link.tar"))
    if after[:kept] != blob[:kept]:
        t.fail("a tar with links, one removed: the kept headers changed")
    with tarfile.open(work.path("link.tar")) as tf:
        got = [(m.name, m.type, m.linkname) for m in tf.getmembers()]
    want = [("x.txt", tarfile.REGTYPE, ""), ("to-x", tarfile.SYMTYPE, "x.txt"), ("dir", tarfile.DIRTYPE, ""),
            ("again", tarfile.LNKTYPE, "x.txt"), ("add.txt", tarfile.REGTYPE, "")]
    if got != want:
        t.fail("a tar with links: members %r" % got)


def case_pairs(work):
    """Names that differ only in case are two files on POSIX (the Linux
    headers hold such pairs); on Windows they are one, and the update is
    refused rather than losing one of them."""
    blob = tar_bytes([file_info("Read.me", b"upper\n"), file_info("read.me", b"lower\n")])
    t.write(work.path("case.tar"), blob)
    if os.sep != "/":
        status, out = work.qxeng("u", "case.tar", "add.txt")
        t.expect_unchanged(work, "a case pair", work.path("case.tar"), blob, status, out)
        return
    work.ok("a case pair", "u", "case.tar", "add.txt")
    got = {n: d for n, (m, d) in members(work.path("case.tar")).items()}
    if got != {"Read.me": b"upper\n", "read.me": b"lower\n", "add.txt": t.read(work.path("add.txt"))}:
        t.fail("a case pair: members %s" % sorted(got))
    work.ok("a case pair, one removed", "d", "case.tar", "read.me")
    got = sorted(members(work.path("case.tar")))
    if got != ["Read.me", "add.txt"]:
        t.fail("a case pair, one removed: members %s" % got)


def kept_as_written(work):
    """GNU tar run in a directory names its members "./big": an update that
    leaves such members alone copies their headers as they were. A sparse
    member keeps its map (it came back as a plain file of its stored
    pieces) and a member keeps the pax records this engine does not model:
    extended attributes, times finer than a second."""
    os.makedirs(work.path("sp"), exist_ok=True)
    big = bytearray(1 << 20)
    big[100000:100005] = b"DATA1"
    big[-3:] = b"END"
    with open(work.path("sp/big"), "wb") as f:
        f.seek(100000)
        f.write(b"DATA1")
        f.seek(len(big) - 3)
        f.write(b"END")
    t.make_tree(work.dir, {"sp/f1": b"attributed\n", "sp/rm": b"removed\n"})
    fine_time = int(t.FILE_TIME) * 10**9 + 123456789
    os.utime(work.path("sp/f1"), ns=(fine_time, fine_time))
    try:
        os.setxattr(work.path("sp/f1"), "user.test", b"hello")
        xattrs = True
    except OSError:
        xattrs = False  # a file system without them: the rest still holds
    cases = [
        # what, GNU tar's format options, whether the format keeps the pax records
        ("GNU format", ["--format=gnu"], False),
        ("pax, sparse 0.0", ["--format=posix", "--xattrs", "--sparse-version=0.0"], True),
        ("pax, sparse 0.1", ["--format=posix", "--xattrs", "--sparse-version=0.1"], True),
        ("pax, sparse 1.0", ["--format=posix", "--xattrs", "--sparse-version=1.0"], True),
    ]
    extractors = [("GNU tar", ["tar", "--xattrs", "--xattrs-include=*", "-xf"]), ("bsdtar", ["bsdtar", "-xf"])]
    for what, options, pax in cases:
        gnu_tar(work, "-cSf", "kept.tar", *options, "-C", "sp", "./big", "./f1", "./rm")
        work.ok(what, "d", "kept.tar", "rm")
        for reader, command in extractors:
            shutil.rmtree(work.path("out"), ignore_errors=True)
            os.mkdir(work.path("out"))
            status, out = work.run(command + ["kept.tar", "-C", "out"])
            if status != 0:
                t.fail("%s: %s: %s" % (what, reader, out))
            got = sorted(os.listdir(work.path("out")))
            if got != ["big", "f1"]:
                t.fail("%s: %s extracts %s" % (what, reader, got))
            if t.read(work.path("out/big")) != bytes(big):
                t.fail("%s: %s extracts a big of %d bytes, not the sparse file" %
                       (what, reader, os.path.getsize(work.path("out/big"))))
            if pax and os.stat(work.path("out/f1")).st_mtime_ns != fine_time:
                t.fail("%s: %s: f1 lost the fraction of its time" % (what, reader))
            if pax and xattrs and reader == "GNU tar" and os.listxattr(work.path("out/f1")) != ["user.test"]:
                t.fail("%s: f1 lost its extended attribute" % what)


def global_header_kept(work):
    """A pax global header (defaults for every member after it: here their
    owner names) is kept ahead of the first member written, whether the
    member it was read before stays, goes or gets new data; it is written
    once."""
    cases = [
        # what, the update's arguments (run in gl/), the members left
        ("the first member removed", ["d", "../g.tar", "first"], ["second", "third"]),
        ("the first two removed", ["d", "../g.tar", "first", "second"], ["third"]),
        ("the first member replaced", ["u", "../g.tar", "first"], ["first", "second", "third"]),
    ]
    for what, args, left in cases:
        shutil.rmtree(work.path("gl"), ignore_errors=True)
        t.make_tree(work.dir, {"gl/first": b"1\n", "gl/second": b"2\n", "gl/third": b"3\n"})
        gnu_tar(work, "-cf", "g.tar", "--format=pax", "--pax-option=uname=globalname,gname=globalgroup", "-C", "gl",
                "first", "second", "third")
        t.write(work.path("gl/first"), b"new first\n")
        p = subprocess.run([t.QXENG] + args, cwd=work.path("gl"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           env=work.env, timeout=120)
        if p.returncode != 0:
            t.fail("%s: qxeng %s: %s" % (what, " ".join(args), p.stdout.decode(errors="replace")))
        listing = gnu_tar(work, "-tvf", "g.tar").splitlines()
        if [line.split()[-1] for line in listing] != left or \
                any(line.split()[1] != "globalname/globalgroup" for line in listing):
            t.fail("%s: GNU tar lists:\n%s" % (what, "\n".join(listing)))
        if t.read(work.path("g.tar")).count(b"globalname") != 1:
            t.fail("%s: the global header is not there once" % what)


def main():
    work = t.Work()
    try:
        replace_add_remove(work)
        refused(work)
        links_kept(work)
        case_pairs(work)
        kept_as_written(work)
        global_header_kept(work)
    finally:
        work.close()
    print("ok")


main()
