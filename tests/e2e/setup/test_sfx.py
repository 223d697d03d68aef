"""qxeng sfx as a user runs it: the program, then the archive; the start
offset at 0x38 for a Windows program; clear errors."""

import os
import stat
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import setup_e2e as e2e  # noqa: E402

QXENG = os.path.join(e2e.BIN, "qxeng")


def sfx(*args):
    return subprocess.run([QXENG, "sfx", *args], capture_output=True, text=True, timeout=60)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    if not os.path.exists(e2e.SAMPLE_ARCHIVE):
        print("SKIPPED: the sample archive is not built yet")
        sys.exit(0)
    tmp = tempfile.mkdtemp(prefix="setup-e2e-sfx-")
    archive = os.path.join(tmp, "a.tar")
    write(archive, read(e2e.SAMPLE_ARCHIVE))
    write(os.path.join(tmp, "not-an-archive"), b"just some text\n" * 50)
    os.umask(0o077)  # the result is executable all the same

    # A Windows program: the archive start goes at 0x38, the rest is kept.
    mz = b"MZ" + bytes(range(2, 0x80)) + b"\x00" * 0x100
    write(os.path.join(tmp, "setup.exe"), mz)
    out = os.path.join(tmp, "out.exe")
    r = sfx(os.path.join(tmp, "setup.exe"), archive, out)
    e2e.check(r.returncode == 0, "MZ program: status 0 (%s)" % r.stderr)
    data = read(out)
    e2e.check(struct.unpack_from("<I", data, 0x38)[0] == len(mz), "MZ program: start offset at 0x38")
    e2e.check(data[:0x38] == mz[:0x38] and data[0x3C:len(mz)] == mz[0x3C:], "MZ program: rest unchanged")
    e2e.check(data[len(mz):] == read(archive), "MZ program: archive appended")
    e2e.check(stat.S_IMODE(os.stat(out).st_mode) == 0o755, "MZ program: mode 0755")

    # An ELF program (the built setup) is copied unchanged.
    out = os.path.join(tmp, "out-elf")
    write(out, b"old contents, longer than nothing" * 10)
    os.chmod(out, 0o600)
    r = sfx(e2e.SETUP, archive, out)
    e2e.check(r.returncode == 0, "ELF program: status 0 (%s)" % r.stderr)
    program = read(e2e.SETUP)
    data = read(out)
    e2e.check(data == program + read(archive), "ELF program: program then archive, replacing OUT")
    e2e.check(stat.S_IMODE(os.stat(out).st_mode) == 0o755, "ELF program: an existing OUT made 0755")

    # Errors: each says what is wrong, fails, and leaves no OUT behind.
    write(os.path.join(tmp, "short.exe"), b"MZ" + b"\x00" * 10)
    write(os.path.join(tmp, "empty.tar"), b"")
    cases = [
        ("missing program", [os.path.join(tmp, "nope"), archive, os.path.join(tmp, "o1")], 1, "nope"),
        ("missing archive", [e2e.SETUP, os.path.join(tmp, "nope.tar"), os.path.join(tmp, "o2")], 1,
         "nope.tar"),
        ("empty archive", [e2e.SETUP, os.path.join(tmp, "empty.tar"), os.path.join(tmp, "o3")], 1, "empty"),
        ("MZ too short", [os.path.join(tmp, "short.exe"), archive, os.path.join(tmp, "o4")], 1, "too short"),
        ("not an archive", [e2e.SETUP, os.path.join(tmp, "not-an-archive"), os.path.join(tmp, "o6")], 1,
         "not an archive"),
        # A setup executable already: the engine would find its old archive.
        ("program with an archive", [e2e.INSTALLER, archive, os.path.join(tmp, "o7")], 1,
         "carries data after its program image"),
        ("unwritable out", [e2e.SETUP, archive, os.path.join(tmp, "no-dir", "o5")], 1, "cannot create"),
        ("too few operands", [e2e.SETUP, archive], 2, "PROGRAM ARCHIVE OUT"),
        ("too many operands", [e2e.SETUP, archive, "x", "y"], 2, "PROGRAM ARCHIVE OUT"),
    ]
    for name, args, status, words in cases:
        r = sfx(*args)
        e2e.check(r.returncode == status, "%s: status %d (got %d)" % (name, status, r.returncode))
        e2e.check(words in r.stderr, "%s: says %r (%s)" % (name, words, r.stderr.strip()))
        if status == 1:
            e2e.check(not os.path.exists(args[-1]), "%s: no OUT left" % name)

    # OUT naming an input would destroy it before it is read.
    before = read(archive)
    r = sfx(e2e.SETUP, archive, archive)
    e2e.check(r.returncode == 1 and read(archive) == before, "OUT = ARCHIVE refused, archive intact")
    copy = os.path.join(tmp, "prog")
    write(copy, program)
    r = sfx(copy, archive, copy)
    e2e.check(r.returncode == 1 and read(copy) == program, "OUT = PROGRAM refused, program intact")

    subprocess.run(["rm", "-rf", tmp])
    e2e.finish()


if __name__ == "__main__":
    main()
