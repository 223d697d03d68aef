"""Every member of the interop RIRAZO archives (written from other programs'
LZH data) extracts with qxeng x to exactly the bytes the MANIFEST lists."""
import glob
import hashlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402


def manifest():
    data_dir = os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo")
    entries = []
    with open(os.path.join(data_dir, "MANIFEST"), encoding="latin-1") as f:
        for line in f:
            digest, length, method, name = line.rstrip("\n").split("\t")
            entries.append((digest, int(length), method, name))
    return data_dir, entries


def target_of(dest, stored):
    # Either separator separates; empty components (a doubled one) vanish.
    parts = [p for p in stored.replace("\\", "/").split("/") if p]
    return os.path.join(dest, *parts)


class InteropExtraction(unittest.TestCase):
    def test_every_member_extracts_to_the_listed_bytes(self):
        data_dir, entries = manifest()
        archives = sorted(glob.glob(os.path.join(data_dir, "*.tar")))
        self.assertGreater(len(archives), 10)
        with rz.Scratch() as s:
            for a in archives:
                dest = s.path("out", os.path.basename(a))
                r = rz.run_x([a, dest], env=s.env)
                self.assertEqual(r.returncode, 0, (a, r.stdout[-500:], r.stderr))
            checked = 0
            for digest, length, method, name in entries:
                hits = [p for p in (target_of(s.path("out", os.path.basename(a)), name)
                                    for a in archives) if os.path.isfile(p)]
                self.assertEqual(len(hits), 1, name)
                with open(hits[0], "rb") as f:
                    data = f.read()
                self.assertEqual(len(data), length, name)
                self.assertEqual(hashlib.sha256(data).hexdigest(), digest, name)
                checked += 1
            self.assertEqual(checked, len(entries))
            self.assertEqual(os.listdir(s.tmp), [])


if __name__ == "__main__":
    unittest.main()
