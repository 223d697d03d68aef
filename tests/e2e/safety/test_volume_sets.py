"""Volume sets never write over what is not theirs: on POSIX a volume keeps
the archive's whole name (backup_monday02.rz), on Windows six characters of
it, and on both a volume name that some other file holds is refused before
any volume takes its name. A set takes its names only when it is complete,
so a set that stops halfway leaves the old one as it was. A set made with
the other platform's names still reads. Run with the native program and with
qxeng.exe under Wine."""
import os
import sys
import unittest

from safety_lib import rz, snapshot, write

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import qxeng_programs  # noqa: E402

PROGRAMS = qxeng_programs.programs()
VOLUME = "20k"
DATA = os.urandom(50000)  # random: stored, three volumes of 20k


def volume_name(prog, base, number):
    stem, ext = os.path.splitext(base)
    if prog.windows:
        stem = stem[:6]
    return "%s%02d%s" % (stem, number, ext)


def text(r):
    return (r.stdout + r.stderr).decode("latin-1")


class VolumeSets(unittest.TestCase):
    def scratch(self, prog):
        s = rz.Scratch().__enter__()
        self.addCleanup(s.__exit__, None, None, None)
        write(s.path("big.bin"), DATA)
        return s

    def run_in(self, prog, s, args, answers=b""):
        return prog.run(args, s.dir, input=answers, env={"TEMP": s.tmp} if not prog.windows else None)

    def extracted(self, prog, s, archive, dest):
        r = self.run_in(prog, s, ["x", "-y", archive, dest])
        self.assertEqual(r.returncode, 0, text(r))
        with open(s.path(dest, "big.bin"), "rb") as f:
            return f.read()

    def own_files(self, s):
        return sorted(n for n in os.listdir(s.dir) if n.startswith(".qx"))

    def check_two_sets(self, prog):
        s = self.scratch(prog)
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "backup_monday.rz", "big.bin"])
        self.assertEqual(r.returncode, 0, text(r))
        monday = {n: snapshot(s.path(n)) for n in os.listdir(s.dir) if n.endswith(".rz")}
        self.assertIn(volume_name(prog, "backup_monday.rz", 3), monday)
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "backup_tuesday.rz", "big.bin"], b"y\n" * 4)
        if prog.windows:
            # backup02.rz is Monday's: Tuesday's set is refused whole.
            self.assertEqual(r.returncode, 1, text(r))
            self.assertIn("backup02.rz is already there and is no volume of backup_tuesday.rz", text(r))
            self.assertFalse(os.path.exists(s.path("backup_tuesday.rz")))
        else:
            self.assertEqual(r.returncode, 0, text(r))
            self.assertEqual(self.extracted(prog, s, "backup_tuesday.rz", "t"), DATA)
        for name, before in monday.items():
            self.assertEqual(snapshot(s.path(name)), before, name)
        self.assertEqual(self.extracted(prog, s, "backup_monday.rz", "m"), DATA)
        self.assertEqual(self.own_files(s), [])
        self.assertEqual(os.listdir(s.tmp), [])

    def check_foreign_file_at_a_volume_name(self, prog):
        s = self.scratch(prog)
        taken = write(s.path(volume_name(prog, "set.rz", 2)), b"the user's own file\n")
        before = snapshot(taken)
        for answers in (["-y"], []):
            with self.subTest(answers=answers):
                r = self.run_in(prog, s, ["a"] + answers + ["-V", VOLUME, "set.rz", "big.bin"], b"y\n" * 4)
                self.assertEqual(r.returncode, 1, text(r))
                self.assertIn("is already there and is no volume of set.rz; nothing is written", text(r))
                self.assertEqual(snapshot(taken), before)
                self.assertFalse(os.path.exists(s.path("set.rz")))
                self.assertFalse(os.path.exists(s.path(volume_name(prog, "set.rz", 3))))
                self.assertEqual(self.own_files(s), [])

    def check_a_set_that_stops_keeps_the_old_one(self, prog):
        s = self.scratch(prog)
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "set.rz", "big.bin"])
        self.assertEqual(r.returncode, 0, text(r))
        names = ["set.rz"] + [volume_name(prog, "set.rz", n) for n in (2, 3)]
        old = {n: snapshot(s.path(n)) for n in names}
        write(s.path("big.bin"), os.urandom(50000))
        # Yes to replacing the archive, no to replacing its second volume:
        # the new set stops there, and none of it takes a name.
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "set.rz", "big.bin"], b"y\nn\n")
        self.assertEqual(r.returncode, 1, text(r))
        self.assertIn("the archive is not complete", text(r))
        self.assertEqual({n: snapshot(s.path(n)) for n in names}, old)
        self.assertEqual(self.own_files(s), [])
        self.assertEqual(self.extracted(prog, s, "set.rz", "o"), DATA)
        # Replacing the old set as a whole is what it is for.
        r = self.run_in(prog, s, ["a", "-y", "-V", VOLUME, "set.rz", "big.bin"])
        self.assertEqual(r.returncode, 0, text(r))
        self.assertNotEqual(self.extracted(prog, s, "set.rz", "n"), DATA)

    def check_the_other_spelling_reads(self, prog):
        s = self.scratch(prog)
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "backup_monday.rz", "big.bin"])
        self.assertEqual(r.returncode, 0, text(r))
        # Renamed as the other platform names them.
        for n in (2, 3):
            mine = volume_name(prog, "backup_monday.rz", n)
            other = "backup%02d.rz" % n if not prog.windows else "backup_monday%02d.rz" % n
            os.rename(s.path(mine), s.path(other))
        self.assertEqual(self.extracted(prog, s, "backup_monday.rz", "o"), DATA)

    def check_files_named_like_volumes(self, prog):
        # The old set's own volumes, about to be replaced, are not stored in
        # the new one; a file of the user's that only has a volume's name
        # (no volume before it goes on to it) is stored like any other.
        s = self.scratch(prog)
        r = self.run_in(prog, s, ["a", "-V", VOLUME, "set.rz", "big.bin"])
        self.assertEqual(r.returncode, 0, text(r))
        notes = volume_name(prog, "set.rz", 9)
        write(s.path(notes), b"my notes\n")
        old_second = volume_name(prog, "set.rz", 2)
        r = self.run_in(prog, s, ["a", "-y", "-V", VOLUME, "set.rz", "big.bin", old_second, notes])
        self.assertEqual(r.returncode, 0, text(r))
        self.assertIn("%s is a volume of the archive itself, not added" % old_second, text(r))
        self.assertNotIn(notes + " is a volume", text(r))
        r = self.run_in(prog, s, ["x", "-y", "set.rz", "out"])
        self.assertEqual(r.returncode, 0, text(r))
        self.assertEqual(sorted(os.listdir(s.path("out"))), sorted(["big.bin", notes]))
        with open(s.path("out", notes), "rb") as f:
            self.assertEqual(f.read(), b"my notes\n")

    def test_each_case_on_each_program(self):
        for prog in PROGRAMS:
            checks = [self.check_two_sets, self.check_the_other_spelling_reads]
            # The rest is the same code on both platforms; Wine is slow to
            # start a program.
            if not prog.windows:
                checks += [self.check_foreign_file_at_a_volume_name, self.check_a_set_that_stops_keeps_the_old_one,
                           self.check_files_named_like_volumes]
            for check in checks:
                with self.subTest(program=prog.name, case=check.__name__):
                    check(prog)


if __name__ == "__main__":
    unittest.main()
