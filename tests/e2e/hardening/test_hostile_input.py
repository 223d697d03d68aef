"""Hostile input to qxeng: dates too large for their fields, file names that
would be shell code, and packed archives that unpack without end."""
import os
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "extract"))
import rirazo_fixture as rz  # noqa: E402

HUGE_TIME = "99999999999999999999:6000"


def run(args, cwd=None, env=None, answers=b""):
    return subprocess.run([rz.qxeng()] + list(args), input=answers, cwd=cwd, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


class DatesTooLarge(unittest.TestCase):
    def test_newer_than_and_chtime_refuse_overflowing_times(self):
        with rz.Scratch() as s:
            f = s.write("f.txt", b"x")
            os.utime(f, (1000000000, 1000000000))
            r = run(["a", "-N", "1-2 " + HUGE_TIME, s.path("a.rz"), f], env=s.env)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn(b"-N wants a date", r.stderr)
            self.assertFalse(os.path.exists(s.path("a.rz")))
            for option in (["-t", HUGE_TIME], ["-d", "1-2-" + "9" * 20]):
                r = run(["run", "chtime %s $p" % " ".join(option), f], env=s.env)
                self.assertEqual(r.returncode, 1, option)
                self.assertIn(b"out of range", r.stderr + r.stdout)
                self.assertEqual(os.stat(f).st_mtime, 1000000000, option)


class ShellSafeTemplates(unittest.TestCase):
    NAMES = ["a b", "q\"x'y", ";touch PWNED1", "$(touch PWNED2)", "`touch PWNED3`", "-n"]

    def test_name_handed_to_a_shell_as_an_argument_stays_a_name(self):
        # The form the README documents: the template is split into words
        # before $p is put in, so the name is one argument, and the shell
        # text refers to it only as "$1" ($$ is a literal dollar).
        with rz.Scratch() as s:
            os.mkdir(s.path("files"))
            for n in self.NAMES:
                s.write(os.path.join("files", n), b"")
            r = run(["run", 'sh -c "printf \\"[%s]\\n\\" \\"$$1\\"" sh $p', "files/*"],
                    cwd=s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            printed = set(r.stdout.decode().splitlines())
            self.assertEqual(printed, {"[files/%s]" % n for n in self.NAMES})
            self.assertEqual([p for p in os.listdir(s.dir) if p.startswith("PWNED")], [])


def gzip_bytes(chunks):
    c = zlib.compressobj(9, zlib.DEFLATED, 31)
    return b"".join(c.compress(x) for x in chunks) + c.flush()


class PackedArchiveBomb(unittest.TestCase):
    def test_gzip_packed_three_times_stops_early_and_leaves_nothing(self):
        # 64 MiB of zeros packed three times: a few hundred bytes whose
        # inner layers unpack to far more than 16 times their size.
        zeros = bytes(1 << 20)
        data = gzip_bytes(zeros for _ in range(64))
        for _ in range(2):
            data = gzip_bytes([data])
        self.assertLess(len(data), 2000)
        with rz.Scratch() as s:
            bomb = s.write("bomb.gz", data)
            started = time.monotonic()
            r = run(["l", bomb], env=s.env)
            self.assertLess(time.monotonic() - started, 5)
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"File too large", r.stderr + r.stdout)
            self.assertIn(b"Unpacking stopped", r.stderr)
            self.assertEqual(os.listdir(s.tmp), [])
            # A higher bound lets it unpack: it is then no archive at all.
            r = run(["l", "--unpack-limit", "100000", bomb], env=s.env)
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"Bad signature", r.stdout + r.stderr)
            self.assertEqual(os.listdir(s.tmp), [])
            r = run(["l", "--unpack-limit=0", bomb], env=s.env)
            self.assertEqual(r.returncode, 2)

    def test_an_honest_packed_archive_of_two_layers_still_reads(self):
        with rz.Scratch() as s:
            inner = rz.archive([rz.member("a.txt", b"hello\n" * 50)])
            packed = s.write("a.rz.gz.gz", gzip_bytes([gzip_bytes([inner])]))
            r = run(["x", packed, s.path("out")], env=s.env)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            with open(s.path("out", "a.txt"), "rb") as f:
                self.assertEqual(f.read(), b"hello\n" * 50)
            self.assertEqual(os.listdir(s.tmp), [])


if __name__ == "__main__":
    unittest.main()
