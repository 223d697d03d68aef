"""The everyday ways of losing a file, each run with the native program and
with qxeng.exe under Wine: a copy onto itself, an add whose path is a typo,
a member named like the archive being read, and a member whose data is
damaged. Each leaves what the user had exactly as it was."""
import os
import sys
import unittest

from safety_lib import rz, snapshot, write

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import qxeng_programs  # noqa: E402

PROGRAMS = qxeng_programs.programs()
OLD_TIME = 600000000


def text(r):
    return (r.stdout + r.stderr).decode("latin-1")


def damaged_archive(s):
    """An archive whose compressed data is changed near its end, where no
    header lies; made by the native program for both."""
    write(s.path("src", "f.txt"), b"new content of the file\n" * 200)
    r = qxeng_programs.native().run(["a", "good.rz", "src"], s.dir)
    assert r.returncode == 0, text(r)
    with open(s.path("good.rz"), "rb") as f:
        g = f.read()
    at = len(g) - 60
    return g[:at] + bytes(b ^ 0x5A for b in g[at:at + 16]) + g[at + 16:]


CASES = {
    # name: (set up in scratch s -> (args, files that must stay), expected text)
    "copy onto itself": (lambda prog, s: (["cp", "-y", "b.txt", "."], [write(s.path("b.txt"), b"data\n")]),
                         "b.txt is the file being copied; not copied"),
    "add of a typo": (lambda prog, s: (["a", "-y", "keep.rz", "typo_path"],
                                       [write(s.path("keep.rz"), b"an archive the user keeps\n")]),
                      "nothing to add; keep.rz is not written"),
    "member named like the archive": (
        lambda prog, s: (["x", "-y", "a.rzo"],
                         [write(s.path("a.rzo"), rz.archive([rz.member("a.rzo", b"not the archive\n"),
                                                             rz.member("other", b"other\n")]))]),
        "a.rzo is the archive being read; not extracted"),
    "damaged data": (
        lambda prog, s: (["x", "-y", "bad.rz", "d"],
                         [write(s.path("bad.rz"), damaged_archive(s)),
                          write(s.path("d", "src", "f.txt"), b"the user's old file\n", OLD_TIME)]),
        "f.txt"),
}


class NothingIsLost(unittest.TestCase):
    def test_each_case_on_each_program(self):
        for prog in PROGRAMS:
            for name, (setup, said) in CASES.items():
                with self.subTest(program=prog.name, case=name), rz.Scratch() as s:
                    args, kept = setup(prog, s)
                    before = {p: snapshot(p) for p in kept}
                    r = prog.run(args, s.dir)
                    self.assertEqual(r.returncode, 1, text(r))
                    self.assertIn(said, text(r))
                    self.assertEqual({p: snapshot(p) for p in kept}, before)
                    left = [n for _, _, files in os.walk(s.dir) for n in files if n.startswith(".qx")]
                    self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
