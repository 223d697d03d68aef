"""Updates that would lose or change a member's data are refused and leave
the archive byte for byte as it was: replacing the member a hard link takes
its data from, a name stored again after a hard link to its earlier copy, a
directory on disk where the archive holds a file or a link, and (where "\\"
is no separator) a tar member whose name holds a "\\". What is safe still
goes: a hard link to its own name stored again is passed over, and a hard
link replaced together with its target, or alone, is taken."""

import os
import shutil
import subprocess

import updlib as t

BACKSLASH_IS_SEPARATOR = os.sep == "\\"


def run_in(work, cwd, args):
    p = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=work.env,
                       timeout=120)
    return p.returncode, p.stdout.decode(errors="replace")


def ok_in(work, what, cwd, args):
    status, out = run_in(work, cwd, args)
    if status != 0:
        t.fail("%s: %s: status %d:\n%s" % (what, " ".join(args), status, out))
    return out


def tool_missing(tool):
    return tool in ("tar", "bsdtar") and shutil.which(tool) is None


def archive_of(work, what, tool, cwd, archive, names):
    """Writes archive (a path relative to cwd) of names with tool: qxeng
    (RIRAZO), qxeng-tar, tar (GNU tar) or bsdtar."""
    if tool == "qxeng":
        args = [t.QXENG, "a", "-q", archive]
    elif tool == "qxeng-tar":
        args = [t.QXENG, "a", "-q", "-t", archive]
    else:
        args = [tool, "cf", archive]
    ok_in(work, what, cwd, args + list(names))


def scratch(work, what):
    d = work.path(what.replace(" ", "_").replace("/", "_"))
    os.makedirs(d)
    return d


# Fixtures: each writes an archive into d and returns (archive, where the
# command runs).

def linked_pair(tool):
    """a, and b a hard link to it; on disk another a."""
    def build(work, what, d):
        t.make_tree(d, {"s/a": b"original\n"})
        os.link(os.path.join(d, "s/a"), os.path.join(d, "s/b"))
        archive = "ar.rz" if tool == "qxeng" else "ar.tar"
        archive_of(work, what, tool, os.path.join(d, "s"), "../" + archive, ["a", "b"])
        t.make_tree(d, {"w/a": b"replacement\n", "w/b": b"new link file\n"})
        return archive, os.path.join(d, "w")
    return build


def appended_target(tool):
    """a, b a hard link to it, then a newer a appended."""
    def build(work, what, d):
        t.make_tree(d, {"s/a": b"first\n"})
        os.link(os.path.join(d, "s/a"), os.path.join(d, "s/b"))
        ok_in(work, what, os.path.join(d, "s"), [tool, "cf", "../ar.tar", "a", "b"])
        os.remove(os.path.join(d, "s/b"))
        os.remove(os.path.join(d, "s/a"))
        t.make_tree(d, {"s/a": b"second\n", "s/o": b"other\n"})
        ok_in(work, what, os.path.join(d, "s"), [tool, "rf", "../ar.tar", "a"])
        return "ar.tar", os.path.join(d, "s")
    return build


def file_and_link(tool):
    """A file y and a symbolic link l; on disk directories of those names."""
    def build(work, what, d):
        t.make_tree(d, {"s/y": b"file\n", "s/f": b"f\n"})
        os.symlink("f", os.path.join(d, "s/l"))
        archive = "ar.rz" if tool == "qxeng" else "ar.tar"
        archive_of(work, what, tool, os.path.join(d, "s"), "../" + archive, ["y", "f", "l"])
        t.make_tree(d, {"w/y/h/g": b"in y\n", "w/l/q": b"in l\n"})
        return archive, os.path.join(d, "w")
    return build


def backslash_names(tool, names):
    """A tar of names (a "\\" in one of them); a stands for a directory."""
    def build(work, what, d):
        files = {"s/" + n: n.encode() + b"\n" for n in names if n != "a"}
        if "a" in names:
            files["s/a/b"] = b"slash\n"
        t.make_tree(d, files)
        extra = ["--no-unquote"] if tool == "tar" else []
        ok_in(work, what, os.path.join(d, "s"), [tool, "cf", "../ar.tar"] + extra + names)
        return "ar.tar", os.path.join(d, "s")
    return build


# (what, tool, fixture, command after the archive's path, words the refusal
# must hold)
REFUSED = [
    ("replace link target rirazo", "qxeng", linked_pair("qxeng"), ["u", "{ar}", "a"],
     ["a holds the data of the hard link b", "replace both, or neither"]),
    ("replace link target qxeng tar", "qxeng-tar", linked_pair("qxeng-tar"), ["u", "{ar}", "a"],
     ["a holds the data of the hard link b", "replace both, or neither"]),
    ("replace link target gnu tar", "tar", linked_pair("tar"), ["u", "{ar}", "a"],
     ["a holds the data of the hard link b", "replace both, or neither"]),
    ("replace link target bsdtar", "bsdtar", linked_pair("bsdtar"), ["u", "{ar}", "a"],
     ["a holds the data of the hard link b", "replace both, or neither"]),
    ("appended after link gnu tar", "tar", appended_target("tar"), ["u", "{ar}", "o"],
     ["a is stored again after the hard link b"]),
    ("appended after link bsdtar", "bsdtar", appended_target("bsdtar"), ["u", "{ar}", "o"],
     ["a is stored again after the hard link b"]),
]
for _tool in ["qxeng", "qxeng-tar", "tar"]:
    REFUSED += [
        ("dir over file %s" % _tool, _tool, file_and_link(_tool), ["u", "{ar}", "y"],
         ["y is not a directory in the archive"]),
        ("dir over link %s" % _tool, _tool, file_and_link(_tool), ["u", "{ar}", "l"],
         ["l is not a directory in the archive"]),
        ("path below file %s" % _tool, _tool, file_and_link(_tool), ["u", "{ar}", "y/h/g"],
         ["y/h/g cannot be stored: y is not a directory in the archive"]),
        ("selected below link %s" % _tool, _tool, file_and_link(_tool), ["u", "-s*", "{ar}", "l"],
         ["l/q cannot be stored: l is not a directory in the archive"]),
    ]
if not BACKSLASH_IS_SEPARATOR:
    REFUSED += [
        ("backslash beside slash gnu tar", "tar", backslash_names("tar", ["a\\b", "a", "other"]),
         ["d", "{ar}", "other"], ["a\\b holds a \"\\\" in its name", "ar.tar is left unchanged"]),
        ("backslash alone gnu tar", "tar", backslash_names("tar", ["x\\y", "other"]),
         ["d", "{ar}", "other"], ["x\\y holds a \"\\\" in its name"]),
        ("backslash alone bsdtar", "bsdtar", backslash_names("bsdtar", ["x\\y", "other"]),
         ["u", "{ar}", "other"], ["x\\y holds a \"\\\" in its name"]),
    ]


def refusals(work):
    for what, tool, build, command, words in REFUSED:
        if tool_missing(tool):
            print("skipped (no %s): %s" % (tool, what))
            continue
        d = scratch(work, what)
        archive, cwd = build(work, what, d)
        path = os.path.join(d, archive)
        before = t.read(path)
        args = [os.path.relpath(path, cwd) if a == "{ar}" else a for a in command]
        status, out = run_in(work, cwd, [t.QXENG] + args)
        t.expect_unchanged(work, what, path, before, status, out)
        for w in words:
            if w not in out:
                t.fail("%s: %r not reported:\n%s" % (what, w, out))


def extracted(work, what, d, archive):
    """The files of archive, as GNU tar (a tar) or qxeng (RIRAZO) extracts
    them."""
    dest = os.path.join(d, "out")
    os.makedirs(dest)
    if archive.endswith(".tar"):
        ok_in(work, what, d, ["tar", "xf", archive, "-C", dest])
    else:
        ok_in(work, what, d, [t.QXENG, "x", "-y", archive, dest])
    return t.tree_files(dest)


# (what, tool, fixture, command, the files extracted afterwards)
TAKEN = [
    ("replace link and target rirazo", "qxeng", linked_pair("qxeng"), ["u", "../ar.rz", "a", "b"],
     {"a": b"replacement\n", "b": b"new link file\n"}),
    ("replace link and target gnu tar", "tar", linked_pair("tar"), ["u", "../ar.tar", "a", "b"],
     {"a": b"replacement\n", "b": b"new link file\n"}),
    ("replace the link alone rirazo", "qxeng", linked_pair("qxeng"), ["u", "../ar.rz", "b"],
     {"a": b"original\n", "b": b"new link file\n"}),
    ("replace the link alone gnu tar", "tar", linked_pair("tar"), ["u", "../ar.tar", "b"],
     {"a": b"original\n", "b": b"new link file\n"}),
]


def self_link(work, what, d):
    """GNU tar given a file twice stores the second as a hard link to its own
    name."""
    t.make_tree(d, {"src/main.c": b"int main(void) { return 0; }\n", "src/util.c": b"util\n"})
    ok_in(work, what, d, ["tar", "cf", "ar.tar", "src", "src/main.c"])
    return "ar.tar", d


TAKEN += [
    ("self link passed over", "tar", self_link, ["d", "ar.tar", "src/util.c"],
     {"src/main.c": b"int main(void) { return 0; }\n"}),
]


def taken(work):
    for what, tool, build, command, want in TAKEN:
        if tool_missing(tool) or tool_missing("tar"):
            print("skipped (no %s): %s" % (tool, what))
            continue
        d = scratch(work, what)
        archive, cwd = build(work, what, d)
        ok_in(work, what, cwd, [t.QXENG] + command)
        got = extracted(work, what, d, archive)
        if got != want:
            t.fail("%s: extracted %r, wanted %r" % (what, got, want))


def main():
    work = t.Work()
    try:
        refusals(work)
        taken(work)
    finally:
        work.close()
    print("ok")


main()
