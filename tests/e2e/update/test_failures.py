"""Updates that fail leave the archive exactly as it was and no temporary
archive behind: a path that finds nothing, a file that cannot be read once
the writing has begun, a file too large for the archive, a name the RIRAZO
format cannot hold, an archive whose
directory takes no new file, a damaged or missing archive. The archive's
own file among the paths is passed by."""

import os
import re
import shutil

import updlib as t

FILES = {
    "src/a.txt": b"alpha\n",
    "src/b.txt": b"beta\n",
    "src/c.txt": b"gamma\n",
}


def fresh(work, name="ar.rz", *create_options):
    shutil.rmtree(work.path("src"), ignore_errors=True)
    t.make_tree(work.dir, FILES)
    if os.path.exists(work.path(name)):
        os.remove(work.path(name))
    work.ok("create", "a", *create_options, name, "src")
    return t.read(work.path(name))


def failing(work, what, archive, before, args, report, prefix=()):
    status, out = work.qxeng(*args, prefix=prefix)
    t.expect_unchanged(work, what, work.path(archive), before, status, out)
    if report and report not in out:
        t.fail("%s: not reported (%r):\n%s" % (what, report, out))
    return out


def before_writing(work):
    before = fresh(work)
    t.write(work.path("src/a.txt"), b"changed\n")
    failing(work, "a path that finds nothing", "ar.rz", before,
            ["u", "ar.rz", "src/a.txt", "src/nothing-here.txt"], "src/nothing-here.txt")
    failing(work, "no archive", "ar.rz", before, ["u", "missing.rz", "src/a.txt"], "missing.rz")
    if os.path.exists(work.path("missing.rz")):
        t.fail("no archive: an archive was created")
    # Cut inside a member's data.
    t.write(work.path("cut.rz"), before[:len(before) - 9])
    failing(work, "a cut archive", "cut.rz", before[:len(before) - 9], ["u", "cut.rz", "src/a.txt"], None)
    # The first volume of several: its last trailer is not flagged as the
    # archive's last, or its last member continues on the next volume.
    flag_at = len(before) - 4
    if before[flag_at:flag_at + 1] != b"1":
        t.fail("fixture: the last trailer's flag is not where expected")
    first_volume = before[:flag_at] + b"0" + before[flag_at + 1:]
    t.write(work.path("vol.rz"), first_volume)
    failing(work, "the first of several volumes", "vol.rz", first_volume, ["u", "vol.rz", "src/a.txt"],
            "continues on another volume")
    # The edited header drops its check fields, or the reader would refuse it
    # as damaged before the update looks at its kind.
    continued = re.sub(rb"\r\n1 0 13 ([0-9 ]+?)(?: [a-z]=[^ \r]+)*\r\n",
                       lambda m: b"\r\n1 0  7 " + m.group(1) + b"\r\n", before, count=1)
    if continued == before:
        t.fail("fixture: no whole member header to turn into a continued part")
    t.write(work.path("part.rz"), continued)
    failing(work, "a member continued on the next volume", "part.rz", continued, ["u", "part.rz", "src/a.txt"],
            "is split over volumes")
    t.write(work.path("junk.rz"), b"this is not an archive at all\n" * 4)
    failing(work, "not an archive", "junk.rz", t.read(work.path("junk.rz")), ["u", "junk.rz", "src/a.txt"], None)


def while_writing(work):
    # Members before and after the failing one are written into the
    # temporary archive; the original must not see any of it.
    before = fresh(work, "ar.tar", "-t")
    huge = work.path("src/huge.bin")
    with open(huge, "wb") as f:
        f.truncate(1 << 31)  # sparse: no disk space taken
    failing(work, "a file too large for the archive", "ar.tar", before, ["u", "ar.tar", "src/b.txt", "src/huge.bin"],
            "2 GiB or larger")
    os.remove(huge)
    before = fresh(work)
    broken_name = "src/line\nbreak.txt"
    t.write(work.path(broken_name), b"a RIRAZO header has no room for this name\n")
    failing(work, "a name RIRAZO cannot hold", "ar.rz", before, ["u", "ar.rz", "src/b.txt", broken_name],
            "which a RIRAZO header cannot hold")
    os.remove(work.path(broken_name))

    prefix = t.as_other_user()
    if prefix is None:
        print("SKIP: failures as another user: no way to drop root's rights (setpriv)")
        return
    before = fresh(work)
    os.chmod(work.dir, 0o777)
    for f in ("ar.rz", "src/a.txt", "src/b.txt", "src/c.txt"):
        os.chmod(work.path(f), 0o666)
    os.chmod(work.temp, 0o777)
    os.chmod(work.path("src"), 0o777)
    # A new file goes in after every member of the archive: the failure
    # comes when all of them have been copied.
    t.write(work.path("src/new.txt"), b"unreadable\n")
    os.chmod(work.path("src/new.txt"), 0)
    t.write(work.path("src/a.txt"), b"readable\n")
    out = failing(work, "a file that cannot be read", "ar.rz", before,
                  ["u", "-v", "ar.rz", "src/a.txt", "src/new.txt"], "src/new.txt Unable to open file", prefix)
    # The member lines name what the update adds: the replaced a.txt, in
    # its place among the members, comes before the failure.
    added, failed = out.find(" a src/a.txt"), out.find("src/new.txt Unable to open file")
    if added < 0 or failed < added:
        t.fail("a file that cannot be read: the failure did not come after other members:\n" + out)
    os.remove(work.path("src/new.txt"))

    # An archive we may not write to is not replaced either.
    os.chmod(work.path("ar.rz"), 0o444)
    failing(work, "an archive we may not write to", "ar.rz", before, ["u", "ar.rz", "src/a.txt"], "ar.rz", prefix)
    os.chmod(work.path("ar.rz"), 0o666)

    # The new archive is made beside the original: a directory that takes no
    # new file fails the update at its very end.
    os.mkdir(work.path("locked"))
    shutil.copy(work.path("ar.rz"), work.path("locked/ar.rz"))
    os.chmod(work.path("locked/ar.rz"), 0o666)
    os.chmod(work.path("locked"), 0o755)
    failing(work, "a directory that takes no new file", "locked/ar.rz", before,
            ["u", "locked/ar.rz", "src/a.txt"], "locked/ar.rz", prefix)


def archive_among_paths(work):
    fresh(work)
    os.rename(work.path("ar.rz"), work.path("src/ar.rz"))
    t.write(work.path("src/c.txt"), b"gamma two\n")
    out = work.ok("the archive among the paths", "u", "src/ar.rz", "src")
    if "is the archive itself" not in out:
        t.fail("the archive among the paths: not noted:\n" + out)
    names = sorted(m["name"] for m in t.rirazo_members(work.path("src/ar.rz")))
    if names != ["src/a.txt", "src/b.txt", "src/c.txt"]:
        t.fail("the archive among the paths: members %s" % names)
    if work.leftovers():
        t.fail("the archive among the paths: left %s" % work.leftovers())


def hard_link_targets(work):
    # A hard-link member holds no data: removing the member it names would
    # leave the link's file with nothing to extract. Both formats.
    shutil.rmtree(work.path("src"), ignore_errors=True)
    t.make_tree(work.dir, FILES)
    os.link(work.path("src/a.txt"), work.path("src/link.txt"))
    archives = ["ln.rz", "ln.tar"]
    work.ok("create", "a", "ln.rz", "src")
    work.ok("create", "a", "-t", "ln.tar", "src")
    if shutil.which("tar"):
        work.run(["tar", "-cf", work.path("gnu.tar"), "-C", work.dir, "src"])
        archives.append("gnu.tar")
    for name in archives:
        before = t.read(work.path(name))
        # Which of the two names holds the data depends on the walk's order;
        # the link itself goes without a word.
        target = None
        for candidate in ["src/a.txt", "src/link.txt"]:
            status, out = work.qxeng("d", name, candidate)
            if status == 0:
                t.write(work.path(name), before)
                continue
            t.expect_unchanged(work, "%s: removing a hard link's target" % name, work.path(name), before,
                               status, out)
            if "hard link" not in out:
                t.fail("%s: the link that keeps it is not named:\n%s" % (name, out))
            if target:
                t.fail("%s: neither name could be removed" % name)
            target = candidate
        if target is None:
            t.fail("%s: removing either name was taken, one of them is the link's data" % name)
        out = work.ok("%s: removing both" % name, "d", name, "src/a.txt", "src/link.txt")
        dest = "out-" + name.replace(".", "-")
        t.extract(work, name, dest)
        got = t.tree_files(work.path(dest))
        if sorted(got) != ["src/b.txt", "src/c.txt"]:
            t.fail("%s: after removing both: %s" % (name, sorted(got)))


def main():
    work = t.Work()
    try:
        before_writing(work)
        while_writing(work)
        archive_among_paths(work)
        hard_link_targets(work)
    finally:
        work.close()
    print("ok")


main()
