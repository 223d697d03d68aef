"""Every member of the interop RIRAZO archives (written from other programs'
LZH data) extracts with qxeng x to exactly the bytes the MANIFEST lists."""
import concurrent.futures
import glob
import hashlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
import qxeng_programs  # noqa: E402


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
        for program in qxeng_programs.programs():
            with self.subTest(program=program.name):
                self.extract_all(program)

    def extract_all(self, program):
        data_dir, entries = manifest()
        archives = sorted(glob.glob(os.path.join(data_dir, "*.tar")))
        self.assertGreater(len(archives), 10)
        with rz.Scratch() as s:
            def extract(a):
                # Relative to the work directory, the same for both programs
                # (a leading "/" marks an option on Windows).
                dest = os.path.join("out", os.path.basename(a))
                return a, program.run(["x", os.path.relpath(a, s.dir), dest], cwd=s.dir, env=s.env)
            # Side by side: each archive has a destination of its own, and the
            # slow start of the Windows program is paid once per worker.
            with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
                for a, r in pool.map(extract, archives):
                    self.assertEqual(r.returncode, 0, (program.name, a, r.stdout[-500:], r.stderr))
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
