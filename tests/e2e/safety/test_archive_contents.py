"""What qxeng writes is what it claims and what it decodes is what was
stored: an archive on the standard output is a clean, finished stream; a
file whose size is only a guess becomes the member it really is; data that
ends early puts nothing on disk; a table that a block never uses may be
empty."""
import os
import subprocess
import unittest

from safety_lib import QXENG, qx, read, rz, text, tree, write

# sysfs files say 4096 bytes and hold a line: the size is a guess.
SIZE_GUESSED = "/sys/kernel/mm/transparent_hugepage/enabled"


class Bits:
    """An lh5 bit stream, most significant bit first."""

    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, n, v):
        self.value = (self.value << n) | v
        self.count += n

    def bytes(self):
        pad = -self.count % 8
        return (self.value << pad).to_bytes((self.count + pad) // 8, "big")


class StandardOutputIsTheArchive(unittest.TestCase):
    def test_nothing_but_the_archive_and_its_end_flag(self):
        with rz.Scratch() as s:
            write(s.path("src", "a.txt"), b"alpha\n" * 50)
            write(s.path("src", "b.txt"), b"beta\n")
            os.mkfifo(s.path("src", "fifo"))
            for kind in ("file", "pipe"):
                with self.subTest(stdout=kind):
                    args = [QXENG, "a", "-v", "-", "src", "typo"]
                    if kind == "file":
                        with open(s.path("out.rz"), "wb") as out:
                            r = subprocess.run(args, cwd=s.dir, stdout=out, stderr=subprocess.PIPE, timeout=60)
                        data = read(s.path("out.rz"))
                    else:
                        p = subprocess.Popen(args, cwd=s.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                        data, err = p.communicate(timeout=60)
                        r = subprocess.CompletedProcess(args, p.returncode, data, err)
                    self.assertEqual(r.returncode, 1)  # typo names nothing
                    self.assertIn(b"typo", r.stderr)
                    self.assertIn(b"fifo is not a regular file", r.stderr)
                    write(s.path("got.rz"), data)
                    names = sorted(n for n, _, _ in rz.members_of(s.path("got.rz")) if not n.endswith(b"/"))
                    self.assertEqual(names, [b"src/a.txt", b"src/b.txt"])
                    self.assertTrue(data.endswith(b" 0001\0\r\n"), data[-16:])
                    # A reader meets the end and asks for no further volume.
                    x = qx(["x", "-y", "-", s.path("d_" + kind)], s.dir, data, env=s.env)
                    self.assertEqual(x.returncode, 0, text(x))
                    self.assertNotIn("Insert disk", text(x))
                    self.assertEqual(read(s.path("d_" + kind, "src", "b.txt")), b"beta\n")


class MembersHoldWhatTheFileHeld(unittest.TestCase):
    @unittest.skipUnless(os.path.exists(SIZE_GUESSED), "no sysfs file with a guessed size here")
    def test_a_file_shorter_than_its_size(self):
        with open(SIZE_GUESSED, "rb") as f:
            content = f.read()
        if os.path.getsize(SIZE_GUESSED) <= len(content):
            self.skipTest("the sysfs file's size is not larger than its content")
        with rz.Scratch() as s:
            write(s.path("after.txt"), b"after\n")
            for options in ([], ["-0"], ["-t"]):
                with self.subTest(options=options):
                    r = qx(["a"] + options + ["out", SIZE_GUESSED, "after.txt"], s.dir, env=s.env)
                    self.assertEqual(r.returncode, 0, text(r))
                    d = s.path("d" + "".join(options))
                    x = qx(["x", "-y", "out", d], s.dir, env=s.env)
                    self.assertEqual(x.returncode, 0, text(x))
                    self.assertEqual(read(os.path.join(d, SIZE_GUESSED.lstrip("/"))), content)
                    self.assertEqual(read(os.path.join(d, "after.txt")), b"after\n")
                    os.remove(s.path("out"))

    @unittest.skipUnless(os.path.exists(SIZE_GUESSED), "no sysfs file with a guessed size here")
    def test_on_the_standard_output_it_fails_by_name(self):
        # A stream cannot be taken back: the member is filled up so that the
        # rest stays readable, and the run says which file it was.
        with rz.Scratch() as s:
            r = qx(["a", "-0", "-", SIZE_GUESSED], s.dir, env=s.env)
            if os.path.getsize(SIZE_GUESSED) > len(read(SIZE_GUESSED)):
                self.assertEqual(r.returncode, 1)
                self.assertIn(SIZE_GUESSED.lstrip("/"), r.stderr.decode())


class DecodingWritesOnlyWhatWasStored(unittest.TestCase):
    def test_data_that_ends_early_leaves_no_file(self):
        with rz.Scratch() as s:
            write(s.path("src", "f.txt"), os.urandom(3000).hex().encode())
            r = qx(["a", "whole.rz", "src"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            whole = read(s.path("whole.rz"))
            for keep in (len(whole) // 3, len(whole) - 40):
                with self.subTest(keep=keep):
                    write(s.path("cut.rz"), whole[:keep])
                    d = s.path("d%d" % keep)
                    x = qx(["x", "-y", "cut.rz", d], s.dir, env=s.env)
                    self.assertNotEqual(x.returncode, 0, text(x))
                    self.assertEqual(tree(d), {"src"} if os.path.exists(d) else set())
                    self.assertEqual(os.listdir(s.tmp), [])

    def test_an_empty_table_that_the_block_never_uses(self):
        # Ten symbols, all the one literal "A"; the position code has one
        # length, zero: no code at all, and no match ever asks for one.
        b = Bits()
        b.put(16, 10)
        b.put(5, 0), b.put(5, 0)
        b.put(9, 0), b.put(9, ord("A"))
        b.put(4, 1), b.put(3, 0)
        b.put(32, 0)
        with rz.Scratch() as s:
            a = s.write("z.rz", rz.archive([rz.member("a.txt", b.bytes(), nm1=256 | 13, size_of_file=10)]))
            x = qx(["x", "-y", a, s.path("d")], s.dir, env=s.env)
            self.assertEqual(x.returncode, 0, text(x))
            self.assertEqual(read(s.path("d", "a.txt")), b"A" * 10)


if __name__ == "__main__":
    unittest.main()
