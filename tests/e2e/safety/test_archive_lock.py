"""Two runs that change one archive at once take turns: the second waits,
says so, and then works on what the first one wrote, so no change is lost.
Run with the native program and with qxeng.exe under Wine (where the lock
must not keep the run from putting its own new archive in place)."""
import os
import subprocess
import sys
import time
import unittest

from safety_lib import rz, write

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import qxeng_programs  # noqa: E402

PROGRAMS = qxeng_programs.programs()


def names(path):
    return sorted(n.decode() for n, _, _ in rz.members_of(path))


class SecondWriterWaits(unittest.TestCase):
    def check(self, prog):
        # Wine takes its time to start a program.
        settle = 4.0 if prog.windows else 0.4
        env = dict(os.environ, **(prog.env or {}))
        with rz.Scratch() as s:
            env["TEMP"] = s.tmp
            for n in ("f.txt", "g.txt", "h.txt"):
                write(s.path(n), n.encode())
            r = prog.run(["a", "arch.rz", "f.txt", "g.txt"], s.dir)
            self.assertEqual(r.returncode, 0, r.stderr)
            # The first run reads its list of paths from a pipe the test
            # holds open: it has the archive locked while it waits.
            first = subprocess.Popen(prog.argv + ["u", "arch.rz", "@"], cwd=s.dir, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(settle)
            second = subprocess.Popen(prog.argv + ["d", "arch.rz", "f.txt"], cwd=s.dir, env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(settle)
            self.assertIsNone(second.poll(), "the second run did not wait")
            out1, err1 = first.communicate(b"h.txt\n", timeout=60)
            out2, err2 = second.communicate(timeout=60)
            self.assertEqual(first.returncode, 0, (out1 + err1).decode())
            self.assertEqual(second.returncode, 0, (out2 + err2).decode())
            self.assertIn("arch.rz is being written by another run; waiting for it", (out2 + err2).decode())
            self.assertEqual(names(s.path("arch.rz")), ["g.txt", "h.txt"])
            self.assertEqual(os.listdir(s.tmp), [])

    def test_update_and_delete_at_once_lose_nothing(self):
        for prog in PROGRAMS:
            with self.subTest(prog.name):
                self.check(prog)


if __name__ == "__main__":
    unittest.main()
