"""The command line of `qxeng a`: what the path arguments stand for
(patterns, @listfile, @ for the standard input, @@VARIABLE), selection by
-s and -N, the question before an existing archive is replaced, and the
archive never taking itself in."""

import os
import time

import addlib as t

OLD = time.mktime((2019, 5, 6, 7, 8, 10, 0, 0, -1))
NEW = time.mktime((2023, 5, 6, 7, 8, 10, 0, 0, -1))


def names(path):
    return sorted(m["name"].replace("\\", "/") for m in t.rirazo_members(path))


def setup(work):
    t.make_tree(os.path.join(work, "src"), {"a.txt": b"a\n"}, OLD)
    t.make_tree(os.path.join(work, "src"), {"b.txt": b"b\n", "c.doc": b"c\n", "sub/d.TXT": b"d\n"}, NEW)


def selections(work):
    env = dict(os.environ, QXADDLIST="src/b.txt;;src/sub")
    with open(os.path.join(work, "list"), "w") as f:
        f.write("src/a.txt\n\nsrc/c.doc\n")
    cases = [
        (["src/*.txt"], "", ["src/a.txt", "src/b.txt"]),
        (["-s", "*.TXT", "src"], "", ["src/a.txt", "src/b.txt", "src/sub/d.TXT"]),
        (["-s", "*.doc", "-s", "a.*", "src"], "", ["src/a.txt", "src/c.doc"]),
        # A pattern with a separator matches the whole name as stored, with
        # either separator; "./" and "../" on the way are not part of it.
        (["-s", "src/sub/*", "src"], "", ["src/sub/d.TXT"]),
        (["-s", "src\\sub\\*", "./src"], "", ["./src/sub/d.TXT"]),
        (["-s", "src/*.txt", "src"], "", ["src/a.txt", "src/b.txt", "src/sub/d.TXT"]),
        (["-s", "sub/*", "src"], "", []),
        (["-N", "2021-01-01", "src"], "", ["src/b.txt", "src/c.doc", "src/sub/d.TXT"]),
        (["-N", "2023-05-06 07:08:10", "src"], "", []),  # strictly newer
        (["-N", "2023-05-06 07:08:08", "-s", "*.txt", "src"], "", ["src/b.txt", "src/sub/d.TXT"]),
        (["-N", "01-01-2021", "src"], "", ["src/b.txt", "src/c.doc", "src/sub/d.TXT"]),  # the engine's own form
        (["@list"], "", ["src/a.txt", "src/c.doc"]),
        (["@"], "src/b.txt\nsrc/sub\n", ["src/b.txt", "src/sub/d.TXT"]),
        (["@@QXADDLIST"], "", ["src/b.txt", "src/sub/d.TXT"]),
    ]
    for i, (args, stdin_text, expected) in enumerate(cases):
        archive = "sel%d.rz" % i
        # Options may follow the operands: the parser moves them ahead.
        status, out = t.qxeng(["a", archive] + args, cwd=work, stdin_text=stdin_text, env=env)
        path = os.path.join(work, archive)
        if not expected:
            # Nothing selected: an error, and no archive is written.
            if status != 1 or os.path.exists(path):
                t.fail("%s: exit status %d, archive written %s:\n%s" % (args, status, os.path.exists(path), out))
            continue
        if status != 0:
            t.fail("%s: exit status %d:\n%s" % (args, status, out))
        got = names(path)
        if got != expected:
            t.fail("%s: members %s, expected %s" % (args, got, expected))
    print("ok: patterns, -s, -N, list files and variable lists select what they should")


def overwrite_question(work):
    archive = os.path.join(work, "old.rz")
    cases = [
        ([], "n\n", True, False),   # asked, refused: left as it was
        (["-n"], "", False, False),  # no for all: not even asked
        ([], "y\n", True, True),
        ([], "", True, True),        # no answer: the default, yes
        (["-y"], "", False, True),
    ]
    for options, answer, asked, replaced in cases:
        with open(archive, "wb") as f:
            f.write(b"old contents")
        status, out = t.qxeng(["a"] + options + ["old.rz", "src/a.txt"], cwd=work, stdin_text=answer)
        question = "old.rz exists, overwrite ? [(y)/n/Y/N]"
        if (question in out) != asked:
            t.fail("overwrite %s %r: question %s:\n%s" % (options, answer, "missing" if asked else "asked", out))
        with open(archive, "rb") as f:
            now = f.read()
        if (now != b"old contents") != replaced:
            t.fail("overwrite %s %r: archive %s" % (options, answer, "kept" if replaced else "replaced"))
        # Kept by a "no": nothing was added, which the status says.
        if status != (0 if replaced else 1):
            t.fail("overwrite %s %r: exit status %d:\n%s" % (options, answer, status, out))
        if replaced and names(archive) != ["src/a.txt"]:
            t.fail("overwrite %s %r: the new archive holds %s" % (options, answer, names(archive)))
    print("ok: an existing archive is replaced only after the question")


def archive_inside_its_own_tree(work):
    status, out = t.qxeng(["a", "self.rz", "."], cwd=work)
    if status != 0:
        t.fail("self: exit status %d:\n%s" % (status, out))
    if "self.rz is the archive itself, not added" not in out:
        t.fail("self: no note about the archive:\n" + out)
    if any(n.endswith("self.rz") for n in names(os.path.join(work, "self.rz"))):
        t.fail("self: the archive holds itself")
    print("ok: the archive being written is not added to itself")


def names_outside_and_special_files(work):
    """Paths given through .. or from the root are stored as extraction would
    write them, and a pipe in the tree is passed by instead of blocking."""
    inner = os.path.join(work, "inner")
    os.mkdir(inner)
    os.mkfifo(os.path.join(work, "src", "pipe"))
    try:
        absolute = os.path.join(work, "src", "c.doc")
        status, out = t.qxeng(["a", "rel.rz", "../src", absolute], cwd=inner)
        if status != 0:
            t.fail("outside names: exit status %d:\n%s" % (status, out))
        if "../src/pipe is not a regular file, not added" not in out:
            t.fail("special file: no note:\n" + out)
        got = names(os.path.join(inner, "rel.rz"))
        expected = sorted(["src/a.txt", "src/b.txt", "src/c.doc", "src/sub/d.TXT", absolute.lstrip("/")])
        if got != expected:
            t.fail("outside names: members %s, expected %s" % (got, expected))
    finally:
        os.unlink(os.path.join(work, "src", "pipe"))
    print("ok: names are stored as extraction writes them; pipes are passed by")


def command_line_errors(work):
    cases = [
        (["a", "-V", "511", "v.rz", "src"], "at least 512 bytes"),
        (["a", "-V", "1440000", "-t", "v.tar", "src"], "Unix tar"),
        (["a", "only.rz"], "no path to add"),
        (["a", "-N", "someday", "n.rz", "src"], "-N wants a date"),
        (["a", "-0", "-9", "n.rz", "src"], "-0 and -9 exclude each other"),
        (["u", "-9", "-0", "n.rz", "src"], "-0 and -9 exclude each other"),
    ]
    for args, text in cases:
        status, out = t.qxeng(args, cwd=work)
        if status != 2 or text not in out:
            t.fail("%s: status %d, output:\n%s" % (args, status, out))
    print("ok: command line errors exit with status 2")


def strongest_level(work):
    """-9 for a and u: the same files come back, in no more room than the
    default level takes."""
    text = b"".join(b"line %d of a text that repeats with small changes %d\n" % (i, i % 7)
                    for i in range(4000))
    t.make_tree(os.path.join(work, "nine"), {"t.txt": text, "u.txt": text[::-1]}, OLD)
    sizes = {}
    for level in ([], ["-9"]):
        archive = "level%s.rz" % "".join(level)
        status, out = t.qxeng(["a"] + level + [archive, "nine/t.txt"], cwd=work)
        if status == 0:
            status, out = t.qxeng(["u"] + level + [archive, "nine/u.txt"], cwd=work)
        if status != 0:
            t.fail("a/u %s: exit status %d:\n%s" % (level, status, out))
        dest = os.path.join(work, "out" + "".join(level))
        status, out = t.qxeng(["x", archive, dest], cwd=work)
        if status != 0:
            t.fail("x of %s: exit status %d:\n%s" % (archive, status, out))
        for name, data in (("t.txt", text), ("u.txt", text[::-1])):
            with open(os.path.join(dest, "nine", name), "rb") as f:
                if f.read() != data:
                    t.fail("-9 %s: %s does not come back" % (level, name))
        sizes[archive] = os.path.getsize(os.path.join(work, archive))
    if sizes["level-9.rz"] > sizes["level.rz"]:
        t.fail("-9 takes more room than the default: %s" % sizes)
    print("ok: -9 adds and updates what comes back, in no more room")


def main():
    work = t.workdir()
    try:
        setup(work)
        selections(work)
        overwrite_question(work)
        archive_inside_its_own_tree(work)
        names_outside_and_special_files(work)
        command_line_errors(work)
        strongest_level(work)
    finally:
        t.cleanup(work)


if __name__ == "__main__":
    main()
