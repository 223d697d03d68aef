"""`qxeng u` and `qxeng d` on RIRAZO archives: a changed file is replaced and
a new one added, every other member keeps its header and stored bytes (its
compressed data is copied, not made again: the files are gone from the disk
by then), names with spaces, removal by name, directory, pattern and -s."""

import os
import shutil
import subprocess

import updlib as t

TEXT = b"".join(b"line %d of a text that compresses well\n" % i for i in range(2000))
FILES = {
    "src/a.txt": b"first version\n",
    "src/dir with space/my file.txt": b"spaced name\n",
    "src/sub/text.txt": TEXT,
    "src/sub/empty.dat": b"",
    "src/z.bin": bytes((i * 37 + 11) % 256 for i in range(3000)),
}


def fresh(work):
    shutil.rmtree(work.path("src"), ignore_errors=True)
    t.make_tree(work.dir, FILES)
    for name in ("ar.rz", "before.rz"):
        if os.path.exists(work.path(name)):
            os.remove(work.path(name))
    work.ok("create", "a", "ar.rz", "src")
    shutil.copy(work.path("ar.rz"), work.path("before.rz"))


def replace_and_add(work):
    fresh(work)
    before = t.by_name(t.rirazo_members(work.path("ar.rz")))
    if not before["src/sub/text.txt"]["numbers"][2] & 0x100:
        t.fail("fixture: the text member is not compressed")
    t.write(work.path("src/a.txt"), b"second, longer version\n")
    t.write(work.path("src/dir with space/new one.txt"), b"added\n")
    # The members not named must come from the archive: their files are gone.
    os.remove(work.path("src/sub/text.txt"))
    os.remove(work.path("src/z.bin"))
    work.ok("update", "u", "ar.rz", "src/a.txt", "src/dir with space/new one.txt")
    after_list = t.rirazo_members(work.path("ar.rz"))
    after = t.by_name(after_list)
    expected_names = sorted(list(before) + ["src/dir with space/new one.txt"])
    if sorted(after) != expected_names:
        t.fail("replace and add: members %s, expected %s" % (sorted(after), expected_names))
    for name in ("src/sub/text.txt", "src/sub/empty.dat", "src/z.bin", "src/dir with space/my file.txt"):
        if after[name]["numbers"] != before[name]["numbers"] or after[name]["data"] != before[name]["data"]:
            t.fail("replace and add: %s is not kept byte for byte" % name)
    if after["src/a.txt"]["numbers"][4] != len(b"second, longer version\n"):
        t.fail("replace and add: src/a.txt not replaced: %s" % after["src/a.txt"]["numbers"])
    # Only the archive's last trailer is flagged as the last.
    flags = [m["flags"] & 1 for m in after_list]
    if flags != [0] * (len(flags) - 1) + [1]:
        t.fail("replace and add: last-member flags %s" % flags)
    t.extract(work, "ar.rz", "out")
    got = t.tree_files(work.path("out"))
    want = dict(FILES)
    want["src/a.txt"] = b"second, longer version\n"
    want["src/dir with space/new one.txt"] = b"added\n"
    if got != want:
        t.fail("replace and add: extracted %s, expected %s" % (sorted(got), sorted(want)))
    shutil.rmtree(work.path("out"))
    # Updating again with the same file changes nothing but that member.
    once = t.read(work.path("ar.rz"))
    # Spelled another way, the path still names the same member.
    work.ok("update again", "u", "ar.rz", "./src/../src/a.txt")
    if t.read(work.path("ar.rz")) != once:
        t.fail("update again: the archive differs after replacing a file by itself")
    if work.leftovers():
        t.fail("replace and add: temporary files left: %s" % work.leftovers())


def removals(work):
    cases = [
        # (what, arguments, members that go)
        ("one name", ["src/a.txt"], {"src/a.txt"}),
        ("a name with spaces", ["src/dir with space/my file.txt"], {"src/dir with space/my file.txt"}),
        ("a directory", ["src/sub"], {"src/sub/text.txt", "src/sub/empty.dat"}),
        ("a pattern over the whole name", ["src/sub/*"], {"src/sub/text.txt", "src/sub/empty.dat"}),
        ("selection patterns", ["-s", "*.txt"], {"src/a.txt", "src/sub/text.txt", "src/dir with space/my file.txt"}),
        ("two names", ["src/z.bin", "src/sub/empty.dat"], {"src/z.bin", "src/sub/empty.dat"}),
        # With names, the selection narrows each to what it selects there.
        ("selected in a directory", ["-s", "*.txt", "src/sub"], {"src/sub/text.txt"}),
        ("selected in a pattern", ["-s", "*.dat", "src/s*"], {"src/sub/empty.dat"}),
        ("a selected file", ["-s", "*.txt", "src/a.txt", "src/sub"], {"src/a.txt", "src/sub/text.txt"}),
    ]
    for what, args, gone in cases:
        fresh(work)
        before = t.by_name(t.rirazo_members(work.path("ar.rz")))
        work.ok("remove " + what, "d", "ar.rz", *args)
        after = t.by_name(t.rirazo_members(work.path("ar.rz")))
        if set(after) != set(before) - gone:
            t.fail("remove %s: members %s" % (what, sorted(after)))
        for name, m in after.items():
            if m["numbers"] != before[name]["numbers"] or m["data"] != before[name]["data"]:
                t.fail("remove %s: %s is not kept byte for byte" % (what, name))
    # A name that is not in the archive changes nothing, the others included.
    fresh(work)
    before = t.read(work.path("ar.rz"))
    status, out = work.qxeng("d", "ar.rz", "src/a.txt", "src/missing.txt")
    t.expect_unchanged(work, "remove a missing name", work.path("ar.rz"), before, status, out)
    if "src/missing.txt is not in the archive" not in out:
        t.fail("remove a missing name: not reported by name:\n" + out)
    # Nor does a name where the selection takes nothing.
    status, out = work.qxeng("d", "-s", "*.bin", "ar.rz", "src/sub")
    t.expect_unchanged(work, "remove unselected", work.path("ar.rz"), before, status, out)
    if "src/sub holds no member that the patterns select" not in out:
        t.fail("remove unselected: not reported by name:\n" + out)
    # Nor is the last member removed: an archive without members reads as
    # no archive at all.
    status, out = work.qxeng("d", "ar.rz", "src")
    t.expect_unchanged(work, "remove every member", work.path("ar.rz"), before, status, out)
    if "would hold no member" not in out:
        t.fail("remove every member: not reported:\n" + out)
    # The case of a name counts where the file system's does.
    if os.sep == "/":
        status, out = work.qxeng("d", "ar.rz", "SRC/A.TXT")
        t.expect_unchanged(work, "remove in another case", work.path("ar.rz"), before, status, out)


def archive_kept_as_file(work):
    """The archive keeps its access bits, and a link to it stays a link."""
    fresh(work)
    os.chmod(work.path("ar.rz"), 0o640)
    os.symlink("ar.rz", work.path("link.rz"))
    t.write(work.path("src/a.txt"), b"through the link\n")
    work.ok("update through a link", "u", "link.rz", "src/a.txt")
    if not os.path.islink(work.path("link.rz")):
        t.fail("update through a link: the link was replaced by a file")
    if os.stat(work.path("ar.rz")).st_mode & 0o777 != 0o640:
        t.fail("update: access bits %o" % (os.stat(work.path("ar.rz")).st_mode & 0o777))
    if t.by_name(t.rirazo_members(work.path("ar.rz")))["src/a.txt"]["data"] == b"first version\n":
        t.fail("update through a link: the archive was not updated")
    os.remove(work.path("link.rz"))


def program_before_archive(work):
    """An archive appended to a program keeps the program in front of it."""
    fresh(work)
    program = t.read("/bin/true")
    t.write(work.path("prog"), program)
    work.ok("sfx", "sfx", "prog", "ar.rz", "setup.bin")
    t.write(work.path("src/a.txt"), b"inside the program\n")
    work.ok("update an appended archive", "u", "setup.bin", "src/a.txt")
    blob = t.read(work.path("setup.bin"))
    if not blob.startswith(program):
        t.fail("update an appended archive: the program in front was not kept")
    _, listing = work.qxeng("l", "setup.bin")
    if "src/a.txt" not in listing or "src/z.bin" not in listing:
        t.fail("update an appended archive: listing:\n" + listing)


def volume_label_kept(work):
    """A member marked as a volume label is no file to list or extract, but
    it is the archive's: removing and adding other members keeps it (they
    once wrote the archive back without it)."""
    blob = t.rirazo.archive([t.rirazo.member("LABEL", b"", attr=8),
                             t.rirazo.member("src/a.txt", b"text a\n"),
                             t.rirazo.member("src/b.txt", b"text b\n")])
    t.write(work.path("label.rz"), blob)
    work.ok("remove beside a label", "d", "label.rz", "src/b.txt")
    t.write(work.path("src/new.txt"), b"new\n")
    work.ok("add beside a label", "u", "label.rz", "src/new.txt")
    names = [m["name"] for m in t.rirazo_members(work.path("label.rz"))]
    if names != ["LABEL", "src/a.txt", "src/new.txt"]:
        t.fail("a volume label: members %s" % names)


def link_claiming_data(work):
    """A hard link whose header claims stored bytes has none (the reader
    goes on to its trailer): written back, it claims none either, so that
    the archive can be read again (it was written with the trailer after it
    copied in as data, and nothing after that could be read). Its target,
    in a field of a header without exact time, stays too (it was dropped
    with the fields of such a header)."""
    sig = t.SIGNATURE + b"\r\n"
    blob = (sig + b"src/link\r\n1 3 17 12 0 0 0 32 0 l=src/a.txt\r\n12 0000\0\r\n" +
            t.rirazo.archive([t.rirazo.member("src/a.txt", b"text a\n")]))
    t.write(work.path("link.rz"), blob)
    t.write(work.path("src/new.txt"), b"new\n")
    work.ok("add beside a link that claims data", "u", "link.rz", "src/new.txt")
    listing = work.ok("list after adding beside a link that claims data", "l", "link.rz")
    for name in ("src/link -> src/a.txt", "src/a.txt", "src/new.txt"):
        if name not in listing:
            t.fail("a link that claims data: %s missing from:\n%s" % (name, listing))


def colon_inside_a_name(work):
    """A ":" inside a path is part of a name, not the end of a drive prefix:
    members that differ before it stay two, under their own names, however
    often the archive is changed (the update once took everything up to such
    a ":" for a drive, and the later of two such members replaced the other),
    and so does a first part ending in ":" that is no drive letter. Only a
    drive prefix goes, as extraction drops it."""
    blob = t.rirazo.archive([t.rirazo.member("a/x:/f.txt", b"one\n"),
                             t.rirazo.member("b/x:/f.txt", b"two\n"),
                             t.rirazo.member("abc:/g.txt", b"three\n"),
                             t.rirazo.member("c:/d.txt", b"drive\n")])
    t.write(work.path("colon.rz"), blob)
    t.write(work.path("src/new.txt"), b"new\n")
    work.ok("add beside colons", "u", "colon.rz", "src/new.txt")
    work.ok("remove beside colons", "d", "colon.rz", "src/new.txt")
    got = {m["name"]: m["data"] for m in t.rirazo_members(work.path("colon.rz"))}
    if got != {"a/x:/f.txt": b"one\n", "b/x:/f.txt": b"two\n", "abc:/g.txt": b"three\n", "d.txt": b"drive\n"}:
        t.fail("a colon inside a name: members %s" % got)


def in_dot(work, what, *args):
    """Runs qxeng in the directory dot/."""
    p = subprocess.run([t.QXENG] + list(args), cwd=work.path("dot"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=work.env, timeout=120)
    if p.returncode != 0:
        t.fail("%s: qxeng %s: status %d:\n%s" % (what, " ".join(args), p.returncode, p.stdout.decode()))


def dot_names_keep_links(work):
    """An archive made from "." names its members "./a.txt", and a hard link
    "./d/hard -> ./a.txt". An update that leaves those members alone copies
    them as they were, name and link alike, and one that writes the target
    anew has the link name it as written: the link is extracted either way
    (it named a target nothing was extracted under)."""
    files = {"dot/a.txt": b"hello\n", "dot/d/b.txt": b"other\n", "dot/keep.txt": b"keep\n"}
    cases = [
        # what, the update's arguments (run in dot/), the files extracted after it
        ("removing another member", ["d", "../dot.rz", "d/b.txt"], {"a.txt": b"hello\n", "keep.txt": b"keep\n"}),
        ("adding a file", ["u", "../dot.rz", "new.txt"],
         {"a.txt": b"hello\n", "d/b.txt": b"other\n", "keep.txt": b"keep\n", "new.txt": b"new\n"}),
        ("replacing another member", ["u", "../dot.rz", "keep.txt"],
         {"a.txt": b"hello\n", "d/b.txt": b"other\n", "keep.txt": b"kept anew\n"}),
    ]
    for what, args, want in cases:
        shutil.rmtree(work.path("dot"), ignore_errors=True)
        t.make_tree(work.dir, files)
        os.link(work.path("dot/a.txt"), work.path("dot/d/hard"))
        if os.path.exists(work.path("dot.rz")):
            os.remove(work.path("dot.rz"))
        in_dot(work, what + ": create", "a", "-q", "../dot.rz", ".")
        t.write(work.path("dot/new.txt"), b"new\n")
        t.write(work.path("dot/keep.txt"), b"kept anew\n")
        in_dot(work, what, *args)
        listing = work.ok(what + ": list", "l", "dot.rz")
        if "./d/hard -> ./a.txt" not in listing:
            t.fail("%s: the link is not listed as it was:\n%s" % (what, listing))
        shutil.rmtree(work.path("out"), ignore_errors=True)
        t.extract(work, "dot.rz", "out")
        got = t.tree_files(work.path("out"))
        want = dict(want, **{"d/hard": b"hello\n"})
        if got != want:
            t.fail("%s: extracted %r, not %r" % (what, got, want))
        if not os.path.samefile(work.path("out/a.txt"), work.path("out/d/hard")):
            t.fail("%s: d/hard is not a link of a.txt" % what)


def main():
    work = t.Work()
    try:
        replace_and_add(work)
        removals(work)
        archive_kept_as_file(work)
        program_before_archive(work)
        volume_label_kept(work)
        link_claiming_data(work)
        colon_inside_a_name(work)
        dot_names_keep_links(work)
    finally:
        work.close()
    print("ok")


main()
