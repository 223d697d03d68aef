"""Member names never lead qxeng x outside the destination directory, and the
engine's temporary files cannot be turned against the user."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402


def listing(top):
    out = set()
    for d, dirs, files in os.walk(top):
        for n in dirs + files:
            out.add(os.path.relpath(os.path.join(d, n), top))
    return out


class NamesStayInside(unittest.TestCase):
    def test_dot_dot_names_are_skipped_and_absolute_names_land_inside(self):
        with rz.Scratch() as s:
            unique = os.path.basename(s.dir)
            names = [
                ("../evil1.txt", None),
                ("foo/../../evil2.txt", None),
                ("foo\\..\\..\\evil3.txt", None),
                ("..", None),
                ("/tmp/%s_abs.txt" % unique, "tmp/%s_abs.txt" % unique),
                ("C:\\x.txt", "x.txt"),
                ("C:y.txt", "y.txt"),
                ("\\\\server\\share\\z.txt", "server/share/z.txt"),
                ("fine\\ok.txt", "fine/ok.txt"),
            ]
            a = s.write("evil.rzo", rz.archive(
                [rz.member(n, ("member %d\n" % i).encode()) for i, (n, _) in enumerate(names)]))
            dest = s.path("deep", "dest")
            before = listing(s.dir) | {"deep", "deep/dest"}
            r = rz.run_x([a, dest], env=s.env)
            out = r.stderr.decode("latin-1")

            # Nothing new anywhere but under the destination.
            outside = {p for p in listing(s.dir) - before if not p.startswith("deep/dest")}
            self.assertEqual(outside, set(), out)
            self.assertFalse(os.path.exists("/tmp/%s_abs.txt" % unique))
            self.assertEqual(listing(s.path("deep")) - {"dest"},
                             {"dest/" + p for p in listing(dest)})

            for i, (name, inside) in enumerate(names):
                if inside is None:
                    if name != "..":
                        # Reported in the system's own spelling of the name.
                        self.assertIn("Skipping %s" % name.replace("\\", os.sep), out)
                    continue
                with open(os.path.join(dest, inside), "rb") as f:
                    self.assertEqual(f.read(), ("member %d\n" % i).encode())
            self.assertEqual(sorted(p for p in listing(dest) if os.path.isfile(os.path.join(dest, p))),
                             sorted(i for _, i in names if i))
            # Refused members make the run fail, but every other member arrived.
            self.assertNotEqual(r.returncode, 0)
            self.assertIn(b"not extracted", r.stderr)

    def test_lha_regression_names_repacked(self):
        # The names of the dot-dot regression archive of the LHA suite.
        with rz.Scratch() as s:
            a = s.write("dotdot.rzo", rz.archive([rz.member("../evil1.txt", b"1"),
                                                 rz.member("foo/../../evil2.txt", b"2")]))
            dest = s.path("a", "b", "dest")
            r = rz.run_x([a, dest], env=s.env)
            self.assertNotEqual(r.returncode, 0)
            for p in ("a/b/evil1.txt", "a/evil2.txt", "a/b/dest/evil1.txt", "evil1.txt"):
                self.assertFalse(os.path.exists(s.path(p)), p)


class TemporaryFiles(unittest.TestCase):
    def test_compressed_members_leave_no_temporary_file(self):
        data_dir = os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo")
        with rz.Scratch() as s:
            r = rz.run_x([os.path.join(data_dir, "lh2_222.tar"), s.path("out")], env=s.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(os.listdir(s.tmp), [])

    def test_unusable_temporary_directory_is_reported(self):
        # A whole compressed member needs no temporary file; the parts of
        # one split over volumes meet in one, so they cannot arrive.
        data_dir = os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo")
        with rz.Scratch() as s:
            members = []
            for e in rz.parse(os.path.join(data_dir, "lh2_222.tar")):
                m = rz.member(e.raw_name, e.data, e.nm1, e.size_of_file, e.start_from,
                              e.tartime, e.tardate, e.attr)
                if e.kind == 13 and e.nm1 & 0x100 and len(e.data) > 2:
                    cut = len(e.data) // 2
                    members.append(dict(m, data=e.data[:cut], nm1=(e.nm1 & ~0xFF) | 7))
                    members.append(dict(m, data=e.data[cut:], nm1=(e.nm1 & ~0xFF) | 15,
                                        start_from=cut))
                else:
                    members.append(m)
            a = s.write("split.rzo", rz.archive(members))
            env = dict(s.env, TEMP=s.path("no", "such", "dir"))
            r = rz.run_x([a, s.path("out")], env=env)
            err = r.stderr.decode("latin-1")
            self.assertIn("Error opening temporary file " + s.path("no", "such", "dir"), err)
            self.assertIn("Check TEMP or TMP environment variable.", err)
            self.assertIn(b"Unable to open: ", r.stderr)
            # Stored members still arrive; the compressed ones are counted.
            self.assertTrue(os.path.isfile(s.path("out", "lh2_222_lh0", "gpl-2.gz")))
            self.assertNotEqual(r.returncode, 0)


if __name__ == "__main__":
    unittest.main()
