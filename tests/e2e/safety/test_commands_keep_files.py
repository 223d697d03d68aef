"""qxeng run takes a built-in only for its exact name, and qxeng cp / mv
refuse to put a file onto itself; a copy that does not fit leaves nothing."""
import os
import shutil
import subprocess
import unittest

from safety_lib import QXENG, file_size_limit, qx, read, rz, text, tree, write


class BuiltinsByExactName(unittest.TestCase):
    def test_programs_that_begin_like_a_builtin_are_programs(self):
        with rz.Scratch() as s:
            script = write(s.path("bin", "rms.sh"), b"#!/bin/sh\nexit 0\n")
            os.chmod(script, 0o755)
            for template in ("rmdir $p", script + " $p", "touchstone $p", "chtimes $p"):
                with self.subTest(template=template):
                    write(s.path("tree", "a.txt"), b"a\n")
                    write(s.path("tree", "sub", "b.txt"), b"b\n")
                    qx(["run", template, "tree"], s.dir, env=s.env)
                    self.assertEqual(tree(s.path("tree")), {"a.txt", "sub", "sub/b.txt"})
                    self.assertEqual(read(s.path("tree", "sub", "b.txt")), b"b\n")
            # The built-in itself still works.
            r = qx(["run", "rm $p", "tree"], s.dir, env=s.env)
            self.assertFalse(os.path.exists(s.path("tree", "sub", "b.txt")), text(r))
            self.assertFalse(os.path.exists(s.path("tree", "a.txt")), text(r))


class NoCopyOntoItself(unittest.TestCase):
    def test_copy_and_move_onto_the_same_file_are_refused(self):
        with rz.Scratch() as s:
            os.makedirs(s.path("w", "sub"))
            write(s.path("w", "b.txt"), b"content\n")
            os.link(s.path("w", "b.txt"), s.path("w", "sub", "b.txt"))
            for verb, dest, word in (("cp", ".", "copied"), ("mv", ".", "moved"),
                                     ("cp", "sub", "copied"), ("mv", "sub", "moved")):
                with self.subTest(verb=verb, dest=dest):
                    r = qx([verb, "-y", "b.txt", dest], s.path("w"), env=s.env)
                    self.assertEqual(r.returncode, 1, text(r))
                    self.assertIn("is the file being %s; not %s" % (word, word), text(r))
                    self.assertEqual(read(s.path("w", "b.txt")), b"content\n")
                    self.assertEqual(read(s.path("w", "sub", "b.txt")), b"content\n")


class MoveThatFails(unittest.TestCase):
    def test_a_rename_that_fails_is_not_reported_as_success(self):
        with rz.Scratch() as s:
            for answer in ("-y", "-n"):
                with self.subTest(answer=answer):
                    write(s.path("w", "src", "a.txt"), b"mine\n")
                    write(s.path("w", "src", "b.txt"), b"b\n")
                    write(s.path("w", "d", "a.txt"), b"theirs\n")
                    r = qx(["mv", answer, "src/a.txt", "src/b.txt", "d"], s.path("w"), env=s.env)
                    self.assertEqual(r.returncode, 1, text(r))
                    self.assertIn("Unable to open: src/a.txt: File exists", text(r))
                    self.assertIn("1 file not moved", text(r))
                    self.assertEqual(read(s.path("w", "src", "a.txt")), b"mine\n")
                    self.assertEqual(read(s.path("w", "d", "a.txt")), b"theirs\n")
                    # Skipped (-y), the walk goes on to the next file;
                    # declined (-n), it stops there.
                    self.assertEqual(os.path.exists(s.path("w", "d", "b.txt")), answer == "-y")
                    for name in ("d/a.txt", "d/b.txt", "src/b.txt"):
                        if os.path.exists(s.path("w", name)):
                            os.remove(s.path("w", name))


class CopyOfAnUnreadableFile(unittest.TestCase):
    @unittest.skipUnless(os.geteuid() != 0 or shutil.which("setpriv"), "no way to drop root's rights")
    def test_a_source_that_cannot_be_read_is_named_and_fails_the_run(self):
        # Root reads every file: the copy runs as another user.
        prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
        with rz.Scratch() as s:
            write(s.path("w", "src", "a.txt"), b"a\n")
            write(s.path("w", "src", "secret"), b"hidden\n")
            os.makedirs(s.path("w", "dst"))
            for folder in (s.dir, s.path("w"), s.path("w", "src"), s.path("w", "dst")):
                os.chmod(folder, 0o777)
            os.chmod(s.path("w", "src", "secret"), 0)
            r = subprocess.run(prefix + [QXENG, "cp", "-y", "src", "dst"], cwd=s.path("w"), env=s.env,
                               capture_output=True, timeout=60)
            self.assertEqual(r.returncode, 1, text(r))
            self.assertIn("Unable to open: src/secret: Permission denied", text(r))
            self.assertIn("1 file not copied", text(r))
            self.assertEqual(tree(s.path("w", "dst")), {"src", "src/a.txt"})


class CopyOnAFullDisk(unittest.TestCase):
    def test_a_copy_that_does_not_fit_is_named_and_leaves_nothing(self):
        limit = 100000
        small_disk = file_size_limit(limit)

        with rz.Scratch() as s:
            big = bytes(range(256)) * (3 * limit // 256)
            write(s.path("src", "big.bin"), big)
            write(s.path("src", "small.txt"), b"small\n")
            os.makedirs(s.path("dst"))
            r = qx(["cp", "-y", "src", "dst"], s.dir, env=s.env, preexec_fn=small_disk)
            self.assertEqual(r.returncode, 1, text(r))
            self.assertRegex(text(r), r"dst.src.big\.bin: .*; not copied\.")
            self.assertIn("1 file not copied", text(r))
            # The smaller file is copied all the same; the big one left no part.
            self.assertEqual(tree(s.path("dst")), {"src", "src/small.txt"})
            self.assertEqual(read(s.path("src", "big.bin")), big)


if __name__ == "__main__":
    unittest.main()
