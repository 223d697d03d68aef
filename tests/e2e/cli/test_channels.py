"""The command line as a user of tar and lhasa meets it: what goes to the
standard output (data, listings), what to the standard error (every
diagnostic and question), and the exit status, one row per case. Every row
runs against the native program and, where Wine and the Windows build are
there, against qxeng.exe under Wine."""
import concurrent.futures
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
import qxeng_programs  # noqa: E402

EMPTY = ""
ANY = None

# name, arguments, standard input (bytes, or a file of the work directory),
# status, stdout pattern, stderr pattern. A pattern is a regular expression
# searched for; EMPTY wants nothing at all, ANY takes whatever comes. Paths
# are relative: they read the same for both programs.
CASES = [
    ("version", ["--version"], b"", 0, r"^qxeng \d+\.\d+", EMPTY),
    # That verb's usage only: no other verb's synopsis follows.
    ("help of one verb", ["x", "--help"], b"", 0, r"\Ausage: qxeng x (?![\s\S]*qxeng (?!x )[a-z]+ )", EMPTY),
    ("unknown verb", ["frobnicate"], b"", 2, EMPTY,
     r"^qxeng: unknown verb 'frobnicate' \(see 'qxeng --help'\)\n$"),
    ("unknown option before the verb", ["--frobnicate"], b"", 2, EMPTY,
     r"^qxeng: unknown option '--frobnicate' \(see 'qxeng --help'\)\n$"),
    ("help of an unknown verb", ["help", "frobnicate"], b"", 2, EMPTY, r"^qxeng: unknown verb 'frobnicate'"),
    ("help of one verb, the other way", ["help", "l"], b"", 0, r"\Ausage: qxeng l ", EMPTY),
    ("unknown option", ["l", "-Z", "t.rz"], b"", 2, EMPTY,
     r"^qxeng: l: unknown option '-Z' \(see 'qxeng l --help'\)\n$"),
    ("long option reported whole", ["l", "--verbose", "t.rz"], b"", 2, EMPTY,
     r"^qxeng: l: unknown option '--verbose' \(see 'qxeng l --help'\)\n$"),
    ("a value that looks like a long option", ["l", "-s", "--odd", "t.rz"], b"", 1, EMPTY,
     r"^qxeng: --odd: no member matches this pattern\.\n$"),
    ("sfx: unknown option", ["sfx", "-Z", "p", "a", "o"], b"", 2, EMPTY,
     r"^qxeng: sfx: unknown option '-Z' \(see 'qxeng sfx --help'\)\n$"),
    ("sfx: operands missing", ["sfx", "p"], b"", 2, EMPTY, r"^qxeng: sfx: .*\(see 'qxeng sfx --help'\)\n$"),
    ("option without its value", ["x", "t.rz", "-s"], b"", 2, EMPTY, r"^qxeng: x: option -s wants a value"),
    ("no archive", ["x"], b"", 2, EMPTY, r"^qxeng: x: no archive given"),
    ("-y with -n", ["x", "-y", "-n", "t.rz"], b"", 2, EMPTY, r"exclude each other"),
    ("empty archive name", ["a", "", "a.txt"], b"", 2, EMPTY, r"^qxeng: a: an empty archive name names no file"),
    ("empty destination", ["x", "t.rz", ""], b"", 2, EMPTY, r"^qxeng: x: an empty destination names no directory"),
    ("listing", ["l", "t.rz"], b"", 0, r"\d \S*a\.txt\n", EMPTY),
    ("long listing", ["l", "-v", "t.rz"], b"", 0, r"^kind .*ratio.*check.*name\nfile .*a\.txt\n", EMPTY),
    ("listing from the standard input", ["l", "--", "-"], "t.rz", 0, r"a\.txt", EMPTY),
    ("tree", ["t", "t.rz"], b"", 0, r"t\.rz", EMPTY),
    ("names escaped", ["l", "esc.rz"], b"", 0, r"e\\033\[31mx\.txt", EMPTY),
    ("missing archive", ["l", "missing.rz"], b"", 1, EMPTY,
     r"^qxeng: missing\.rz Unable to open file: No such file or directory\.\n$"),
    ("directory as archive", ["l", "sub"], b"", 1, EMPTY, r"^qxeng: sub Unable to open file: \w.*\.\n$"),
    ("-q keeps errors", ["x", "-q", "missing.rz"], b"", 1, EMPTY, r"Unable to open file"),
    ("x is quiet", ["x", "t.rz", "out1"], b"", 0, EMPTY, EMPTY),
    ("x -v member lines", ["x", "-v", "t.rz", "out2"], b"", 0, r" x \S*a\.txt\tWriting 3 bytes\n", EMPTY),
    ("pattern that selects nothing", ["x", "-s", "nothere", "t.rz", "out3"], b"", 1, EMPTY,
     r"qxeng: nothere: no member matches this pattern\."),
    ("pattern with a separator", ["x", "-v", "-s", "sub/b.txt", "t.rz", "out4"], b"", 0, r"b\.txt", EMPTY),
    ("question on stderr", ["x", "t.rz", "old"], b"n\n", 0, EMPTY, r"^Target old.a\.txt .* \? \[\(y\)/n/Y/N\]"),
    ("file to add not found", ["a", "new.rz", "a.txt", "nothere.txt"], b"", 1, EMPTY, r"nothere\.txt"),
    ("declined question ends the run", ["a", "t2.rz", "a.txt"], b"n\n", 1, EMPTY, r"^t2\.rz exists, overwrite \? "),
    ("archive to stdout: member lines on stderr", ["a", "-v", "-", "a.txt"], b"", 0, r"^RIRAZO", r" a a\.txt"),
    ("strongest level", ["a", "-9", "nine.rz", "a.txt"], b"", 0, EMPTY, EMPTY),
    ("-0 with -9", ["a", "-0", "-9", "nine0.rz", "a.txt"], b"", 2, EMPTY, r"^qxeng: a: -0 and -9 exclude each other"),
    ("-9 with -t", ["a", "-9", "-t", "nine.tar", "a.txt"], b"", 2, EMPTY, r"^qxeng: a: -9 compresses: a Unix tar"),
    ("-j without a number", ["a", "-j", "many", "j.rz", "a.txt"], b"", 2, EMPTY, r"^qxeng: a: -j wants a number"),
    ("cp is quiet", ["cp", "a.txt", "cpq"], b"", 0, EMPTY, EMPTY),
    ("cp -v member lines", ["cp", "-v", "a.txt", "cpv"], b"", 0, r"cpv.a\.txt", EMPTY),
    ("failed command", ["run", "touch -c $p.none", "a.txt"], b"", 1, EMPTY,
     r"^qxeng: 1 command ended with a failure status\.\n$"),
    ("command that succeeds", ["run", "touch $p", "a.txt"], b"", 0, EMPTY, EMPTY),
    ("u -v: a line for what it adds, none for what it keeps", ["u", "-v", "tu.rz", "c.txt"], b"", 0,
     r"\A a c\.txt 2 bytes\n\Z", EMPTY),
    ("u is quiet", ["u", "tu2.rz", "c.txt"], b"", 0, EMPTY, EMPTY),
    ("d -v: a line for what it removes", ["d", "-v", "td.rz", "a.txt"], b"", 0, r"\A d a\.txt\n\Z", EMPTY),
    ("d of a name not there", ["d", "td2.rz", "nothere.txt"], b"", 1, EMPTY, r"nothere\.txt is not in the archive"),
    ("l -y reads on past a damaged header", ["l", "-y", "dmg.rz"], b"", 1,
     r"\A.* a\.txt\n(.* sub.\n)?.* sub.b\.txt\n\Z", r"Error recovery successful"),
    ("l -n stops at it", ["l", "-n", "dmg.rz"], b"", 1, r"\A.* a\.txt\n\Z", r"Bad signature"),
    ("t -y reads on too", ["t", "-y", "dmg.rz"], b"", 1, r"sub", r"Error recovery successful"),
    ("v of a sound archive", ["v", "t.rz"], b"", 0, r"\At\.rz: 3 members checked, 0 failed, .*: ok\n\Z", EMPTY),
    ("v -q says nothing of it", ["v", "-q", "t.rz"], b"", 0, EMPTY, EMPTY),
    ("v -v member lines", ["v", "-v", "t.rz"], b"", 0, r"^ v a\.txt\tok\n", EMPTY),
    ("v from the standard input", ["v", "--", "-"], "t.rz", 0, r"^-: 3 members checked", EMPTY),
    ("v -N", ["v", "-N", "2037-01-01", "t.rz"], b"", 0, r"0 members checked", EMPTY),
    ("v of a flipped byte", ["v", "-q", "flip.rz"], b"", 1, r"DAMAGED", r"^a\.txt: .*check value"),
    ("v -y reads on past a damaged header", ["v", "-y", "dmg.rz"], b"", 1, r"\A\S+ [23] members checked.*DAMAGED",
     r"Error recovery successful"),
    ("v of an archive not there", ["v", "gone.rz"], b"", 1, r"\Agone\.rz: 0 members checked.*: NOT READ\n\Z",
     r"gone\.rz Unable to open file"),
    ("-N for the tree", ["t", "-N", "2037-01-01", "t.rz"], b"", 0, r"t\.rz \[0\]", EMPTY),
    ("-N wants a date", ["l", "-N", "someday", "t.rz"], b"", 2, EMPTY, r"^qxeng: l: -N wants a date"),
    # Control characters in names: shown escaped in errors and questions
    # too (names made on POSIX only).
    ("name escaped in an error", ["l", "no\x1b[2J.rz"], b"", 1, EMPTY,
     r"^qxeng: no\\033\[2J\.rz Unable to open file: No such file or directory\.\n$"),
    ("name escaped in a question", ["x", "esc.rz", "escold"], b"n\n", 0, EMPTY,
     r"^escold.e\\033\[31mx\.txt equivalent, skip \? "),
]

# Rows whose names the Windows program cannot meet.
NATIVE_ONLY = {"name escaped in an error", "name escaped in a question"}


def fail(notes, text):
    notes.append(text)
    print("FAIL: " + text)


def matches(pattern, text):
    if pattern is ANY:
        return True
    if pattern == EMPTY:
        return text == ""
    return re.search(pattern, text, re.M) is not None


def prepare(work):
    with open(os.path.join(work, "a.txt"), "wb") as f:
        f.write(b"hi\n")
    os.makedirs(os.path.join(work, "sub"))
    with open(os.path.join(work, "sub", "b.txt"), "wb") as f:
        f.write(b"b\n")
    native = qxeng_programs.native()
    r = native.run(["a", "t.rz", "a.txt", "sub"], cwd=work)
    assert r.returncode == 0, r.stderr
    # A stored name with an escape sequence in it, made on POSIX.
    esc = os.path.join(work, "esc")
    os.makedirs(esc)
    with open(os.path.join(esc, "e\x1b[31mx.txt"), "wb") as f:
        f.write(b"e\n")
    r = native.run(["a", os.path.join("..", "esc.rz"), "."], cwd=esc)
    assert r.returncode == 0, r.stderr
    r = native.run(["x", "esc.rz", "escold"], cwd=work)
    assert r.returncode == 0, r.stderr
    for copy in ("t2.rz", "tu.rz", "tu2.rz", "td.rz", "td2.rz"):
        shutil.copy(os.path.join(work, "t.rz"), os.path.join(work, copy))
    with open(os.path.join(work, "c.txt"), "wb") as f:
        f.write(b"c\n")
    # One byte of a stored member's data flipped.
    with open(os.path.join(work, "t.rz"), "rb") as f:
        data = f.read()
    at = data.index(b"\nhi\n") + 1
    with open(os.path.join(work, "flip.rz"), "wb") as f:
        f.write(data[:at] + b"H" + data[at + 1:])
    # The signature of the second of three members made unreadable.
    r = native.run(["a", "-0", "dmg.rz", "a.txt", "c.txt", "sub"], cwd=work)
    assert r.returncode == 0, r.stderr
    with open(os.path.join(work, "dmg.rz"), "rb") as f:
        data = f.read()
    at = data.index(b"RIRAZO", 1)
    with open(os.path.join(work, "dmg.rz"), "wb") as f:
        f.write(data[:at] + b"X" + data[at + 1:])
    # The target of the question row exists already.
    os.makedirs(os.path.join(work, "old"))
    with open(os.path.join(work, "old", "a.txt"), "wb") as f:
        f.write(b"older\n")


def check(program, work, case):
    name, args, stdin, status, out_pattern, err_pattern = case
    if isinstance(stdin, str):
        with open(os.path.join(work, stdin), "rb") as f:
            stdin = f.read()
    r = program.run(args, cwd=work, input=stdin)
    out = r.stdout.decode("latin-1")
    err = r.stderr.decode("latin-1")
    where = "%s [%s]" % (name, program.name)
    problems = []
    if r.returncode != status:
        problems.append("%s: status %d, wanted %d\nstdout: %r\nstderr: %r"
                        % (where, r.returncode, status, out[:400], err[:400]))
    if not matches(out_pattern, out):
        problems.append("%s: stdout %r does not match %r" % (where, out[:400], out_pattern))
    if not matches(err_pattern, err):
        problems.append("%s: stderr %r does not match %r" % (where, err[:400], err_pattern))
    if "\x1b" in out + err:
        problems.append("%s: a raw escape character reached the output" % where)
    return problems


def archive_to_terminal(notes):
    """An archive is not written to a terminal: with the standard output on
    one, "a -" refuses before it writes anything."""
    program = qxeng_programs.native()
    work = tempfile.mkdtemp(prefix="qx_cli_tty_")
    try:
        with open(os.path.join(work, "a.txt"), "wb") as f:
            f.write(b"hi\n")
        leader, follower = pty.openpty()
        try:
            p = subprocess.run(program.argv + ["a", "-", "a.txt"], cwd=work, stdout=follower,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        finally:
            os.close(follower)
        os.set_blocking(leader, False)
        try:
            shown = os.read(leader, 4096)
        except (BlockingIOError, OSError):
            shown = b""
        os.close(leader)
        if p.returncode != 2:
            fail(notes, "archive to a terminal: status %d, wanted 2" % p.returncode)
        if b"not written to a terminal" not in p.stderr:
            fail(notes, "archive to a terminal: %r" % p.stderr)
        if b"RIRAZO" in shown:
            fail(notes, "archive to a terminal: the archive reached the terminal")
        # Nor is one read from a terminal: "x -" there refuses at once
        # instead of waiting for keys.
        for verb in (["x", "-", "out"], ["l", "-"], ["t", "-"]):
            leader, follower = pty.openpty()
            try:
                p = subprocess.run(program.argv + verb, cwd=work, stdin=follower, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=60)
            finally:
                os.close(follower)
                os.close(leader)
            if p.returncode != 2 or b"not read from a terminal" not in p.stderr:
                fail(notes, "%s from a terminal: status %d, %r" % (verb[0], p.returncode, p.stderr))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def read_all(fd):
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk


def progress_on_terminal_only(notes):
    """The progress display shows on a terminal and never reaches a file or
    a pipe. The display's first wait is set to nothing so that a small run
    shows it."""
    program = qxeng_programs.native()
    work = tempfile.mkdtemp(prefix="qx_cli_progress_")
    env = dict(os.environ, QXENG_PROGRESS_DELAY="0")
    try:
        with open(os.path.join(work, "big.bin"), "wb") as f:
            f.write(os.urandom(1 << 20))
        r = program.run(["a", "p.rz", "big.bin"], cwd=work)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(work, "small.txt"), "wb") as f:
            f.write(b"s\n")

        def reset():
            for name in ("out", "cpd", "p2.rz", "p3.rz"):
                path = os.path.join(work, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif os.path.exists(path):
                    os.remove(path)
            # u needs an archive to add to.
            r = program.run(["a", "p3.rz", "small.txt"], cwd=work)
            assert r.returncode == 0, r.stderr

        verbs = (["x", "-y", "p.rz", "out"], ["a", "p2.rz", "big.bin"], ["u", "p3.rz", "big.bin"],
                 ["cp", "big.bin", "cpd"], ["v", "p.rz"])
        for verb in verbs:
            reset()
            leader, follower = pty.openpty()
            try:
                p = subprocess.Popen(program.argv + verb, cwd=work, stdout=subprocess.PIPE,
                                     stderr=follower, stdin=subprocess.DEVNULL, env=env)
            finally:
                os.close(follower)
            shown = read_all(leader)
            out = p.communicate(timeout=60)[0]
            os.close(leader)
            if p.returncode != 0:
                fail(notes, "%s on a terminal: status %d" % (verb[0], p.returncode))
            if not re.search(rb"\r[\d.]+ \w*B of 1\.0 MiB +\d+%  [\d.]+ \w*B/s", shown):
                fail(notes, "%s on a terminal: no progress line in %r" % (verb[0], shown[:300]))
            # v's summary is its data; no progress goes with it.
            if b"\r" in out or b"B/s" in out:
                fail(notes, "%s on a terminal: the progress reached the standard output" % verb[0])
            # The same run with the standard error a pipe shows nothing.
            reset()
            r = subprocess.run(program.argv + verb, cwd=work, capture_output=True,
                               stdin=subprocess.DEVNULL, env=env, timeout=60)
            if r.returncode != 0 or b"\r" in r.stdout or r.stderr:
                fail(notes, "%s into pipes: status %d, %r %r" % (verb[0], r.returncode, r.stdout[:200], r.stderr[:200]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def output_lost(notes):
    """A listing that cannot be written (a full disk) is a failure, said on
    the standard error."""
    if not os.path.exists("/dev/full"):
        print("SKIP: no /dev/full")
        return
    program = qxeng_programs.native()
    work = tempfile.mkdtemp(prefix="qx_cli_full_")
    try:
        prepare(work)
        for args in (["l", "t.rz"], ["t", "t.rz"], ["--version"], ["x", "-v", "t.rz", "fullout"]):
            with open("/dev/full", "wb") as full:
                p = subprocess.run(program.argv + args, cwd=work, stdout=full, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, timeout=60)
            if p.returncode != 1 or b"the standard output could not be written" not in p.stderr:
                fail(notes, "%s into a full disk: status %d, %r" % (args, p.returncode, p.stderr))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    notes = []
    output_lost(notes)
    archive_to_terminal(notes)
    progress_on_terminal_only(notes)
    for program in qxeng_programs.programs():
        work = tempfile.mkdtemp(prefix="qx_cli_%s_" % program.name)
        try:
            prepare(work)
            # The rows touch files of their own: they run side by side, which
            # keeps the slow start of each Windows program short in total.
            with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
                cases = [c for c in CASES if not (program.windows and c[0] in NATIVE_ONLY)]
                for problems in pool.map(lambda case: check(program, work, case), cases):
                    for p in problems:
                        fail(notes, p)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    if notes:
        sys.exit(1)
    print("command line channels and statuses: ok")


if __name__ == "__main__":
    main()
