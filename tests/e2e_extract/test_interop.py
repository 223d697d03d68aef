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


# The repacking of the OS-9 program's level-2 members took their LZH header
# length at its word, two bytes short: the stored bytes are the sound data
# shifted by two. The compressed one cannot decode, so qxeng fails that
# member alone; the stored one is extracted as stored, which is all a
# reader can do.
MISPACKED = {"lha_osk_201_h2_lh5\\gpl-2"}
SHIFTED_STORED = {"lha_osk_201_h2_lh0\\gpl-2.gz"}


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
                bad = [n for n in MISPACKED if n.split("_h")[0] + ".tar" == os.path.basename(a)]
                if bad:
                    self.assertNotEqual(r.returncode, 0, a)
                    self.assertIn(b"1 member not extracted", r.stderr)
                else:
                    self.assertEqual(r.returncode, 0, (a, r.stdout[-500:], r.stderr))
            stored = {}
            for a in archives:
                for n, numbers, d in rz.members_of(a):
                    stored[n.decode("latin-1")] = d
            checked = 0
            for digest, length, method, name in entries:
                hits = [p for p in (target_of(s.path("out", os.path.basename(a)), name)
                                    for a in archives) if os.path.isfile(p)]
                if name in MISPACKED:
                    # A member that does not decode leaves no file behind.
                    self.assertEqual(hits, [], name)
                    continue
                self.assertEqual(len(hits), 1, name)
                with open(hits[0], "rb") as f:
                    data = f.read()
                if name in SHIFTED_STORED:
                    self.assertEqual(data, stored[name], name)
                    continue
                self.assertEqual(len(data), length, name)
                self.assertEqual(hashlib.sha256(data).hexdigest(), digest, name)
                checked += 1
            self.assertEqual(checked + len(MISPACKED) + len(SHIFTED_STORED), len(entries))
            self.assertEqual(os.listdir(s.tmp), [])


if __name__ == "__main__":
    unittest.main()
