"""qxeng a, u and d never lose the archive that was there: the new one is
written beside it and takes its place only when complete; a run that selects
nothing writes nothing; an interrupted run (SIGINT, SIGTERM, SIGHUP) leaves
the old archive and files and no file of its own behind."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from safety_lib import QXENG, file_size_limit, qx, read, rz, snapshot, text, tree, write


def own_files(s):
    """Files the runs may have left: everything in the scratch and temporary
    directories that the test did not make."""
    return {n for n in os.listdir(s.dir) if n.startswith(".qx") or n.startswith("trq")} | set(os.listdir(s.tmp))


def wait_for(predicate, what):
    for _ in range(500):
        if predicate():
            return
        time.sleep(0.01)
    raise AssertionError("timed out waiting for " + what)


class NewArchiveTakesItsPlaceWhenComplete(unittest.TestCase):
    def test_a_that_selects_nothing_writes_nothing(self):
        with rz.Scratch() as s:
            write(s.path("keep.rz"), b"an archive the user keeps\n")
            before = snapshot(s.path("keep.rz"))
            for args in (["-y", "keep.rz", "typo_path"], ["-y", "-t", "keep.rz", "typo_path"],
                         ["new.rz", "typo_path"]):
                with self.subTest(args=args):
                    r = qx(["a"] + args, s.dir, env=s.env)
                    self.assertEqual(r.returncode, 1, text(r))
                    self.assertIn("nothing to add", text(r))
                    self.assertEqual(snapshot(s.path("keep.rz")), before)
                    self.assertFalse(os.path.exists(s.path("new.rz")))
                    self.assertEqual(own_files(s), set())

    def test_a_write_that_fails_keeps_the_old_archive(self):
        with rz.Scratch() as s:
            write(s.path("keep.rz"), b"an archive the user keeps\n")
            before = snapshot(s.path("keep.rz"))
            write(s.path("big.bin"), os.urandom(400000))

            r = qx(["a", "-y", "-0", "keep.rz", "big.bin"], s.dir, env=s.env, preexec_fn=file_size_limit(100000))
            self.assertNotEqual(r.returncode, 0, text(r))
            self.assertEqual(snapshot(s.path("keep.rz")), before)
            self.assertEqual(own_files(s), set())

    def test_a_that_succeeds_replaces_the_archive(self):
        with rz.Scratch() as s:
            write(s.path("keep.rz"), b"old\n")
            write(s.path("f.txt"), b"content\n")
            r = qx(["a", "-y", "keep.rz", "f.txt"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            self.assertEqual([n for n, _, _ in rz.members_of(s.path("keep.rz"))], [b"f.txt"])
            self.assertEqual(own_files(s), set())


class InterruptsLeaveEverythingAsItWas(unittest.TestCase):
    SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

    def start(self, args, s):
        return subprocess.Popen([QXENG] + args, cwd=s.dir, env=s.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def end(self, p, sig):
        p.send_signal(sig)
        p.communicate(timeout=20)
        self.assertEqual(p.returncode, -sig)

    def test_interrupted_add_and_update(self):
        with rz.Scratch() as s:
            write(s.path("f.txt"), b"content\n")
            self.assertEqual(qx(["a", "arch.rz", "f.txt"], s.dir, env=s.env).returncode, 0)
            write(s.path("keep.rz"), b"an archive the user keeps\n")
            for sig in self.SIGNALS:
                for verb, archive in (("a", "keep.rz"), ("u", "arch.rz")):
                    with self.subTest(signal=sig, verb=verb):
                        before = snapshot(s.path(archive))
                        # The list of paths comes from the standard input,
                        # which the test holds open: the run waits mid-way,
                        # with its new archive begun.
                        p = self.start([verb, "-y", archive, "@"], s)
                        p.stdin.write(b"f.txt\n")
                        p.stdin.flush()
                        wait_for(lambda: own_files(s), "the new archive to be begun")
                        self.end(p, sig)
                        self.assertEqual(snapshot(s.path(archive)), before)
                        self.assertEqual(own_files(s), set())

    def test_interrupted_volume_set_keeps_the_old_set(self):
        with rz.Scratch() as s:
            write(s.path("big.bin"), os.urandom(5000))
            self.assertEqual(qx(["a", "-0", "-V", "1024", "set.rz", "big.bin"], s.dir, env=s.env).returncode, 0)
            old = {n: snapshot(s.path(n)) for n in os.listdir(s.dir) if n.startswith("set")}
            self.assertGreaterEqual(len(old), 5)
            write(s.path("big.bin"), os.urandom(5000))
            for sig in self.SIGNALS:
                with self.subTest(signal=sig):
                    # Its first volumes are full and wait for the rest of
                    # the set, which waits for the next path.
                    p = self.start(["a", "-y", "-0", "-V", "1024", "set.rz", "@"], s)
                    p.stdin.write(b"big.bin\n")
                    p.stdin.flush()
                    wait_for(lambda: len(own_files(s)) >= 3, "the set's volumes to be written")
                    self.end(p, sig)
                    self.assertEqual({n: snapshot(s.path(n)) for n in os.listdir(s.dir) if n.startswith("set")},
                                     old)
                    self.assertEqual(own_files(s), set())

    def test_interrupted_extraction_keeps_the_old_file(self):
        with rz.Scratch() as s:
            write(s.path("src", "f"), os.urandom(3000))
            for stored in (["-0"], []):
                for sig in self.SIGNALS + (None,):
                    with self.subTest(stored=stored, signal=sig):
                        for n in os.listdir(s.dir):
                            if n.startswith("vol") or n == "later":
                                os.remove(s.path(n))
                        r = qx(["a"] + stored + ["-V", "1024", "vol.rz", "src/f"], s.dir, env=s.env)
                        self.assertEqual(r.returncode, 0, text(r))
                        os.rename(s.path("vol02.rz"), s.path("later"))
                        old = write(s.path("d", "src", "f"), b"the user's file\n", 600000000)
                        before = snapshot(old)
                        # The member's first part is written; the run then
                        # waits at the question for the next volume.
                        p = self.start(["x", "-y", "vol.rz", s.path("d")], s)
                        if sig is None:
                            p.communicate(b"", timeout=20)  # no next volume: the run ends
                            self.assertNotEqual(p.returncode, 0)
                        else:
                            wait_for(lambda: len(os.listdir(s.path("d", "src"))) > 1 or os.listdir(s.tmp),
                                     "the member to be begun")
                            self.end(p, sig)
                        self.assertEqual(snapshot(old), before)
                        self.assertEqual(tree(s.path("d")), {"src", "src/f"})
                        self.assertEqual(own_files(s), set())

    def test_interrupted_extraction_leaves_no_part_of_a_new_file(self):
        # A new target is decoded under its own name; cut off mid-way, it
        # goes again, whichever signal ends the run, on one thread or more.
        with rz.Scratch() as s:
            plain = b"".join(b"%d line of text\n" % (i * i) for i in range(1000000))
            write(s.path("src", "big"), plain)
            r = qx(["a", "big.rz", "src/big"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            target = s.path("d", "src", "big")
            for sig in self.SIGNALS:
                for threads in ("1", "4"):
                    with self.subTest(signal=sig, threads=threads):
                        for _ in range(5):
                            p = self.start(["x", "-y", "-j", threads, "big.rz", s.path("d")], s)
                            # Stopped as soon as the file shows: the decoding
                            # takes far longer than this look.
                            deadline = time.monotonic() + 20
                            while not os.path.exists(target) and p.poll() is None and time.monotonic() < deadline:
                                pass
                            os.kill(p.pid, signal.SIGSTOP)
                            midway = os.path.exists(target) and os.path.getsize(target) < len(plain)
                            p.send_signal(sig)
                            os.kill(p.pid, signal.SIGCONT)
                            p.communicate(timeout=20)
                            if midway:
                                break
                            shutil.rmtree(s.path("d"), ignore_errors=True)
                        self.assertTrue(midway, "the run was never stopped inside the member")
                        self.assertEqual(p.returncode, -sig)
                        self.assertEqual(tree(s.path("d")), {"src"})
                        self.assertEqual(own_files(s), set())
                        shutil.rmtree(s.path("d"))

if __name__ == "__main__":
    unittest.main()
