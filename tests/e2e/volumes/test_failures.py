"""Volume sets that are not whole, as a user meets them: a later volume
missing (without a terminal, and at a terminal where the user fetches it or
gives up), a volume cut short, volumes left by an earlier and longer set,
and a volume that cannot be created."""
import os
import pty
import select
import shutil
import time

import vollib as v

SIZE = 3000


def make_set(work, stored=False):
    files = v.sample_files()
    v.make_tree(work.path("src"), files)
    status, out = work.run(["a"] + (["-0"] if stored else []) + ["-V", str(SIZE), "arch.rz", "src"])
    assert status == 0, out
    count = len([n for n in os.listdir(work.dir) if n.endswith(".rz")])
    assert count >= 5, count
    return files, v.volume_names("arch.rz", count)


def at_terminal(work, args, steps, timeout=20):
    """Runs qxeng at a pseudo terminal. steps: (text to wait for, action)
    pairs; an action is called, then its result (bytes) is typed. Returns
    (exit status, everything shown)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work.dir)
        os.environ.update(work.env)
        try:
            os.execv(v.QXENG, [v.QXENG] + args)
        finally:
            os._exit(127)
    shown = b""
    deadline = time.time() + timeout

    def read_until(token, start):
        """Reads until token shows after start, or to the end (token None)."""
        nonlocal shown
        while (token is None or token not in shown[start:]) and time.time() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:  # the program has ended
                return False
            if not data:
                return False
            shown += data
        return token is not None and token in shown[start:]

    start = 0
    for token, action in steps:
        if not read_until(token, start):
            break
        # The next text is looked for in what follows this answer.
        start = len(shown)
        os.write(fd, action())
    read_until(None, start)
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1
    return code, shown.decode("latin-1")


def missing_volume_without_terminal():
    for verb in (["x", "arch.rz", "out"], ["l", "arch.rz"]):
        with v.Work() as work:
            _, names = make_set(work)
            os.remove(work.path(names[2]))
            status, out = work.run(verb, timeout=30)
            label = "missing %s, qxeng %s" % (names[2], verb[0])
            v.check(status != 0, "%s: exit 0:\n%s" % (label, out))
            v.check("Insert disk with %s" % names[2] in out, "%s: not asked for:\n%s" % (label, out))
            v.check("%s Unable to open file" % names[2] in out, "%s: not reported:\n%s" % (label, out))
    print("ok: a missing volume without a terminal is reported and the run fails")


def missing_volume_fetched_at_terminal():
    with v.Work() as work:
        files, names = make_set(work)
        shutil.move(work.path(names[3]), work.path("away"))

        def fetch():
            shutil.move(work.path("away"), work.path(names[3]))
            return b"\r"

        status, out = at_terminal(work, ["x", "arch.rz", "out"], [(b"Insert disk with " + names[3].encode(), fetch)])
        v.check(status == 0, "fetched volume: exit %d:\n%s" % (status, out))
        v.check(v.read_tree(work.path("out", "src")) == files, "fetched volume: tree differs")
    print("ok: a volume fetched while the question waits is read on")


def missing_volume_given_up_at_terminal():
    with v.Work() as work:
        _, names = make_set(work)
        os.remove(work.path(names[1]))
        # First just Enter (the volume is still missing: reported, asked
        # again), then "." to give up.
        status, out = at_terminal(work, ["x", "arch.rz", "out"], [
            (b"Insert disk with " + names[1].encode(), lambda: b"\r"),
            (b"Unable to open file", lambda: b".\r"),
        ])
        v.check(status not in (0, -1), "given up: exit %d:\n%s" % (status, out))
    with v.Work() as work:
        _, names = make_set(work)
        os.remove(work.path(names[1]))
        status, out = at_terminal(work, ["x", "arch.rz", "out"], [
            (b"Insert disk with " + names[1].encode(), lambda: b".\r"),
        ])
        v.check(status not in (0, -1), "given up at the disk question: exit %d:\n%s" % (status, out))
    print("ok: giving up on a missing volume fails the run")


def volume_cut_short():
    for which, label in ((-1, "last volume"), (2, "third volume")):
        for stored in (True, False):
            with v.Work() as work:
                _, names = make_set(work, stored)
                path = work.path(names[which])
                entries = v.parse_volume(path)
                # Half way into the data of the volume's first part.
                cut = entries[0].start + entries[0].header_length + entries[0].length // 2
                with open(path, "r+b") as f:
                    f.truncate(cut)
                status, out = work.run(["x", "arch.rz", "out"], timeout=30)
                text = "%s cut short (%s)" % (label, "stored" if stored else "compressed")
                v.check(status != 0, "%s: exit 0:\n%s" % (text, out))
                v.check("Unexpected end of file" in out, "%s: not reported:\n%s" % (text, out))
    print("ok: a volume cut short is reported and the run fails")


def first_volume_trailer_cut():
    """The data is whole but the first volume's last trailer is cut: the
    report of that volume must not be hidden by the later volumes' clean end."""
    with v.Work() as work:
        _, names = make_set(work)
        path = work.path(names[0])
        with open(path, "r+b") as f:
            f.truncate(os.path.getsize(path) - 2)
        status, out = work.run(["x", "arch.rz", "out"], timeout=30)
        v.check("Unexpected end of file" in out, "cut trailer not reported:\n%s" % out)
        v.check(status != 0, "an error reported at an earlier volume, yet exit 0:\n%s" % out)
    print("ok: an earlier volume's error still fails the run")


def stale_volumes_of_a_longer_set():
    with v.Work() as work:
        _, names = make_set(work)
        # A smaller set under the same name, with the old volumes still there,
        # some of them inside the directory being added.
        shutil.rmtree(work.path("src"))
        small = {"one.txt": b"one\n" * 900, "two.bin": bytes(range(256)) * 12}
        v.make_tree(work.path("src"), small)
        for n in names[1:3]:
            shutil.copy(work.path(n), work.path("src", n))
        shutil.copy(work.path("arch.rz"), work.path("src", "arch.rz"))
        status, out = work.run(["a", "-y", "-V", str(SIZE), "arch.rz", "src"])
        v.check(status == 0, "second set: exit %d:\n%s" % (status, out))
        status, out = work.run(["x", "arch.rz", "out"])
        v.check(status == 0, "second set read: exit %d:\n%s" % (status, out))
        got = v.read_tree(work.path("out", "src"))
        # Volumes in another directory are other files: they are added.
        v.check(set(got) == set(small) | {"arch.rz", names[1], names[2]}, "second set holds %s" % sorted(got))
        v.check(all(got[k] == small[k] for k in small), "second set: contents differ")

    with v.Work() as work:
        _, names = make_set(work)
        with open(work.path("note.txt"), "wb") as f:
            f.write(b"beside the volumes\n" * 300)
        status, out = work.run(["a", "-y", "-V", str(SIZE), "arch.rz", "."])
        v.check(status == 0, "adding the set's own directory: exit %d:\n%s" % (status, out))
        status, out = work.run(["l", "arch.rz"])
        listed = {l.split()[-1] for l in out.splitlines() if l.strip()}
        own = [n for n in listed if n.lstrip("./") in names]
        v.check(not own, "the set's own volumes are inside it: %s" % own)
        v.check("./note.txt" in listed, "note.txt missing from %s" % sorted(listed))
    print("ok: volumes of an earlier set neither join the new one nor go into it")


def existing_later_volume_at_terminal():
    # A file of the user's at a volume's name is never the set's to replace:
    # the set is refused before any volume takes its name, and no question
    # offers to replace it.
    with v.Work() as work:
        v.make_tree(work.path("src"), v.sample_files())
        with open(work.path("arch02.rz"), "wb") as f:
            f.write(b"someone else's file\n")
        status, out = at_terminal(work, ["a", "-V", str(SIZE), "arch.rz", "src"],
                                  [(b"exists, overwrite ?", lambda: b"y\r")])
        with open(work.path("arch02.rz"), "rb") as f:
            left = f.read()
        v.check(status not in (0, -1), "a foreign arch02.rz: exit %d:\n%s" % (status, out))
        v.check(left == b"someone else's file\n", "a foreign arch02.rz: the file was changed")
        v.check("arch02.rz is already there and is no volume of arch.rz" in out,
                "a foreign arch02.rz: not told:\n%s" % out)
        v.check("overwrite" not in out, "a foreign arch02.rz: asked about it:\n%s" % out)
        v.check(not os.path.exists(work.path("arch.rz")), "a foreign arch02.rz: arch.rz was written")
    # The volumes of an earlier arch.rz are replaced after the question; kept,
    # the new set fails and the whole old one stays as it was.
    for answer, kept in ((b"n\r", True), (b"Y\r", False)):
        with v.Work() as work:
            files, names = make_set(work)
            old = {n: open(work.path(n), "rb").read() for n in names}
            v.make_tree(work.path("src"), {k: b"changed " + d for k, d in files.items()})
            status, out = at_terminal(work, ["a", "-V", str(SIZE), "arch.rz", "src"],
                                      [(b"arch.rz exists, overwrite ?", lambda: b"y\r"),
                                       (b"arch02.rz exists, overwrite ?", lambda: answer)])
            now = {n: open(work.path(n), "rb").read() for n in names if os.path.exists(work.path(n))}
            label = "an earlier set's arch02.rz answered %r" % answer
            if kept:
                v.check(status not in (0, -1), "%s: exit %d:\n%s" % (label, status, out))
                v.check(now == old, "%s: the old set was changed" % label)
                v.check("not complete" in out, "%s: not told:\n%s" % (label, out))
            else:
                v.check(status == 0, "%s: exit %d:\n%s" % (label, status, out))
                v.check(v.check_set(work, "arch.rz", SIZE, len(files), label) != [], "%s: no set" % label)
    print("ok: a later volume's name held by another file is refused; an earlier set's is replaced only "
          "after the question, and keeping it keeps the whole old set")


def volume_that_cannot_be_created():
    with v.Work() as work:
        v.make_tree(work.path("src"), v.sample_files())
        os.mkdir(work.path("arch02.rz"))
        status, out = work.run(["a", "-V", str(SIZE), "arch.rz", "src"])
        v.check(status != 0, "uncreatable volume: exit 0:\n%s" % out)
        # A directory holds the name: refused as any other file that is no
        # volume of the set.
        v.check("arch02.rz is already there and is no volume of arch.rz" in out,
                "uncreatable volume: not reported:\n%s" % out)
        v.check("Internal" not in out, "uncreatable volume: later files fail otherwise:\n%s" % out)
    print("ok: a volume that cannot be created ends the adding in error")


def own_temporary_files_in_the_walk():
    # The parts of a member cut over volumes wait in a file of the temporary
    # directory; a walk over that directory meets it, and it is gone (or
    # half written) by the time it would be added.
    with v.Work() as work:
        with open(work.path("big.bin"), "wb") as f:
            f.write(os.urandom(5 * SIZE))
        status, out = work.run(["a", "-y", "-V", str(SIZE), "arch.rz", "big.bin", "tmp"])
        v.check(status == 0, "adding the temporary directory after a cut member: exit %d:\n%s" % (status, out))
        status, out = work.run(["l", "arch.rz"])
        v.check(status == 0 and "lzz" not in out, "a temporary file of the run went in:\n%s" % out)
    print("ok: the run's own temporary files are never taken for the user's")


def main():
    missing_volume_without_terminal()
    missing_volume_fetched_at_terminal()
    missing_volume_given_up_at_terminal()
    volume_cut_short()
    first_volume_trailer_cut()
    stale_volumes_of_a_longer_set()
    existing_later_volume_at_terminal()
    volume_that_cannot_be_created()
    own_temporary_files_in_the_walk()
    v.finish()


if __name__ == "__main__":
    main()
