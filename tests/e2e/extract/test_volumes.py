"""A member split over two volumes (backup.rzo, then backup02.rzo) arrives
whole, stored or compressed; a missing second volume ends the run in error."""
import hashlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402


def volume(members, last):
    data = bytearray(rz.archive(members))
    if not last:
        data[-4] = ord("0")  # the final trailer's flags back to "0000"
    return bytes(data)


def sample():
    path = os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo", "lh2_222.tar")
    for name, numbers, data in rz.members_of(path):
        if name == b"lh2_222_lh5\\gpl-2":
            return data, numbers[4]
    raise AssertionError("sample member missing")


class SplitMembers(unittest.TestCase):
    def check_split(self, stored, nm1_flag, plain_size, expected):
        cut = len(stored) // 3
        with rz.Scratch() as s:
            s.write("backup.rzo", volume(
                [rz.member("before", b"b"),
                 rz.member("split", stored[:cut], 7 | nm1_flag, plain_size)], last=False))
            s.write("backup02.rzo", volume(
                [rz.member("split", stored[cut:], 15 | nm1_flag, plain_size, start_from=cut),
                 rz.member("after", b"a")], last=True))
            r = rz.run_x(["-v", s.path("backup.rzo"), s.path("out")], env=s.env, cwd=s.dir)
            out = r.stdout.decode("latin-1")
            self.assertEqual(r.returncode, 0, out + r.stderr.decode())
            with open(s.path("out", "split"), "rb") as f:
                self.assertEqual(hashlib.sha256(f.read()).hexdigest(), expected)
            self.assertIn("Writing 0..%d\n" % (cut - 1), out)
            self.assertIn("Writing %d..%d (end)\n" % (cut, len(stored) - 1), out)
            self.assertTrue(os.path.exists(s.path("out", "after")))
            self.assertEqual(os.listdir(s.tmp), [])

    def test_stored_member(self):
        data = bytes(range(256)) * 40
        self.check_split(data, 0, len(data), hashlib.sha256(data).hexdigest())

    def test_compressed_member(self):
        packed, plain = sample()
        # The digest the interop MANIFEST lists for this member.
        self.check_split(packed, 0x100, plain,
                         "8177f97513213526df2cf6184d8ff986c675afb514d4e68a404010521b880643")

    def test_missing_second_volume(self):
        with rz.Scratch() as s:
            s.write("backup.rzo", volume(
                [rz.member("split", b"x" * 100, 7, 300)], last=False))
            r = rz.run_x([s.path("backup.rzo"), s.path("out")], env=s.env, cwd=s.dir)
            self.assertIn(b"Insert disk with ", r.stderr)
            self.assertNotEqual(r.returncode, 0)


if __name__ == "__main__":
    unittest.main()
