"""qxeng x as a user runs it: answers on the terminal or for all with -y / -n,
quiet and verbose output, member selection, and the exit status."""
import os
import resource
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import rirazo_fixture as rz  # noqa: E402

MEMBER_TIME = time.mktime((1995, 6, 15, 12, 0, 0, 0, 0, -1))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def interop(name):
    return os.path.join(rz.source_dir(), "tests", "interop", "data", "rirazo", name)


def compressed_sample():
    for name, numbers, data in rz.members_of(interop("lh2_222.tar")):
        if name == b"lh2_222_eas\\Apply-Ea.Cmd":
            return data, numbers[4]
    raise AssertionError("sample member missing")


class ExistingTargets(unittest.TestCase):
    """Two existing targets: "old" older than its member, "new" newer."""

    def run_case(self, options, answers=""):
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("old", b"from archive 1"),
                                             rz.member("new", b"from archive 2")]))
            dest = s.path("dest")
            for n, offset in (("old", -1000), ("new", 1000)):
                p = s.write(os.path.join("dest", n), b"on disk")
                os.utime(p, (MEMBER_TIME + offset, MEMBER_TIME + offset))
            r = rz.run_x(options + [a, dest], answers, env=s.env)
            contents = {n: read(os.path.join(dest, n)) for n in ("old", "new")}
            return r, contents

    def test_answers_for_all_and_per_question(self):
        cases = [
            # options, stdin, questions put, old written, new written
            (["-y"], "", 0, True, True),
            (["-n"], "", 0, False, False),
            ([], "", 2, True, False),          # defaults: overwrite yes, newer: skip
            ([], "n\nn\n", 2, False, True),
            ([], "N\nN\n", 2, False, True),
        ]
        for options, stdin, asked, old_written, new_written in cases:
            with self.subTest(options=options, stdin=stdin):
                r, contents = self.run_case(options, stdin)
                # Questions go to stderr, where a redirected stdout cannot hide them.
                out = r.stderr.decode("latin-1")
                self.assertEqual(r.returncode, 0, out + r.stderr.decode())
                self.assertEqual(out.count("? ["), asked, out)
                self.assertEqual(contents["old"] == b"from archive 1", old_written, out)
                self.assertEqual(contents["new"] == b"from archive 2", new_written, out)

    def test_verbose_shows_skipped_members_and_quiet_hides_writing_lines(self):
        r, _ = self.run_case(["-n", "-v"])
        self.assertIn(b"Skipping ", r.stderr)
        r, _ = self.run_case(["-n"])
        self.assertNotIn(b"Skipping ", r.stderr)
        r, _ = self.run_case(["-y", "-q"])
        self.assertNotIn(b" x ", r.stdout)
        # Quiet by default, as tar is; the member lines are -v's.
        r, _ = self.run_case(["-y"])
        self.assertEqual(r.stdout + r.stderr, b"")
        r, _ = self.run_case(["-y", "-v"])
        self.assertIn(b" x ", r.stdout)


class NamesMetTwice(unittest.TestCase):
    def test_a_name_met_again_in_a_new_directory_is_asked_about(self):
        # The first "sub/f" is written with no look at its name, in a
        # directory the run made; the second must still find it there and
        # ask. "sub/F" is another name here, though it spells the same on a
        # case-blind file system.
        data, size = compressed_sample()
        packed = dict(data=data, nm1=269, size_of_file=size)
        members = [rz.member("sub/a", b"a"), rz.member("sub/f", **packed), rz.member("sub/F", **packed),
                   rz.member("sub/f", **packed)]
        for options, stdin, asked in (([], "y\n", 1), ([], "n\n", 1), (["-y"], "", 0), (["-n"], "", 0)):
            with self.subTest(options=options, stdin=stdin), rz.Scratch() as s:
                r = rz.run_x(options + [s.write("a.rzo", rz.archive(members)), s.path("dest")], stdin, env=s.env)
                out = r.stderr.decode("latin-1")
                self.assertEqual(r.returncode, 0, out)
                self.assertEqual(out.count("/sub/f equivalent, skip ?"), asked, out)
                self.assertEqual(out.count("? ["), asked, out)
                twin = read(s.path("dest", "sub", "F"))
                self.assertEqual(len(twin), size)
                self.assertEqual(read(s.path("dest", "sub", "f")), twin)


class Output(unittest.TestCase):
    def test_verbose_progress_for_compressed_members_and_selection(self):
        packed, plain = compressed_sample()
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("c.cmd", packed, 269, plain),
                                             rz.member("keep.txt", b"k"),
                                             rz.member("drop.dat", b"d")]))
            r = rz.run_x(["-v", "-s", "*.cmd", "-s", "*.txt", a, s.path("d")], env=s.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn(b" x " + s.path("d", "c.cmd").encode(), r.stdout)
            # No terminal here: no progress display in the pipes.
            self.assertNotIn(b"Uncompressing", r.stdout + r.stderr)
            self.assertEqual(os.path.getsize(s.path("d", "c.cmd")), plain)
            self.assertTrue(os.path.exists(s.path("d", "keep.txt")))
            self.assertFalse(os.path.exists(s.path("d", "drop.dat")))
            # Files carry the member's time.
            self.assertEqual(os.stat(s.path("d", "keep.txt")).st_mtime, MEMBER_TIME)

    def test_default_destination_is_the_current_directory(self):
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("sub\\here.txt", b"here")]))
            os.mkdir(s.path("cwd"))
            r = rz.run_x([a], env=s.env, cwd=s.path("cwd"))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(read(s.path("cwd", "sub", "here.txt")), b"here")

    def test_archive_from_standard_input(self):
        # "--" ends the options, so that "-" is the archive: standard input.
        with rz.Scratch() as s:
            data = rz.archive([rz.member("piped.txt", b"through a pipe")])
            r = rz.run_x(["-y", "--", "-", s.path("d")], answers=data, env=s.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(read(s.path("d", "piped.txt")), b"through a pipe")

    def test_usage_errors(self):
        for args in ([], ["-y", "-n", "a"], ["a", "b", "c"], ["-Z", "a"]):
            with self.subTest(args=args):
                self.assertEqual(rz.run_x(args).returncode, 2)


class Failures(unittest.TestCase):
    def test_corrupt_member_fails_the_run_but_the_rest_arrives(self):
        packed, plain = compressed_sample()
        with rz.Scratch() as s:
            junk = bytes((i * 73 + 11) & 0xFF for i in range(len(packed)))
            a = s.write("a.rzo", rz.archive([rz.member("cut", packed[:len(packed) // 2], 269, plain),
                                             rz.member("junk", junk, 269, plain),
                                             rz.member("fine", b"fine")]))
            r = rz.run_x([a, s.path("d")], env=s.env)
            self.assertNotEqual(r.returncode, 0)
            self.assertEqual(read(s.path("d", "fine")), b"fine")
            out = r.stderr.decode("latin-1")
            self.assertIn("Unable to extract " + s.path("d", "cut"), out)
            self.assertIn("Unable to extract " + s.path("d", "junk"), out)
            self.assertIn("qxeng: ", out)
            # A member that fails leaves nothing half-written behind.
            self.assertEqual(sorted(os.listdir(s.path("d"))), ["fine"])
            self.assertIn(b"2 members not extracted", r.stderr)

    def test_damaged_compressed_data_never_crashes_or_hangs(self):
        # Bytes of every compressed member of a real archive changed at
        # spread-out places: each run ends on its own with status 0 or 1.
        source = interop("lha213.tar")
        original = read(source)
        spans = []
        pos = 0
        for name, numbers, data in rz.members_of(source):
            at = original.index(data, pos)
            if numbers[2] & 0x100 and data:
                spans.append((at, len(data)))
            pos = at + len(data)
        self.assertTrue(spans)
        with rz.Scratch() as s:
            for k in range(24):
                at, n = spans[k % len(spans)]
                damaged = bytearray(original)
                for j in range(1 + k % 3):
                    damaged[at + (k * 7919 + j * 104729) % n] ^= 0x5A + k
                a = s.write("d%d.tar" % k, bytes(damaged))
                r = rz.run_x(["-y", a, s.path("out%d" % k)], env=s.env)
                self.assertIn(r.returncode, (0, 1), (k, r.stderr[-300:]))
                # Never longer than the member says, whatever the damage.
                for name, numbers, _ in rz.members_of(source):
                    p = os.path.join(s.path("out%d" % k), *name.decode("latin-1").split("\\"))
                    if os.path.isfile(p):
                        self.assertLessEqual(os.path.getsize(p), numbers[4], (k, name))

    def test_archive_cut_inside_member_data(self):
        with rz.Scratch() as s:
            whole = rz.archive([rz.member("big", b"x" * 5000)])
            a = s.write("a.rzo", whole[:2000])
            r = rz.run_x([a, s.path("d")], env=s.env)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn(b"Unexpected end of file", r.stderr)

    def test_write_that_fails_asks_to_retry_and_no_gives_write_failed(self):
        block = 65488
        with rz.Scratch() as s:
            data = rz.archive([rz.member("big", b"b" * (3 * block)), rz.member("after", b"a")])
            a = s.write("a.rzo", data)
            # The first piece of member data is what the archive's read buffer
            # holds after the header; a limit of exactly that many bytes makes
            # the next write fail outright (rather than come up short).
            header = data.index(b"bbbb")
            limit = block - header

            def limit_file_size():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            r = rz.run_x([a, s.path("d")], "y\nn\n", env=s.env, preexec_fn=limit_file_size)
            out = r.stderr.decode("latin-1")
            self.assertEqual(out.count("Unable to write %d bytes. " % block), 2, out)
            self.assertIn(", retry ? [y/N]", out)
            # The failed member is named with the system's reason; the pass
            # goes on to the members that may still fit.
            self.assertIn("%s: File too large; not extracted." % s.path("d", "big"), out)
            self.assertNotEqual(r.returncode, 0)
            self.assertFalse(os.path.exists(s.path("d", "big")))
            self.assertEqual(read(s.path("d", "after")), b"a")


class LinkMembers(unittest.TestCase):
    def test_links_of_a_unix_tar_archive_are_made_as_links(self):
        import tarfile
        with rz.Scratch() as s:
            s.write("src/file.txt", b"content")
            t = s.path("links.tar")
            with tarfile.open(t, "w", format=tarfile.USTAR_FORMAT) as tf:
                tf.add(s.path("src", "file.txt"), arcname="file.txt")
                info = tarfile.TarInfo("sym")
                info.type = tarfile.SYMTYPE
                info.linkname = "file.txt"
                tf.addfile(info)
                info = tarfile.TarInfo("hard")
                info.type = tarfile.LNKTYPE
                info.linkname = "file.txt"
                tf.addfile(info)
            r = rz.run_x(["-v", t, s.path("d")], env=s.env)
            out = r.stdout.decode("latin-1")
            self.assertEqual(r.returncode, 0, out + r.stderr.decode())
            self.assertIn("symbolic link to file.txt\n", out)
            self.assertIn("linked to file.txt\n", out)
            self.assertEqual(read(s.path("d", "file.txt")), b"content")
            self.assertEqual(os.readlink(s.path("d", "sym")), "file.txt")
            self.assertFalse(os.path.islink(s.path("d", "hard")))
            self.assertTrue(os.path.samefile(s.path("d", "hard"), s.path("d", "file.txt")))
            # A link made again replaces the file at its name; it never
            # opens (and so empties) it, nor the file it links to.
            os.unlink(s.path("d", "hard"))
            s.write("d/hard", b"kept")
            r = rz.run_x(["-y", t, s.path("d")], env=s.env)
            self.assertTrue(os.path.samefile(s.path("d", "hard"), s.path("d", "file.txt")))
            self.assertEqual(read(s.path("d", "file.txt")), b"content")


if __name__ == "__main__":
    unittest.main()
