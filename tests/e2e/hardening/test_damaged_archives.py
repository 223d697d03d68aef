"""Damaged archives are read on: every intact member after the damage is
extracted, the damaged one is named, and the run does not end as a success."""
import io
import os
import subprocess
import sys
import tarfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "extract"))
import rirazo_fixture as rz  # noqa: E402
from rirazo_fixture import SIGNATURE  # noqa: E402

MEMBERS = [("one.txt", b"first\n"), ("two.txt", b"second\n" * 20),
           ("three.txt", b"third\n"), ("four.txt", b"fourth\n" * 3)]


def damaged(how):
    """The four members, the second one damaged as told."""
    data = bytearray(rz.archive([rz.member(n, d) for n, d in MEMBERS]))
    second = data.index(rz.SIGNATURE, 1)
    if how == "signature":
        data[second + 3] ^= 0x20
    elif how == "numbers":
        # A size no 32-bit field holds.
        numbers = data.index(b"\r\n", data.index(b"\r\n", second) + 2) + 2
        fields = data[numbers:data.index(b"\r\n", numbers)].split(b" ")
        fields[3] = b"99999999999"
        data[numbers:data.index(b"\r\n", numbers)] = b" ".join(fields)
    elif how == "overflow":
        name = data.index(b"\r\n", second) + 2
        data[name:name] = b"n" * 400
    return bytes(data)


class ReadOn(unittest.TestCase):
    def test_members_after_the_damage_are_extracted_with_yes(self):
        for how in ("signature", "numbers", "overflow"):
            with self.subTest(how=how), rz.Scratch() as s:
                a = s.write("d.rz", damaged(how))
                dest = s.path("out")
                r = rz.run_x(["-y", a, dest], env=s.env)
                out = (r.stdout + r.stderr).decode("latin-1")
                self.assertEqual(r.returncode, 1, out)
                for name, data in MEMBERS:
                    if name == "two.txt":
                        self.assertFalse(os.path.exists(os.path.join(dest, name)), out)
                        continue
                    with open(os.path.join(dest, name), "rb") as f:
                        self.assertEqual(f.read(), data, out)
                self.assertIn("Error recovery successful", out)
                # The damaged member is named (its name line is intact, or
                # begins intact where it is too long).
                self.assertRegex(out, r"qxeng: (n+)?two\.txt|qxeng: n{100}", out)

    def test_recovery_stops_at_the_nearest_signature_of_either_version(self):
        # A member written by the older version (its signature, and no level
        # or system in its numbers line) between the damage and one of the
        # current version: reading on must start at the older one, not pass
        # over it to the next current signature.
        old_signature = SIGNATURE.replace(b"VER 1.00", b"VER 0.99")
        for old_members in ((2,), (2, 3)):
            with self.subTest(old_members=old_members), rz.Scratch() as s:
                data = bytearray(rz.archive([rz.member(n, d) for n, d in MEMBERS]))
                starts = [i for i in range(len(data)) if data.startswith(rz.SIGNATURE, i)]
                for k in sorted(old_members, reverse=True):
                    numbers = data.index(b"\r\n", starts[k] + len(SIGNATURE) + 2) + 2
                    end = data.index(b"\r\n", numbers)
                    data[numbers:end] = b" ".join(data[numbers:end].split(b" ")[2:])
                    data[starts[k]:starts[k] + len(old_signature)] = old_signature
                data[starts[1] + 3] ^= 0x20
                a = s.write("mixed.rz", bytes(data))
                dest = s.path("out")
                r = rz.run_x(["-y", a, dest], env=s.env)
                out = (r.stdout + r.stderr).decode("latin-1")
                self.assertEqual(r.returncode, 1, out)
                for name, content in MEMBERS:
                    if name != "two.txt":
                        with open(os.path.join(dest, name), "rb") as f:
                            self.assertEqual(f.read(), content, out)

    def test_without_an_answer_the_pass_ends_at_the_damage(self):
        with rz.Scratch() as s:
            a = s.write("d.rz", damaged("signature"))
            dest = s.path("out")
            r = rz.run_x([a, dest], env=s.env)
            out = (r.stdout + r.stderr).decode("latin-1")
            self.assertEqual(r.returncode, 1, out)
            self.assertIn("try to proceed ? [y/N]", out)
            self.assertIn("two.txt Bad signature", out)
            self.assertTrue(os.path.exists(os.path.join(dest, "one.txt")))
            self.assertFalse(os.path.exists(os.path.join(dest, "three.txt")))


class EndsAreErrors(unittest.TestCase):
    def test_unix_tar_with_a_bad_first_header_asks_for_no_volume(self):
        buf = io.BytesIO()
        with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as t:
            info = tarfile.TarInfo("a.txt")
            info.size = 3
            t.addfile(info, io.BytesIO(b"abc"))
        data = bytearray(buf.getvalue())
        data[148:156] = b"0000000\0"  # the header's checksum no longer fits
        with rz.Scratch() as s:
            a = s.write("bad.tar", bytes(data))
            r = rz.run_x([a, s.path("out")], env=s.env)
            out = (r.stdout + r.stderr).decode("latin-1")
            self.assertEqual(r.returncode, 1, out)
            self.assertNotIn("Insert disk", out)

    def test_unix_tar_of_members_all_passed_over_asks_for_no_volume(self):
        # No member is read whole, so the walk never sees one end: it must
        # still know that a Unix tar has no next volume.
        for kinds in ([tarfile.FIFOTYPE], [tarfile.FIFOTYPE, tarfile.CHRTYPE]):
            with self.subTest(kinds=kinds), rz.Scratch() as s:
                buf = io.BytesIO()
                with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as t:
                    for i, kind in enumerate(kinds):
                        info = tarfile.TarInfo("special%d" % i)
                        info.type = kind
                        t.addfile(info)
                a = s.write("special.tar", buf.getvalue())
                r = rz.run_x([a, s.path("out")], env=s.env)
                out = (r.stdout + r.stderr).decode("latin-1")
                self.assertEqual(r.returncode, 1, out)
                self.assertIn("special0: a fifo, which is not extracted, passed over", out)
                self.assertNotIn("Insert disk", out)
                self.assertNotIn("Unable to open", out)

    def test_a_continued_part_as_the_last_member_is_an_error(self):
        for nm1 in (7, 7 | 256):
            with self.subTest(nm1=nm1), rz.Scratch() as s:
                a = s.write("cut.rz", rz.archive([
                    rz.member("whole.txt", b"whole\n"),
                    rz.member("half.txt", b"first half ", nm1=nm1, size_of_file=22)]))
                r = rz.run_x([a, s.path("out")], env=s.env)
                out = (r.stdout + r.stderr).decode("latin-1")
                self.assertEqual(r.returncode, 1, out)
                self.assertIn("half.txt is not complete", out)
                self.assertTrue(os.path.exists(s.path("out", "whole.txt")))


def run_verb(verb, args, env):
    """qxeng verb args, no terminal: (exit status, stdout and stderr)."""
    r = subprocess.run([rz.qxeng(), verb] + list(args), stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=env)
    return r.returncode, (r.stdout + r.stderr).decode("latin-1")


def line_ends(data, start):
    """Where the signature, name and numbers lines of the member whose
    signature is at start end (the offset of each CR)."""
    sig = data.index(b"\r\n", start)
    name = data.index(b"\r\n", sig + 2)
    return sig, name, data.index(b"\r\n", name + 2)


class DamageInTheLastMember(unittest.TestCase):
    """A header line of the last member that runs past its limit (the CR
    that ends its numbers line damaged, data without a CR after it): with
    nothing after it to read on at, the damage stands whether or not the
    user said to read on."""

    def test_the_damage_is_reported_and_the_run_fails(self):
        layouts = {
            "the only member": [("last.txt", b"2" * 400)],
            "after intact members": [("one.txt", b"first\n"), ("two.txt", b"second\n"),
                                     ("last.txt", b"2" * 400)],
        }
        for layout, members in layouts.items():
            data = bytearray(rz.archive([rz.member(n, d) for n, d in members]))
            numbers_end = line_ends(data, data.rindex(rz.SIGNATURE))[2]
            data[numbers_end] = ord("-")
            for answer in ("-y", "-n"):
                for verb in ("v", "l", "x"):
                    with self.subTest(layout=layout, verb=verb, answer=answer), rz.Scratch() as s:
                        a = s.write("d.rz", bytes(data))
                        dest = s.path("out")
                        status, out = run_verb(verb, [answer, a] + ([dest] if verb == "x" else []), s.env)
                        self.assertEqual(status, 1, out)
                        self.assertIn("Buffer overflow", out)
                        if verb == "v":
                            self.assertIn("DAMAGED", out)
                        if verb == "x":
                            self.assertFalse(os.path.exists(os.path.join(dest, "last.txt")), out)
                            for name, content in members[:-1]:
                                with open(os.path.join(dest, name), "rb") as f:
                                    self.assertEqual(f.read(), content, out)


class NulInAHeaderLine(unittest.TestCase):
    """One NUL byte in a header line: the text would end there, and what is
    left of a numbers line passes for one of the plain format, without the
    header check its fields carried. The header is damaged: the member is
    not extracted, the members after it are."""

    CASES = [
        # (line, the member's extension fields, where the NUL goes in it)
        ("signature", "", lambda line: len(line)),
        ("name", "", lambda line: 2),
        ("numbers", "m=100751 t=1234567891", lambda line: line.index(b" m=")),
        ("numbers", "", lambda line: len(line)),
    ]

    def test_the_header_is_damaged(self):
        for which, fields, where in self.CASES:
            members = [rz.member("one.txt", b"first\n"),
                       rz.member("damaged.txt", b"second\n" * 20, fields=fields),
                       rz.member("three.txt", b"third\n")]
            data = bytearray(rz.archive(members))
            start = data.index(rz.SIGNATURE, 1)
            ends = line_ends(data, start)
            begins = {"signature": start, "name": ends[0] + 2, "numbers": ends[1] + 2}[which]
            end = ends[("signature", "name", "numbers").index(which)]
            at = begins + where(bytes(data[begins:end]))
            if at == end:
                data[at:at] = b"\0"  # after the line's last character
            else:
                data[at] = 0
            with self.subTest(line=which, fields=fields), rz.Scratch() as s:
                a = s.write("nul.rz", bytes(data))
                status, out = run_verb("v", [a], s.env)
                self.assertEqual(status, 1, out)
                self.assertIn("DAMAGED", out)
                dest = s.path("out")
                status, out = run_verb("x", ["-y", a, dest], s.env)
                self.assertEqual(status, 1, out)
                self.assertEqual(sorted(os.listdir(dest)), ["one.txt", "three.txt"], out)


class PartsThatDoNotAddUp(unittest.TestCase):
    """A whole stored member whose part length is not its file's length:
    verifying calls it damaged, and extracting fails it too, leaving the
    file already at its name as it was."""

    def test_extraction_fails_the_member(self):
        data = b"0123456789"
        cases = [
            ("shorter file, no check values", 5, ""),
            ("longer file, no check values", 50, ""),
            ("shorter file, its check value over its length", 5, "f=%08x" % zlib.crc32(data[:5])),
        ]
        for label, size_of_file, fields in cases:
            with self.subTest(label), rz.Scratch() as s:
                a = s.write("sizes.rz", rz.archive([
                    rz.member("f", data, size_of_file=size_of_file, fields=fields),
                    rz.member("after.txt", b"after\n")]))
                status, out = run_verb("v", [a], s.env)
                self.assertEqual(status, 1, out)
                self.assertIn("its parts do not add up", out)
                dest = s.path("out")
                old = s.write(os.path.join("out", "f"), b"the user's own file\n")
                status, out = run_verb("x", ["-y", a, dest], s.env)
                self.assertEqual(status, 1, out)
                self.assertIn("do not add up", out)
                with open(old, "rb") as f:
                    self.assertEqual(f.read(), b"the user's own file\n", out)
                with open(os.path.join(dest, "after.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"after\n", out)


class DamagedTrailer(unittest.TestCase):
    """A trailer of an archive we wrote that is not its exact bytes (cut at
    the archive's end, or a flag changed): every verb that reads it says so
    and fails, the listings too."""

    def test_every_reading_verb_fails(self):
        with rz.Scratch() as s:
            os.makedirs(s.path("src"))
            for name, data in (("a", b"a\n"), ("b", b"".join(b"%d\n" % i for i in range(3000)))):
                with open(s.path("src", name), "wb") as f:
                    f.write(data)
            made = subprocess.run([rz.qxeng(), "a", "-q", s.path("z.rz"), "src"], cwd=s.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(made.returncode, 0, made.stdout)
            with open(s.path("z.rz"), "rb") as f:
                whole = f.read()
            flipped = bytearray(whole)
            at = flipped.index(b"\r\n0 0000")
            flipped[at + 3] ^= 1
            for label, data in (("cut", whole[:-1]), ("flag flipped", bytes(flipped))):
                a = s.write("d.rz", data)
                for verb in ("l", "t", "v"):
                    with self.subTest(label=label, verb=verb):
                        status, out = run_verb(verb, [a], s.env)
                        self.assertEqual(status, 1, out)
                        self.assertIn("is damaged", out)


if __name__ == "__main__":
    unittest.main()
