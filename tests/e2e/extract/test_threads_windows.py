"""qxeng.exe under Wine decodes members on four threads and does and says
exactly what one thread does: the same files, bytes, times and links, the
same lines and questions in the same order, the same status. The workers
read the archive beside the pass's own reads of it, so a read of theirs that
moved the pass's place in the file would show here as members gone wrong.
Skipped without Wine or the Windows build."""
import os
import random
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import qxeng_programs  # noqa: E402
import rirazo_fixture as rz  # noqa: E402

WINE, WHY = qxeng_programs.wine()


def interop_samples():
    """Compressed whole members of another program's archive, without check
    values: (stored, length)."""
    path = os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo", "lh2_222.tar")
    return [(e.data, e.size_of_file) for e in rz.parse(path)
            if e.kind == 13 and e.nm1 & 0x100 and e.size_of_file > 0]


def make_tree(root):
    """Some hundred files of many sizes and exact times, an empty file, an
    empty directory and a hard link."""
    rng = random.Random(13)
    words = [b"alpha", b"beta", b"gamma", b"delta", b"member", b"volume", b"\t", b"\n"]
    for i in range(160):
        p = os.path.join(root, "d%d" % (i % 7), "s%d" % (i % 3), "f%03d.txt" % i)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        n = rng.choice((1, 40, 900, 5000, 20000))
        data = b" ".join(rng.choice(words) for _ in range(n // 5 + 1))[:n]
        if i % 11 == 0:
            data += bytes(rng.getrandbits(8) for _ in range(2000))  # does not compress
        with open(p, "wb") as f:
            f.write(data)
        t = 978_307_201 + 7919 * i  # odd seconds from 2001 on
        os.utime(p, (t, t))
    open(os.path.join(root, "empty.txt"), "wb").close()
    os.makedirs(os.path.join(root, "nothing", "here"))
    os.link(os.path.join(root, "d1", "s1", "f001.txt"), os.path.join(root, "hard.txt"))
    os.utime(os.path.join(root, "d0", "s0", "f000.txt"), (168_000_007, 168_000_007))  # 1975


def snapshot(top):
    """Every entry under top: kind, bytes, time and link count."""
    out = {}
    for d, dirs, files in os.walk(top):
        for n in dirs + files:
            p = os.path.join(d, n)
            rel = os.path.relpath(p, top)
            if os.path.isdir(p):
                out[rel] = "dir"
            else:
                st = os.stat(p)
                with open(p, "rb") as f:
                    out[rel] = (f.read(), int(st.st_mtime), st.st_nlink)
    return out


@unittest.skipUnless(WINE, "qxeng.exe under Wine: %s" % WHY)
class SameAsOneThreadUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="qx-wine-threads-")
        src = os.path.join(cls.work, "src")
        make_tree(src)
        r = qxeng_programs.native().run(["a", "-q", "own.rz", "src"], cls.work)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(cls.work, "own.rz"), "rb") as f:
            own = bytearray(f.read())
        # Two members of our own archive with a stored byte flipped: their
        # check values fail them, and the files they would replace stay.
        entries = [e for e in rz.parse(bytes(own)) if e.nm1 & 0x100 and len(e.data) > 200]
        cls.flipped = [entries[len(entries) // 3], entries[2 * len(entries) // 3]]
        for e in cls.flipped:
            own[e.end - len(e.data) // 2] ^= 0x20
        # Before them, members of another program's making, with no check
        # values: data that does not decode, data cut short, a name that a
        # later member wants as a directory, a name twice.
        good = interop_samples()
        bad = (b"\xff" * 40, 500)
        short = (good[0][0][: len(good[0][0]) // 2], good[0][1])
        theirs = []
        for i in range(40):
            sample = bad if i in (5, 23) else short if i == 17 else good[i % len(good)]
            theirs.append(rz.member("other/g%02d.txt" % i, sample[0], 13 | 0x100, sample[1]))
        theirs.append(rz.member("other/x", good[0][0], 13 | 0x100, good[0][1]))
        theirs.append(rz.member("other/x/y", good[0][0], 13 | 0x100, good[0][1]))
        theirs.append(rz.member("other/g03.txt", good[1 % len(good)][0], 13 | 0x100, good[1 % len(good)][1]))
        cls.archive = rz.archive(theirs, last=False) + bytes(own)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_both(self, options, answers=b"", existing=()):
        results = []
        for j in ("1", "4"):
            top = tempfile.mkdtemp(dir=self.work)
            with open(os.path.join(top, "a.rz"), "wb") as f:
                f.write(self.archive)
            dest = os.path.join(top, "dest")
            os.makedirs(dest)
            for name, data in existing:
                p = os.path.join(dest, name)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(data)
                os.utime(p, (0, 0))
            r = WINE.run(["x", "-j", j] + list(options) + ["a.rz", "dest"], top, input=answers)
            results.append((r.returncode, r.stdout, r.stderr, snapshot(dest)))
        one, four = results
        self.assertEqual(four[0], one[0], "exit status")
        self.assertEqual(four[1], one[1], "standard output")
        self.assertEqual(four[2], one[2], "messages and questions, in order")
        self.assertEqual(four[3], one[3], "the files left")
        return one

    def test_damaged_members_links_and_replaced_files(self):
        victim = self.flipped[0].name
        existing = [(victim, b"old bytes"), ("src/d2/s2/f002.txt", b"older")]
        status, _, err, files = self.run_both(["-y"], existing=existing)
        self.assertEqual(status, 1, err)
        self.assertEqual(err.count(b"check value does not match"), 2, err)
        self.assertEqual(err.count(b"Unable to extract"), 5, err)
        self.assertIn(b"6 members not extracted", err)
        self.assertEqual(files[os.path.normpath(victim)][0], b"old bytes")
        # What came through is what was archived, times and all.
        broken = {os.path.normpath(e.name) for e in self.flipped}
        # The hard link comes back as a link: both names, one file.
        self.assertEqual(files[os.path.join("src", "hard.txt")][2], 2, "the hard link's link count")
        for rel, want in snapshot(self.work + "/src").items():
            rel = os.path.join("src", rel)
            if want != "dir" and rel not in broken:
                self.assertEqual(files.get(rel, ())[:2], want[:2], rel)

    def test_questions_in_member_order(self):
        existing = [("other/g10.txt", b"older"), ("other/g20.txt", b"older"),
                    ("src/d3/s0/f003.txt", b"older")]
        _, _, err, files = self.run_both([], answers=b"y\nn\ny\ny\ny\n", existing=existing)
        self.assertGreaterEqual(err.count(b"? ["), 4, err)
        self.assertEqual(files[os.path.join("other", "g20.txt")][0], b"older")

    def test_member_lines(self):
        # -v lists each member as it comes: the pass decodes them itself.
        _, out, err, _ = self.run_both(["-v", "-y"])
        self.assertIn(b"g00.txt", out + err)


if __name__ == "__main__":
    unittest.main()
