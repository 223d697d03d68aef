"""`qxeng a -j N` compresses members on N threads and writes the same archive,
byte for byte, with the same messages and exit status as `-j 1`: over a tree
of many files (links and directories among them), at both levels, with
selection, and when the run meets
failures on the way (files that cannot be added, an archive that cannot be
written, a temporary file that cannot be written)."""

import os
import random
import resource
import shutil
import signal
import subprocess

import addlib as t

THREADS = (2, 4, 8)


def many_files():
    """name -> bytes: a few hundred files of every kind the coder meets."""
    rnd = random.Random(99)
    files = t.coder_edge_files()
    words = [b"alpha", b"beta", b"gamma", b"delta", b"struct", b"return", b"{", b"}", b"\n"]
    for d in range(12):
        for f in range(25):
            kind = (d * 25 + f) % 5
            if kind == 0:
                data = b" ".join(rnd.choice(words) for _ in range(rnd.randrange(0, 3000)))
            elif kind == 1:
                data = bytes(rnd.getrandbits(8) for _ in range(rnd.randrange(0, 2000)))
            elif kind == 2:
                data = bytes([f]) * rnd.randrange(1, 40000)
            elif kind == 3:
                data = b""
            else:
                data = (b"line %d\n" % f) * rnd.randrange(1, 500)
            files["d%02d/f%02d.%d" % (d, f, kind)] = data
    files["big/large.txt"] = b"".join(b"%d %s\n" % (i, rnd.choice(words)) for i in range(40000))
    # Large members are coded in pieces that the workers share: text with
    # stretches of noise across several pieces, and one of pure noise.
    mixed = bytearray(files["big/large.txt"] * 2)
    for at in range(5000, len(mixed) - 20000, 150000):
        mixed[at:at + 20000] = rnd.randbytes(20000)
    files["big/mixed.bin"] = bytes(mixed)
    files["big/noise.bin"] = rnd.randbytes(300000)
    return files


def run_qxeng(args, cwd, env=None, limit=None):
    """(status, stdout, stderr) of qxeng; limit caps the size of every file
    it writes (writes past it fail instead of ending the process)."""

    def cap():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    p = subprocess.run([t.QXENG] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                       timeout=120, preexec_fn=cap if limit else None)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def same_across_threads(work, label, args, env=None, limit=None, temp=None):
    """Runs `qxeng a -j N ARGS` for N = 1 and THREADS; everything must agree."""
    results = {}
    for n in (1,) + THREADS:
        archive = os.path.join(work, "out.rz")
        if os.path.exists(archive):
            os.remove(archive)
        status, out, err = run_qxeng(["a", "-y", "-j", str(n), "out.rz"] + args, work, env, limit)
        left = sorted(os.listdir(temp)) if temp else []
        results[n] = (status, out, err, read(archive), left)
    first = results[1]
    if temp and first[4]:
        t.fail("%s: -j 1 left temporary files %s" % (label, first[4]))
    for n in THREADS:
        got = results[n]
        for i, what in enumerate(("exit status", "standard output", "standard error", "archive", "temporary files")):
            if got[i] != first[i]:
                shown = (lambda v: v if not isinstance(v, bytes) else "%d bytes" % len(v))
                t.fail("%s: -j %d differs from -j 1 in its %s:\n-j 1: %s\n-j %d: %s"
                       % (label, n, what, shown(first[i]), n, shown(got[i])))
    return first


def identical_archives(work):
    cases = [
        ("default level", ["src"]),
        ("strongest level", ["-9", "src"]),
        ("member lines", ["-v", "src"]),
        ("selection", ["-s", "*.2", "-s", "*.txt", "src"]),
        ("files named twice", ["src/d03", "src/big/large.txt", "src/d03/f01.1", "src"]),
        ("links followed", ["-h", "src"]),
    ]
    for label, args in cases:
        status, out, err, archive, _ = same_across_threads(work, label, args)
        if status != 0 or archive is None:
            t.fail("%s: exit status %d, archive %s:\n%s%s" % (label, status, archive is not None, out, err))
    # What the threads wrote (the same as -j 1) gives the files back.
    same_across_threads(work, "default level", ["src"])
    back = os.path.join(work, "back")
    os.mkdir(back)
    status, out, err = run_qxeng(["x", "-y", "-j", "1", "../out.rz"], back)
    if status != 0:
        t.fail("extracting the archive: exit status %d:\n%s%s" % (status, out, err))
    for name in ("big/mixed.bin", "big/noise.bin", "big/large.txt"):
        if read(os.path.join(back, "src", name)) != read(os.path.join(work, "src", name)):
            t.fail("%s does not come back from the archive as it was" % name)
    shutil.rmtree(back)
    print("ok: -j 2, 4 and 8 write the archive of -j 1, byte for byte, with its messages")


def failures_on_the_way(work):
    src = os.path.join(work, "src")
    os.symlink("nowhere", os.path.join(src, "d05", "dangling"))
    os.mkfifo(os.path.join(src, "d07", "fifo"))
    try:
        status, out, err, archive, _ = same_across_threads(work, "files that cannot be added", ["src", "absent"])
        if status != 1 or archive is None or "fifo" not in out + err or "absent" not in out + err:
            t.fail("files that cannot be added: exit status %d, archive %s:\n%s%s"
                   % (status, archive is not None, out, err))
    finally:
        os.remove(os.path.join(src, "d05", "dangling"))
        os.remove(os.path.join(src, "d07", "fifo"))
    print("ok: files that cannot be added are reported in the same order at every -j")


def writes_that_fail(work):
    temp = os.path.join(work, "tmp")
    os.mkdir(temp)
    env = dict(os.environ, TEMP=temp, TMP=temp)
    # The archive outgrows the limit half way through the tree.
    status, out, err, archive, _ = same_across_threads(work, "archive write", ["src"], env, 600000, temp)
    if status == 0 or archive is not None:
        t.fail("archive write: exit status %d, archive left %s:\n%s%s" % (status, archive is not None, out, err))
    # A file whose compressed stream cannot be written into TEMP, after
    # others that went well: a worker meets it first.
    rnd = random.Random(5)
    noisy = os.path.join(work, "noisy")
    t.make_tree(noisy, {"a/%02d.txt" % i: b"small file %d\n" % i * 50 for i in range(30)})
    t.make_tree(noisy, {"b/huge.bin": bytes(rnd.getrandbits(8) for _ in range(400000))})
    t.make_tree(noisy, {"c/%02d.txt" % i: b"after %d\n" % i * 50 for i in range(30)})
    status, out, err, archive, _ = same_across_threads(work, "temporary write", ["noisy"], env, 200000, temp)
    if status == 0 or archive is not None:
        t.fail("temporary write: exit status %d, archive left %s:\n%s%s" % (status, archive is not None, out, err))
    # The run never ends without a word of why.
    if "File write error" not in err:
        t.fail("temporary write: the failure is not reported:\n%s" % err)
    print("ok: a write that fails ends the run alike at every -j, leaving no archive and no temporary file")


def main():
    work = t.workdir()
    try:
        src = os.path.join(work, "src")
        t.make_tree(src, many_files())
        # Members without data among the others: an empty directory, a
        # symbolic link, a second name of a file.
        os.mkdir(os.path.join(src, "d04", "empty"))
        os.symlink("f01.1", os.path.join(src, "d02", "link"))
        os.link(os.path.join(src, "d06", "f00.0"), os.path.join(src, "d06", "f99.hard"))
        identical_archives(work)
        failures_on_the_way(work)
        writes_that_fail(work)
        for bad in (["-j", "0"], ["-j", "many"], ["-0", "-9"], ["-t", "-9"]):
            status, _, err = run_qxeng(["a"] + bad + ["x.rz", "src"], work)
            if status != 2 or os.path.exists(os.path.join(work, "x.rz")):
                t.fail("%s: exit status %d:\n%s" % (bad, status, err))
        print("ok: -j without a number of threads, and -9 beside -0 or -t, are usage errors")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
