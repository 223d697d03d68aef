#!/usr/bin/env python3
"""qxeng run, mv and cp on real trees, as a user runs them."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from other_user import as_other_user  # noqa: E402

BIN = os.environ.get("QX_BIN", "build/bin")
QXENG = os.path.abspath(os.path.join(BIN, "qxeng"))
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def qx(cwd, *args):
    p = subprocess.run([QXENG, *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, env=dict(os.environ, TZ="UTC"))
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def write(path, text="x"):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


def make_tree(root):
    for name in ["t/a.txt", "t/b.txt", "t/sub/c.txt", "t/sub/deep/d.txt", "t/other/e.txt"]:
        write(os.path.join(root, name), name)
    os.makedirs(os.path.join(root, "t/empty"))


def files_under(root):
    out = set()
    for d, dirs, files in os.walk(root):
        for f in files:
            out.add(os.path.relpath(os.path.join(d, f), root))
    return out


def test_run_order_and_words(tmp):
    make_tree(tmp)
    rc, out, err = qx(tmp, "run", "echo $p", "t")
    check(rc == 0, "run echo: rc %d %s" % (rc, err))
    lines = out.splitlines()
    want_files = {"t/a.txt", "t/b.txt", "t/sub/c.txt", "t/sub/deep/d.txt", "t/other/e.txt"}
    want_dirs = {"t", "t/sub", "t/sub/deep", "t/other", "t/empty"}
    check(sorted(lines) == sorted(want_files | want_dirs), "every file and directory once: %r" % lines)
    # Each directory comes after everything below it, without a separator at the end.
    for i, line in enumerate(lines):
        below = [l for l in lines if l.startswith(line + "/")]
        check(all(lines.index(b) < i for b in below), "%s after its contents: %r" % (line, lines))
        check(not line.endswith("/"), "no trailing separator: " + line)

    # $d $n $r and "$$"; a template without a part gets the path as one more word.
    rc, out, _ = qx(tmp, "run", "echo $d|$n|$r|$$", "t/sub/c.txt")
    check(out == "t/sub|c.txt|t/sub/c.txt|$\n", "parts: %r" % out)
    rc, out, _ = qx(tmp, "run", "echo x", "t/a.txt")
    check(out == "x t/a.txt\n", "appended path: %r" % out)


def test_no_shell(tmp):
    evil = "a;touch pwned1;b $(touch pwned2) `touch pwned3` \"q' > out"
    write(os.path.join(tmp, "d", evil), "data")
    rc, out, err = qx(tmp, "run", "cp $p $p.bak", "d")
    # The run for the directory d itself (after its contents) fails, as cp
    # without -r does; the status tells of it.
    check(rc == 1, "cp through run: %d %s" % (rc, err))
    check(read(os.path.join(tmp, "d", evil + ".bak")) == "data", "the copy has the exact name")
    rc, out, err = qx(tmp, "run", "touch", "d")
    for planted in ["pwned1", "pwned2", "pwned3", "out", "a", "d/pwned1", "d/out"]:
        check(not os.path.exists(os.path.join(tmp, planted)), "nothing planted: " + planted)


def test_builtins_through_run(tmp):
    make_tree(tmp)
    rc, _, err = qx(tmp, "run", "touch 0102030496", "t")
    check(rc == 0, "run touch: %s" % err)
    want = time.mktime((1996, 1, 2, 3, 4, 0, 0, 0, -1))
    for f in files_under(os.path.join(tmp, "t")):
        check(os.stat(os.path.join(tmp, "t", f)).st_mtime == want, "touched " + f)
    check(os.stat(os.path.join(tmp, "t/sub")).st_mtime != want, "touch leaves directories alone")

    rc, _, err = qx(tmp, "run", "chtime -d 05-06-07", "t/a.txt")
    st = time.localtime(os.stat(os.path.join(tmp, "t/a.txt")).st_mtime)
    check((st.tm_year, st.tm_mon, st.tm_mday, st.tm_hour, st.tm_min) == (2007, 5, 6, 3, 4),
          "chtime keeps the time of day: %r" % (st,))

    rc, _, err = qx(tmp, "run", "rm", "t")
    check(rc == 0 and not os.path.exists(os.path.join(tmp, "t")), "run rm removes the tree: %s" % err)


def test_run_failures(tmp):
    write(os.path.join(tmp, "f1"))
    write(os.path.join(tmp, "f2"))
    rc, out, err = qx(tmp, "run", "qx-no-such-program $p", "f1", "f2")
    check(rc != 0, "a program that cannot start fails the run")
    check(err.count("qx-no-such-program") == 1, "reported once: %r" % err)
    # A program's own failure does not end the run, but the status tells.
    rc, out, err = qx(tmp, "run", "false", "f1", "f2")
    check(rc == 1 and "qxeng: 2 commands ended with a failure status." in err,
          "a program's own failure: %d %r" % (rc, err))
    rc, out, err = qx(tmp, "run", "echo", "missing", "f1")
    check(rc != 0 and "missing" in err and out == "f1\n", "missing path: %d %r %r" % (rc, out, err))


def test_move_and_copy(tmp):
    make_tree(tmp)
    before = files_under(os.path.join(tmp, "t"))
    os.utime(os.path.join(tmp, "t/a.txt"), (1e9, 1e9))

    rc, out, err = qx(tmp, "cp", "t", "copy")
    check(rc == 0, "cp: %s" % err)
    check(files_under(os.path.join(tmp, "copy/t")) == before, "cp copies the tree")
    check(files_under(os.path.join(tmp, "t")) == before, "cp leaves the sources")
    check(os.stat(os.path.join(tmp, "copy/t/a.txt")).st_mtime == 1e9, "cp keeps the time")

    # A single directory to a new name beside it: one rename.
    rc, out, err = qx(tmp, "mv", "-v", "t", "renamed")
    check(rc == 0 and out.splitlines() == [" m t -> renamed"], "one-step rename: %r %r" % (out, err))
    check(files_under(os.path.join(tmp, "renamed")) == before and not os.path.exists(os.path.join(tmp, "t")),
          "renamed whole")

    # Files into an existing directory: the sources and their directories go.
    os.makedirs(os.path.join(tmp, "into"))
    rc, out, err = qx(tmp, "mv", "renamed", "into")
    check(rc == 0, "mv into: %s" % err)
    check(files_under(os.path.join(tmp, "into/renamed")) == before, "moved under into/renamed")
    check(not os.path.exists(os.path.join(tmp, "renamed")), "source directories removed")

    # A tree moved into its own subdirectory is not walked into it.
    write(os.path.join(tmp, "s/f"))
    write(os.path.join(tmp, "s/inner/old"))
    rc, out, err = qx(tmp, "mv", "s", "s/inner")
    check(files_under(os.path.join(tmp, "s")) == {"inner/old", "inner/s/f"},
          "move into own subdirectory: %r %s" % (files_under(os.path.join(tmp, "s")), err))


def test_move_never_replaces(tmp):
    write(os.path.join(tmp, "src/f"), "new")
    write(os.path.join(tmp, "dst/src/f"), "old")
    rc, out, err = qx(tmp, "mv", "src", "dst")
    check(read(os.path.join(tmp, "dst/src/f")) == "old", "existing target kept")
    check(read(os.path.join(tmp, "src/f")) == "new", "source kept")
    check("Unable to open: src/f" in err, "reported: %r" % err)
    rc, out, err = qx(tmp, "mv", "-n", "src", "dst")
    check(rc != 0, "refusing to skip fails the move")


def test_move_across_file_systems(tmp):
    other = "/dev/shm"
    if not os.path.isdir(other) or os.stat(other).st_dev == os.stat(tmp).st_dev:
        print("skip: no second file system")
        return
    dest = tempfile.mkdtemp(dir=other)
    try:
        write(os.path.join(tmp, "m/f"), "data")
        rc, out, err = qx(tmp, "mv", "-v", "m", dest)
        check(rc == 0, "mv across: %s" % err)
        check("Source and destination drives different. Copying files instead ..." in err, "drive message")
        check(read(os.path.join(dest, "m/f")) == "data", "copied")
        check(os.path.exists(os.path.join(tmp, "m/f")), "source left in place")
    finally:
        shutil.rmtree(dest)


def test_builtin_failures_fail_the_run(tmp):
    prefix = as_other_user()
    if prefix is None:
        print("skip: built-in failures: no way to drop root's rights (setpriv)")
        return
    # t/ro keeps its file (its directory cannot be written); t/w goes whole.
    write(os.path.join(tmp, "t/ro/f.txt"))
    write(os.path.join(tmp, "t/w/a.txt"))
    os.chmod(tmp, 0o755)
    for d in ("t", "t/w"):
        os.chmod(os.path.join(tmp, d), 0o777)
    os.chmod(os.path.join(tmp, "t/ro"), 0o555)
    # Another user's file, whose times this user cannot set (only as root).
    write(os.path.join(tmp, "theirs.txt"))
    os.utime(os.path.join(tmp, "theirs.txt"), (1e9, 1e9))
    cases = [
        ("rm", ["t"], "rm: cannot remove t/ro/f.txt: Permission denied\n"),
        ("chtime -d 01-02-03", ["theirs.txt"], "chtime: cannot change times on theirs.txt: "),
    ]
    try:
        for template, paths, report in cases:
            if template.startswith("chtime") and not prefix:
                print("skip: chtime on another user's file: not run as root")
                continue
            p = subprocess.run(prefix + [QXENG, "run", template, *paths], cwd=tmp, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=dict(os.environ, TZ="UTC"))
            rc, err = p.returncode, p.stderr.decode()
            check(rc == 1, "%s: the run fails: %d %r" % (template, rc, err))
            check(err.count(report) == 1 and err.count(template.split()[0] + ":") == 1,
                  "%s: the one failure is named with its reason: %r" % (template, err))
            check("qxeng: 1 command ended with a failure status." in err, "%s: counted: %r" % (template, err))
        check(files_under(os.path.join(tmp, "t")) == {"ro/f.txt"} and not os.path.exists(os.path.join(tmp, "t/w")),
              "rm removes what it can: %r" % files_under(os.path.join(tmp, "t")))
        check(os.stat(os.path.join(tmp, "theirs.txt")).st_mtime == 1e9, "chtime left the time as it was")
    finally:
        os.chmod(os.path.join(tmp, "t/ro"), 0o755)


def test_touch_takes_a_lone_digit_operand_as_the_file(tmp):
    for name in ("12311200", "plain.txt"):
        write(os.path.join(tmp, "files", name))
        os.utime(os.path.join(tmp, "files", name), (1e9, 1e9))
    rc, out, err = qx(os.path.join(tmp, "files"), "run", "touch $n", "*")
    check(rc == 0, "touch $n: %d %r" % (rc, err))
    for name in ("12311200", "plain.txt"):
        check(os.stat(os.path.join(tmp, "files", name)).st_mtime != 1e9, "touched " + name)


def test_run_backslash_names(tmp):
    r"""On POSIX a found file's own name may hold a "\", which the engine reads
    as a separator: $r of upload/..\keep.txt would be the keep.txt beside
    upload, $n of sub\keep.txt a keep.txt in the current directory. No
    command is run for such a file, nor for a directory of such a name or
    anything in it; the run goes on with the others and fails."""
    if os.sep != "/":
        return
    refused = ["..\\keep.txt", "sub\\keep.txt", "d\\e"]
    # (template, path argument, directory it runs in, what the command gets)
    cases = [
        ("echo $r", "upload", ".", ["upload", "upload/keep.txt", "upload/other.txt"]),
        ("echo $d|$n", "upload", ".", ["upload|keep.txt", "upload|other.txt", "|upload"]),
        ("rm $r", "upload", ".", None),
        ("rm $n", "?*keep.txt", "upload", None),
        ("rm $n", "*", "upload", None),
    ]
    for template, path, cwd, want in cases:
        what = "run %r %r in %s" % (template, path, cwd)
        shutil.rmtree(os.path.join(tmp, "upload"), ignore_errors=True)
        write(os.path.join(tmp, "keep.txt"), "precious")
        write(os.path.join(tmp, "upload", "keep.txt"), "precious too")
        write(os.path.join(tmp, "upload", "other.txt"), "other")
        write(os.path.join(tmp, "upload", "d\\e", "keep.txt"), "inner")
        for name in refused[:-1]:
            write(os.path.join(tmp, "upload", name), "junk")
        rc, out, err = qx(os.path.join(tmp, cwd), "run", template, path)
        check(rc == 1, "%s: exit status %d: %r" % (what, rc, err))
        prefix = "" if cwd == "upload" else "upload/"
        for name in refused:
            if path == "?*keep.txt" and name == "d\\e":
                continue
            check(any(line.startswith("qxeng: %s%s: " % (prefix, name)) and "no command run" in line
                      for line in err.splitlines()), "%s: %r not refused by name: %r" % (what, name, err))
        if want is not None:
            check(sorted(out.splitlines()) == sorted(want), "%s: the command got %r" % (what, out.splitlines()))
        beside = os.path.join(tmp, "keep.txt")
        check(os.path.exists(beside) and read(beside) == "precious", "%s: the file beside the tree is kept" % what)
        if path == "?*keep.txt":
            own = os.path.join(tmp, "upload", "keep.txt")
            check(os.path.exists(own) and read(own) == "precious too",
                  "%s: upload/keep.txt, never selected, is kept" % what)
        for name in refused[:-1] + ["d\\e/keep.txt"]:
            check(os.path.exists(os.path.join(tmp, "upload", name)), "%s: %r is still there" % (what, name))


def test_move_and_copy_backslash_names(tmp):
    r"""mv and cp pass over a found name that holds a "\" (on POSIX) as run
    does: src/x\..\real.txt would land on the real.txt moved before it."""
    if os.sep != "/":
        return
    for verb in ("cp", "mv"):
        shutil.rmtree(os.path.join(tmp, "src"), ignore_errors=True)
        shutil.rmtree(os.path.join(tmp, "dst"), ignore_errors=True)
        write(os.path.join(tmp, "src", "real.txt"), "real")
        write(os.path.join(tmp, "src", "x\\..\\real.txt"), "fake")
        write(os.path.join(tmp, "src", "d\\e", "f.txt"), "inner")
        os.makedirs(os.path.join(tmp, "dst"))
        rc, out, err = qx(tmp, verb, "src", "dst")
        check(rc == 1, "%s: exit status %d: %r" % (verb, rc, err))
        for name in ("x\\..\\real.txt", "d\\e"):
            check("qxeng: src/%s: " % name in err, "%s: %r not refused by name: %r" % (verb, name, err))
        check(files_under(os.path.join(tmp, "dst")) == {"src/real.txt"}, "%s: %r" % (verb, files_under(tmp)))
        check(read(os.path.join(tmp, "dst", "src", "real.txt")) == "real", "%s: real.txt was replaced" % verb)
        check(read(os.path.join(tmp, "src", "x\\..\\real.txt")) == "fake", "%s: the refused file is kept" % verb)
        check(os.path.exists(os.path.join(tmp, "src", "d\\e", "f.txt")), "%s: the refused tree is kept" % verb)


def test_move_names_a_source_directory_it_cannot_remove(tmp):
    prefix = as_other_user()
    if prefix is None:
        print("skip: source directory removal: no way to drop root's rights (setpriv)")
        return
    write(os.path.join(tmp, "ro/sub/f"), "data")
    os.makedirs(os.path.join(tmp, "dst"))
    for d, mode in ((".", 0o755), ("ro/sub", 0o777), ("dst", 0o777), ("ro", 0o555)):
        os.chmod(os.path.join(tmp, d), mode)
    try:
        p = subprocess.run(prefix + [QXENG, "mv", "ro/sub", "dst"], cwd=tmp, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        err = p.stderr.decode()
        check(p.returncode == 1, "mv: a source directory left behind fails the move: %d %r" % (p.returncode, err))
        check("qxeng: ro/sub cannot be removed: Permission denied." in err, "mv: named: %r" % err)
        check(read(os.path.join(tmp, "dst", "sub", "f")) == "data", "mv: the file was moved")
    finally:
        os.chmod(os.path.join(tmp, "ro"), 0o755)


def test_links_are_handled_as_themselves(tmp):
    """A link, named or found, is moved or removed as itself, never what it
    leads to; what cannot be copied (a link, a pipe) is named, and the run
    fails rather than waiting or leaving it out unsaid."""
    def fresh():
        shutil.rmtree(os.path.join(tmp, "w"), ignore_errors=True)
        w = os.path.join(tmp, "w")
        write(os.path.join(w, "elsewhere/real/f"), "precious")
        write(os.path.join(w, "d/f"), "file")
        os.symlink("../elsewhere/real", os.path.join(w, "d/dirlink"))
        os.symlink("nowhere", os.path.join(w, "d/dangling"))
        os.symlink("elsewhere/real", os.path.join(w, "link"))
        os.makedirs(os.path.join(w, "o"))
        return w

    w = fresh()
    status, _, err = qx(w, "mv", "link", "o")
    check(status == 0 and os.path.islink(os.path.join(w, "o/link")), "mv link: the link moved (%d %r)" % (status, err))
    check(read(os.path.join(w, "elsewhere/real/f")) == "precious", "mv link: what it leads to stays")
    status, _, err = qx(w, "mv", "d", "o")
    check(status == 0 and os.path.islink(os.path.join(w, "o/d/dirlink")) and os.path.islink(os.path.join(w, "o/d/dangling"))
          and not os.path.exists(os.path.join(w, "d")), "mv d: the links inside moved too (%d %r)" % (status, err))

    w = fresh()
    status, _, err = qx(w, "run", "rm", "link", "d")
    check(status == 0 and not os.path.lexists(os.path.join(w, "link")) and not os.path.lexists(os.path.join(w, "d")),
          "run rm: the links removed (%d %r)" % (status, err))
    check(read(os.path.join(w, "elsewhere/real/f")) == "precious", "run rm: what a link leads to stays")

    w = fresh()
    os.mkfifo(os.path.join(w, "d/pipe"))
    p = subprocess.run([QXENG, "cp", "d", "o"], cwd=w, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, timeout=30)
    err = p.stderr.decode()
    check(p.returncode == 1, "cp: what is not copied fails the copy: %d" % p.returncode)
    for name, kind in (("dirlink", "a symbolic link"), ("dangling", "a symbolic link"), ("pipe", "not a regular file")):
        check(("qxeng: d/%s is %s; not copied." % (name, kind)) in err, "cp: %s named: %r" % (name, err))
    check(read(os.path.join(w, "o/d/f")) == "file", "cp: the file copied")


def test_a_directory_into_the_one_that_holds_it(tmp):
    """cp or mv of a directory into the directory that already holds it is
    a copy or move onto itself: refused by name, nothing poured out of it."""
    for verb in ("cp", "mv"):
        w = os.path.join(tmp, verb)
        write(os.path.join(w, "README"), "my own README")
        write(os.path.join(w, "proj/README"), "proj README")
        status, _, err = qx(w, verb, "proj", ".")
        check(status == 1 and "proj/README is the file being" in err, "%s proj .: refused (%d %r)" % (verb, status, err))
        check(read(os.path.join(w, "README")) == "my own README", "%s proj .: the file beside it kept" % verb)
        check(read(os.path.join(w, "proj/README")) == "proj README", "%s proj .: its own file kept" % verb)


def test_directories_go_along_whole(tmp):
    """A tree moved or copied file by file (here: into a new name beside a
    dot directory, which no single rename moves) keeps its empty
    directories, and its directories their permission bits and times: a
    private one never ends up open to all."""
    for verb in ("cp", "mv"):
        w = os.path.join(tmp, verb)
        os.makedirs(os.path.join(w, ".cfg/empty"))
        write(os.path.join(w, ".cfg/keys/id"), "1")
        keys = os.path.join(w, ".cfg/keys")
        os.chmod(keys, 0o700)
        os.utime(keys, (978307200, 978307200))
        status, _, err = qx(w, verb, ".cfg", "backup")
        check(status == 0, "%s of a tree: %d %r" % (verb, status, err))
        moved = os.path.join(w, "backup/.cfg")
        check(os.path.isdir(os.path.join(moved, "empty")), "%s: the empty directory goes along" % verb)
        st = os.stat(os.path.join(moved, "keys"))
        check(st.st_mode & 0o777 == 0o700, "%s: the private directory stays private (%o)" % (verb, st.st_mode & 0o777))
        check(int(st.st_mtime) == 978307200, "%s: the directory keeps its time" % verb)
        check(read(os.path.join(moved, "keys/id")) == "1", "%s: the file goes along" % verb)


for test in [test_run_order_and_words, test_no_shell, test_builtins_through_run, test_run_failures,
             test_move_and_copy, test_move_never_replaces, test_move_across_file_systems,
             test_builtin_failures_fail_the_run, test_touch_takes_a_lone_digit_operand_as_the_file,
             test_run_backslash_names, test_move_and_copy_backslash_names,
             test_move_names_a_source_directory_it_cannot_remove, test_links_are_handled_as_themselves,
             test_a_directory_into_the_one_that_holds_it, test_directories_go_along_whole]:
    with tempfile.TemporaryDirectory() as tmp:
        test(tmp)

sys.exit(1 if failures else 0)
