"""qxeng x -j N decodes members on N threads and still does and says exactly
what one thread does: the same files, bytes and times, the same lines in the
same order, the same questions asked at the same points, the same status."""
import os
import resource
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402


def interop(name):
    return os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo", name)


def samples():
    """Compressed whole members of another program's archive: (stored, length)."""
    out = []
    for e in rz.parse(interop("lh2_222.tar")):
        if e.kind == 13 and e.nm1 & 0x100 and e.size_of_file > 0:
            out.append((e.data, e.size_of_file))
    return out


def compressed(name, sample, **kw):
    data, length = sample
    return rz.member(name, data, 13 | 0x100, length, **kw)


def snapshot(top):
    """Every entry under top: kind, bytes and modification time."""
    out = {}
    for d, dirs, files in os.walk(top):
        for n in dirs + files:
            p = os.path.join(d, n)
            rel = os.path.relpath(p, top)
            if os.path.isdir(p):
                out[rel] = "dir"
            else:
                with open(p, "rb") as f:
                    out[rel] = (f.read(), int(os.stat(p).st_mtime))
    return out


class SameAsOneThread(unittest.TestCase):
    def run_both(self, members, options=(), answers="", existing=(), open_files=None):
        results = []
        for j in ("1", "4"):
            with rz.Scratch() as s:
                a = s.write("a.rzo", members if isinstance(members, bytes) else rz.archive(members))
                dest = s.path("dest")
                os.makedirs(dest)
                for name, data in existing:
                    s.write(os.path.join("dest", name), data)
                    os.utime(s.path("dest", name), (0, 0))
                limit = None
                if open_files:
                    def limit():
                        resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))
                r = rz.run_x(["-j", j] + list(options) + [a, dest], answers, env=s.env, preexec_fn=limit)
                here = s.dir.encode()
                results.append((r.returncode, r.stdout.replace(here, b"@"), r.stderr.replace(here, b"@"),
                                snapshot(dest), os.listdir(s.tmp)))
        one, four = results
        self.assertEqual(four[0], one[0], "exit status")
        self.assertEqual(four[1], one[1], "standard output")
        self.assertEqual(four[2], one[2], "messages and questions, in order")
        self.assertEqual(four[3], one[3], "the files left")
        self.assertEqual(four[4], [], "temporary files")
        return one

    def test_many_members_with_bad_ones_between(self):
        good = samples()
        self.assertGreater(len(good), 1)
        bad = (b"\xff" * 40, 500)
        short = (good[0][0][: len(good[0][0]) // 2], good[0][1])
        members = []
        for i in range(60):
            sample = good[i % len(good)]
            if i in (7, 31):
                sample = bad
            elif i == 45:
                sample = short
            members.append(compressed("d%d/f%02d.txt" % (i % 5, i), sample))
        members.insert(20, rz.member("plain/stored.txt", b"stored as it is"))
        status, _, err, files, _ = self.run_both(members)
        self.assertNotEqual(status, 0)
        self.assertEqual(err.count(b"Unable to extract"), 3, err)
        self.assertEqual(len([n for n, v in files.items() if v != "dir"]), 58)

    def test_questions_come_in_member_order(self):
        good = samples()
        members = [compressed("a%02d" % i, good[i % len(good)]) for i in range(30)]
        # A name a second time, and targets that exist: each asks as it comes.
        members.append(compressed("a03", good[1 % len(good)]))
        members.append(compressed("sub/x", good[0]))
        existing = [("a10", b"older"), ("a20", b"older"), ("sub/x", b"older")]
        _, _, err, files, _ = self.run_both(members, answers="y\nn\ny\ny\n", existing=existing)
        self.assertEqual(err.count(b"? ["), 4, err)
        self.assertEqual(files["a20"][0], b"older")

    def test_a_member_under_a_name_still_being_decoded(self):
        good = samples()
        # "x" is a file when "x/y" comes: one thread cannot make the
        # directory, and neither may four.
        members = [compressed("x", good[0]), compressed("x/y", good[0]),
                   compressed("z", good[0]), compressed("z", good[1 % len(good)])]
        self.run_both(members, options=["-y"])

    def test_check_values_fail_the_member_alike(self):
        # An archive of our own carries check values: a byte flipped in one
        # member's stored data fails that member, and its old file stays.
        with rz.Scratch() as s:
            src = s.path("src")
            os.makedirs(src)
            for i in range(8):
                with open(os.path.join(src, "f%d.txt" % i), "wb") as f:
                    f.write((b"line %d of a file that compresses\n" % i) * (200 + 50 * i))
            made = subprocess.run([rz.qxeng(), "a", "-q", s.path("a.rz"), "src"], cwd=s.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(made.returncode, 0, made.stderr)
            with open(s.path("a.rz"), "rb") as f:
                data = bytearray(f.read())
        entries = rz.parse(bytes(data))
        victim = entries[len(entries) // 2]
        self.assertTrue(victim.nm1 & 0x100)
        data[victim.end - 40] ^= 0x10
        _, _, err, files, _ = self.run_both(bytes(data), existing=[(victim.name, b"old bytes")],
                                            options=["-y"])
        self.assertIn(b"check value does not match", err)
        self.assertEqual(files[victim.name][0], b"old bytes")

    def test_few_open_files_allowed(self):
        # Each member ahead holds its new file open: where the system allows
        # few, the later members still open theirs, as with one thread.
        with rz.Scratch() as s:
            src = s.path("src")
            os.makedirs(src)
            for i in range(120):
                with open(os.path.join(src, "f%03d.txt" % i), "wb") as f:
                    f.write(b"".join(b"%d line %d of a file\n" % (i, n) for n in range(6000)))
            made = subprocess.run([rz.qxeng(), "a", "-q", s.path("a.rz"), "src"], cwd=s.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(made.returncode, 0, made.stderr)
            with open(s.path("a.rz"), "rb") as f:
                data = f.read()
        status, _, err, files, _ = self.run_both(data, open_files=24)
        self.assertEqual(status, 0, err)
        self.assertEqual(len([n for n, v in files.items() if v != "dir"]), 120)

    def test_members_after_a_link_the_archive_made(self):
        # Once the archive has made a link, every later member's way is
        # checked for it; the members are still decoded ahead and come out
        # as with one thread, names already being decoded included.
        with rz.Scratch() as s:
            tree = s.path("tree")
            os.makedirs(os.path.join(tree, "a", "deep"))
            os.symlink("a", os.path.join(tree, "0link"))
            text = b"".join(b"line %d of a file that compresses\n" % i for i in range(400))
            for i in range(40):
                s.write(os.path.join("tree", "a" if i % 2 else "a/deep", "f%02d.txt" % i), text + b"%d" % i)
            a = s.path("made.rzo")
            r = subprocess.run([rz.qxeng(), "a", "-q", "-j", "1", a, "0link", "a"], cwd=tree,
                               capture_output=True, env=s.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(a, "rb") as f:
                made = f.read()
        names = [e.name for e in rz.parse(made)]
        self.assertEqual(names[0], "0link", names)
        self.assertTrue(any(e.nm1 & 0x100 for e in rz.parse(made)))
        status, _, err, files, _ = self.run_both(made)
        self.assertEqual(status, 0, err)
        self.assertEqual(len([n for n, v in files.items() if v != "dir"]), 40)

    def test_an_interrupt_leaves_no_half_file(self):
        # Interrupted at any point, every target is whole or not there, and
        # no temporary file is left: the workers never take the signal
        # while the pass's thread makes and registers files.
        import random
        import signal
        import time
        with rz.Scratch() as s:
            src = s.path("src")
            for d in range(30):
                os.makedirs(os.path.join(src, "d%02d" % d))
                for i in range(60):
                    with open(os.path.join(src, "d%02d" % d, "f%02d.txt" % i), "wb") as f:
                        f.write(b"".join(b"%d %d line %d\n" % (d, i, n) for n in range(400 + 50 * i)))
            made = subprocess.run([rz.qxeng(), "a", "-q", s.path("a.rz"), "src"], cwd=s.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(made.returncode, 0, made.stderr)
            want = snapshot(src)
            rng = random.Random(5)
            for run in range(30):
                out = s.path("out%d" % run)
                os.makedirs(out)
                p = subprocess.Popen([rz.qxeng(), "x", "-q", "-y", "-j", "4", s.path("a.rz"), out],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=s.env)
                time.sleep(rng.uniform(0.01, 0.15))
                p.send_signal(signal.SIGTERM if run % 2 else signal.SIGINT)
                p.wait(timeout=60)
                got = snapshot(os.path.join(out, "src")) if os.path.isdir(os.path.join(out, "src")) else {}
                for name, value in got.items():
                    self.assertFalse(os.path.basename(name).startswith(".qx"), "run %d: %s left" % (run, name))
                    if value != "dir":
                        self.assertEqual(value[0], want[name][0], "run %d: %s is not whole" % (run, name))

    def test_verbose_lines_and_bad_thread_counts(self):
        good = samples()
        members = [compressed("v%02d" % i, good[i % len(good)]) for i in range(12)]
        self.run_both(members, options=["-v"])
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive(members))
            for bad in ("0", "x", "65", ""):
                r = rz.run_x(["-j", bad, a, s.path("d")], env=s.env)
                self.assertEqual(r.returncode, 2, bad)


if __name__ == "__main__":
    unittest.main()
