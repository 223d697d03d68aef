"""qxeng x never destroys what the user has: links at a member's name are
replaced, not followed; link members never empty a file; the archive being
read is never written over; a member that fails leaves the old file as it
was, and a partial file never gets the member's time."""
import io
import os
import shutil
import tarfile
import unittest

from safety_lib import file_size_limit, qx, read, rz, snapshot, text, tree, write

OLD_TIME = 600000000  # 1989: older than every member, so the newer question stays out


class LinksAreNeverFollowed(unittest.TestCase):
    def test_existing_link_at_a_target_is_replaced(self):
        with rz.Scratch() as s:
            victim = write(s.path("victim"), b"precious\n")
            before = snapshot(victim)
            a = s.write("a.rzo", rz.archive([rz.member("src\\a.txt", b"member\n")]))
            os.makedirs(s.path("d", "src"))
            os.symlink("../../victim", s.path("d", "src", "a.txt"))
            for answers in (["-y"], []):
                with self.subTest(answers=answers):
                    r = qx(["x"] + answers + [a, s.path("d")], s.dir, b"\n", env=s.env)
                    self.assertEqual(r.returncode, 0, text(r))
                    self.assertEqual(snapshot(victim), before)
                    self.assertFalse(os.path.islink(s.path("d", "src", "a.txt")))
                    self.assertEqual(read(s.path("d", "src", "a.txt")), b"member\n")

    def test_nothing_lands_beyond_a_link_the_archive_makes(self):
        with rz.Scratch() as s:
            os.makedirs(s.path("outside"))
            t = s.path("evil.tar")
            with tarfile.open(t, "w", format=tarfile.USTAR_FORMAT) as tf:
                info = tarfile.TarInfo("l")
                info.type = tarfile.SYMTYPE
                info.linkname = "../outside"
                tf.addfile(info)
                data = b"pwned\n"
                info = tarfile.TarInfo("l/pwned")
                info.size = len(data)
                import io
                tf.addfile(info, io.BytesIO(data))
            qx(["x", "-y", t, s.path("d")], s.dir, env=s.env)
            self.assertEqual(os.listdir(s.path("outside")), [])

    def test_a_second_name_of_a_link_the_archive_made_is_not_gone_through(self):
        # The member before the hard link looks at h/ while h is still a
        # plain file; once h is a second name of the link l, nothing may be
        # written through it, with one thread or several.
        import io
        with rz.Scratch() as s:
            outside = s.path("outside")
            victim = write(os.path.join(outside, "victim"), b"precious\n")
            before = snapshot(victim)
            t = s.path("evil.tar")
            with tarfile.open(t, "w", format=tarfile.USTAR_FORMAT) as tf:
                for name, kind, link, data in (("l", tarfile.SYMTYPE, outside, b""),
                                               ("h", tarfile.REGTYPE, "", b"file\n"),
                                               ("h/x.txt", tarfile.REGTYPE, "", b"x\n"),
                                               ("h", tarfile.LNKTYPE, "l", b""),
                                               ("h/victim", tarfile.REGTYPE, "", b"pwned\n")):
                    info = tarfile.TarInfo(name)
                    info.type, info.linkname, info.size = kind, link, len(data)
                    tf.addfile(info, io.BytesIO(data))
            for threads in ("1", "4"):
                with self.subTest(threads=threads):
                    shutil.rmtree(s.path("d"), ignore_errors=True)
                    r = qx(["x", "-y", "-j", threads, t, s.path("d")], s.dir, env=s.env)
                    self.assertEqual(r.returncode, 1, text(r))
                    self.assertIn("h/victim lies beyond a symbolic link", text(r))
                    self.assertEqual(snapshot(victim), before)
                    self.assertEqual(os.listdir(outside), ["victim"])

    def test_a_directory_member_is_never_set_through_a_link_at_its_name(self):
        # A directory's mode and time go to that directory only: a link at
        # its name that this archive made is refused, one the destination
        # held gives way to the directory (what it led to untouched).
        for case in ("link made, to a directory", "link made, to a file", "link there before"):
            for keep in ([], ["-p"]):
                with self.subTest(case=case, keep=keep), rz.Scratch() as s:
                    outside = s.path("outside")
                    if "file" in case:
                        write(outside, b"key\n")
                        mode = 0o600
                    else:
                        os.makedirs(outside)
                        mode = 0o700
                    os.chmod(outside, mode)
                    os.utime(outside, (OLD_TIME, OLD_TIME))
                    os.makedirs(s.path("d"))
                    if case == "link there before":
                        os.symlink(outside, s.path("d", "s"))
                        a = s.path("a.tar")
                        with tarfile.open(a, "w", format=tarfile.USTAR_FORMAT) as tf:
                            info = tarfile.TarInfo("s")
                            info.type, info.mode, info.mtime = tarfile.DIRTYPE, 0o7777, 86400
                            tf.addfile(info)
                        status = 0
                    else:
                        a = s.write("a.rzo", rz.archive([
                            rz.member("s", b"", nm1=18, fields="m=120777 l=" + outside),
                            rz.member("s", b"", nm1=16, fields="m=47777 t=86400")]))
                        status = 1
                    r = qx(["x", "-y"] + keep + [a, s.path("d")], s.dir, env=s.env)
                    self.assertEqual(r.returncode, status, text(r))
                    st = os.stat(outside)
                    self.assertEqual((st.st_mode & 0o7777, st.st_mtime), (mode, OLD_TIME))
                    if case == "link there before":
                        self.assertTrue(os.path.isdir(s.path("d", "s")) and not os.path.islink(s.path("d", "s")))
                    else:
                        self.assertTrue(os.path.islink(s.path("d", "s")))

    def test_files_under_a_directory_member_stay_inside_despite_a_link_there(self):
        # The destination holds src, a link to a directory outside; the
        # archive holds the directory src and src/f. As GNU tar and bsdtar
        # do, the link gives way to the directory and f lands inside.
        for fmt in ("rz", "tar"):
            with self.subTest(fmt=fmt), rz.Scratch() as s:
                outside = s.path("outside")
                os.makedirs(outside)
                os.makedirs(s.path("d"))
                os.symlink(outside, s.path("d", "src"))
                if fmt == "tar":
                    a = s.path("a.tar")
                    with tarfile.open(a, "w", format=tarfile.USTAR_FORMAT) as tf:
                        info = tarfile.TarInfo("src")
                        info.type, info.mode = tarfile.DIRTYPE, 0o755
                        tf.addfile(info)
                        info = tarfile.TarInfo("src/f")
                        data = b"NEW\n"
                        info.size = len(data)
                        tf.addfile(info, io.BytesIO(data))
                else:
                    a = s.write("a.rzo", rz.archive([rz.member("src\\", b"", nm1=16), rz.member("src\\f", b"NEW\n")]))
                r = qx(["x", "-y", a, s.path("d")], s.dir, env=s.env)
                self.assertEqual(r.returncode, 0, text(r))
                self.assertEqual(os.listdir(outside), [], text(r))
                self.assertEqual(read(s.path("d", "src", "f")), b"NEW\n")

    def test_a_later_part_never_goes_on_in_a_link(self):
        # The part from byte 5 of f, where f is a link to a file of 5 bytes:
        # not the bytes before the part, whatever the link leads to.
        with rz.Scratch() as s:
            victim = write(s.path("victim"), b"ABCDE")
            before = snapshot(victim)
            os.makedirs(s.path("d"))
            os.symlink(victim, s.path("d", "f"))
            a = s.write("a.rzo", rz.archive([rz.member("f", b"fghij", nm1=15, size_of_file=10, start_from=5)]))
            r = qx(["x", "-y", a, s.path("d")], s.dir, env=s.env)
            self.assertEqual(r.returncode, 1, text(r))
            self.assertIn("does not follow a part before it", text(r))
            self.assertEqual(snapshot(victim), before)
            self.assertTrue(os.path.islink(s.path("d", "f")))

    def test_link_members_and_repeated_names_never_empty_a_file(self):
        with rz.Scratch() as s:
            t = s.path("twice.tar")
            import io
            with tarfile.open(t, "w", format=tarfile.USTAR_FORMAT) as tf:
                for name, data in (("a", b"first\n"), ("a", b"second\n")):
                    info = tarfile.TarInfo(name)
                    info.size = len(data)
                    tf.addfile(info, io.BytesIO(data))
                for name, link in (("a", "a"), ("b", "a")):
                    info = tarfile.TarInfo(name)
                    info.type = tarfile.LNKTYPE
                    info.linkname = link
                    tf.addfile(info)
            os.makedirs(s.path("d"))
            write(s.path("d", "b"), b"b of the user\n")
            r = qx(["x", "-y", t, s.path("d")], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            self.assertEqual(read(s.path("d", "a")), b"second\n")
            self.assertNotEqual(os.path.getsize(s.path("d", "b")), 0)


def raw_tar_header(name, kind, size):
    """A ustar header as a hostile archive may hold it: the size field says
    what it is given, whatever the kind of member."""
    h = bytearray(512)
    h[0:len(name)] = name.encode()
    h[100:108] = b"0000644\0"
    h[108:116] = h[116:124] = b"0000000\0"
    h[124:136] = b"%011o\0" % size
    h[136:148] = b"%011o\0" % 1500000000
    h[148:156] = b" " * 8
    h[156:157] = kind
    h[257:265] = b"ustar\x0000"
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)


def raw_tar_member(name, kind, data, size=None):
    pad = b"\0" * (-len(data) % 512)
    return raw_tar_header(name, kind, len(data) if size is None else size) + data + pad


class EveryReaderSeesTheSameMembers(unittest.TestCase):
    """Where a header's fields could make the data of one member the next
    header, qxeng reads what GNU tar and bsdtar read: no member hides in
    another's data."""

    def test_a_member_whose_name_comes_to_nothing_keeps_its_data_to_itself(self):
        # A file's name that comes to nothing names no file: it is passed
        # over, data and all. A name that ends in "/" marks a directory
        # (the destination itself here), which holds no data: what follows
        # is the next member, as bsdtar reads it.
        hidden = raw_tar_member("smuggled.txt", b"0", b"hidden\n")
        for name, status, found in (("C:", 1, {"b.txt"}), (".", 1, {"b.txt"}),
                                    ("/", 0, {"smuggled.txt", "b.txt"}),
                                    ("./", 0, {"smuggled.txt", "b.txt"}),
                                    ("C:/", 0, {"smuggled.txt", "b.txt"})):
            for into_current in (True, False):
                with self.subTest(name=name, into_current=into_current), rz.Scratch() as s:
                    t = write(s.path("a.tar"), raw_tar_member(name, b"0", hidden) +
                              raw_tar_member("b.txt", b"0", b"b\n") + b"\0" * 1024)
                    os.makedirs(s.path("d"))
                    os.chmod(s.path("d"), 0o755)
                    if into_current:
                        r = qx(["x", "-y", t], s.path("d"), env=s.env)
                    else:
                        r = qx(["x", "-y", t, s.path("d")], s.dir, env=s.env)
                    self.assertEqual(r.returncode, status, text(r))
                    self.assertEqual(tree(s.path("d")), found)
                    if status:
                        self.assertIn("its name leaves no file to extract it to", text(r))
                        self.assertEqual(os.stat(s.path("d")).st_mode & 0o777, 0o755)

    def test_a_pax_name_outranks_a_gnu_long_one_in_either_order(self):
        record = b"path=pax-name.txt\n"
        record = b"%d %s" % (len(record) + 3, record)
        pax = raw_tar_member("././@PaxHeader", b"x", record)
        gnu = raw_tar_member("././@LongLink", b"L", b"gnu-name.txt\0")
        for order in ((pax, gnu), (gnu, pax)):
            with self.subTest(pax_first=order[0] is pax), rz.Scratch() as s:
                t = write(s.path("a.tar"), b"".join(order) + raw_tar_member("short", b"0", b"data\n") +
                          b"\0" * 1024)
                r = qx(["x", "-y", t, s.path("out")], s.dir, env=s.env)
                self.assertEqual(r.returncode, 0, text(r))
                self.assertEqual(tree(s.path("out")), {"pax-name.txt"})

    def test_a_directory_member_is_made_whole_and_holds_no_data(self):
        # A directory by its mode alone, without a separator at the end of
        # its name, is made; one that also carries bytes is refused by name.
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("empty", b"", nm1=16, fields="m=40755"),
                                             rz.member("b", b"data", fields="m=40755")]))
            r = qx(["x", "-y", a, s.path("d")], s.dir, env=s.env)
            self.assertEqual(r.returncode, 1, text(r))
            self.assertIn("b: its mode says directory, yet it holds data", text(r))
            self.assertEqual(tree(s.path("d")), {"empty"})
            self.assertTrue(os.path.isdir(s.path("d", "empty")))

    def test_a_directory_header_that_claims_data_has_none(self):
        with rz.Scratch() as s:
            inner = raw_tar_member("smuggled.txt", b"0", b"seen by tar\n")
            t = write(s.path("a.tar"), raw_tar_header("d/", b"5", len(inner)) + inner +
                      raw_tar_member("b.txt", b"0", b"b\n") + b"\0" * 1024)
            r = qx(["x", "-y", t, s.path("out")], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            self.assertEqual(tree(s.path("out")), {"d", "smuggled.txt", "b.txt"})
            self.assertEqual(read(s.path("out", "smuggled.txt")), b"seen by tar\n")
            # The update keeps every member and writes the directory's
            # header anew, without the data it claimed.
            write(s.path("new.txt"), b"new\n")
            r = qx(["u", "a.tar", "new.txt"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            with tarfile.open(t) as tf:
                self.assertEqual([(m.name, m.size) for m in tf.getmembers()],
                                 [("d", 0), ("smuggled.txt", 12), ("b.txt", 2), ("new.txt", 4)])


class TheArchiveIsNeverOverwritten(unittest.TestCase):
    def test_member_named_like_the_archive(self):
        with rz.Scratch() as s:
            a = s.path("a.rzo")
            for answers in (["-y"], []):
                with self.subTest(answers=answers):
                    write(a, rz.archive([rz.member("a.rzo", b"not the archive\n"),
                                         rz.member("other", b"other\n")]))
                    before = snapshot(a)
                    r = qx(["x"] + answers + ["a.rzo"], s.dir, b"\n\n\n", env=s.env)
                    self.assertEqual(snapshot(a), before)
                    self.assertNotEqual(r.returncode, 0)
                    self.assertIn("a.rzo is the archive being read; not extracted", text(r))
                    self.assertEqual(read(s.path("other")), b"other\n")
                    os.remove(s.path("other"))
            # Through another name of the same file, too.
            os.link(a, s.path("b.rzo"))
            r = qx(["x", "-y", "b.rzo"], s.dir, env=s.env)
            self.assertEqual(snapshot(a), before)
            self.assertNotEqual(r.returncode, 0)


class FailedMembersLeaveOldFiles(unittest.TestCase):
    def test_bad_data_and_bad_check_values_keep_the_old_file(self):
        with rz.Scratch() as s:
            src = write(s.path("src", "f.txt"), b"new content of the file\n" * 200)
            r = qx(["a", "good.rz", "src"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            good = read(s.path("good.rz"))
            at = good.index(b"new content") if b"new content" in good else len(good) // 2
            cases = {
                # compressed bytes changed in the middle of the data
                "bad data": good[:len(good) // 2] + bytes(b ^ 0x5A for b in good[len(good) // 2:len(good) // 2 + 16])
                + good[len(good) // 2 + 16:],
                # the archive ends inside the member's data
                "cut short": good[:len(good) // 2],
            }
            del at, src
            for label, data in cases.items():
                with self.subTest(case=label):
                    write(s.path("bad.rz"), data)
                    old = write(s.path("d", "src", "f.txt"), b"the user's old file\n", OLD_TIME)
                    before = snapshot(old)
                    r = qx(["x", "-y", "bad.rz", s.path("d")], s.dir, env=s.env)
                    self.assertNotEqual(r.returncode, 0, text(r))
                    self.assertEqual(snapshot(old), before, text(r))
                    self.assertEqual(tree(s.path("d")), {"src", "src/f.txt"})
                    self.assertEqual(os.listdir(s.tmp), [])

    def test_a_directory_at_a_files_name_fails_whatever_the_answer(self):
        # Newer than the member, the directory would be "a newer file" that
        # the default answer keeps: the file would be missing, exit 0.
        for answers in ([], ["-n"], ["-y"]):
            with rz.Scratch() as s:
                a = s.write("a.rzo", rz.archive([rz.member("f", b"NEW")]))
                os.makedirs(s.path("d", "f", "inner"))
                r = qx(["x", *answers, a, s.path("d")], s.dir, b"", env=s.env)
                self.assertEqual(r.returncode, 1, "%s: %s" % (answers, text(r)))
                self.assertTrue(os.path.isdir(s.path("d", "f", "inner")), answers)

    def test_truncate_answered_no_keeps_the_old_file_whole(self):
        # Written over in place the file would begin with the member and end
        # with the old bytes: neither file.
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("f", b"NEW")]))
            write(s.path("d", "f"), b"old old old", OLD_TIME)
            r = qx(["x", a, s.path("d")], s.dir, b"n\n", env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            self.assertEqual(read(s.path("d", "f")), b"old old old")

    def test_truncate_answered_no_on_a_member_that_fails_keeps_the_old_file(self):
        with rz.Scratch() as s:
            whole = rz.archive([rz.member("f", b"N" * 4000)])
            # The archive ends inside the member's data.
            a = s.write("a.rzo", whole[:len(whole) - 3000])
            old = write(s.path("d", "f"), b"o" * 9000, OLD_TIME)
            before = snapshot(old)
            r = qx(["x", a, s.path("d")], s.dir, b"n\n", env=s.env)
            self.assertIn("is shorter, truncate", text(r))
            self.assertNotEqual(r.returncode, 0, text(r))
            self.assertEqual(snapshot(old), before)
            self.assertEqual(tree(s.path("d")), {"f"})

    def test_a_full_file_size_limit_fails_the_member_by_name_and_goes_on(self):
        with rz.Scratch() as s:
            a = s.write("a.rzo", rz.archive([rz.member("big", b"b" * 300000),
                                            rz.member("small", b"s" * 10)]))
            old = write(s.path("d", "big"), b"old big\n", OLD_TIME)
            before = snapshot(old)

            r = qx(["x", "-y", a, s.path("d")], s.dir, env=s.env, preexec_fn=file_size_limit(200000))
            self.assertNotEqual(r.returncode, 0)
            # Named with the system's reason (a short write says what it can).
            self.assertRegex(text(r), r"qxeng: %s: (File too large|No space left on device); not extracted\." %
                             s.path("d", "big"))
            self.assertEqual(snapshot(old), before)
            self.assertEqual(read(s.path("d", "small")), b"s" * 10)
            self.assertEqual(tree(s.path("d")), {"big", "small"})


class NewFilesAppearOnlyWhole(unittest.TestCase):
    def test_a_new_file_whose_member_fails_is_removed(self):
        # A new target is decoded under its own name: a member that fails
        # takes it away again, with one thread or several, and the members
        # after it are still extracted.
        with rz.Scratch() as s:
            write(s.path("src", "f.txt"), b"new content of the file\n" * 2000)
            write(s.path("src", "g.txt"), b"the next member\n")
            r = qx(["a", "good.rz", "src/f.txt", "src/g.txt"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            good = read(s.path("good.rz"))
            mid = good.index(b"src/g.txt") // 2
            bad = good[:mid] + bytes(b ^ 0x5A for b in good[mid:mid + 16]) + good[mid + 16:]

            cases = (("bad data", bad, None, {"src", "src/g.txt"}),
                     ("cut short", good[:mid], None, {"src"}),
                     ("no room", good, file_size_limit(20000), {"src", "src/g.txt"}))
            for label, data, preexec, left in cases:
                for threads in ("1", "4"):
                    with self.subTest(case=label, threads=threads):
                        write(s.path("this.rz"), data)
                        r = qx(["x", "-y", "-j", threads, "this.rz", s.path("d" + label)], s.dir, env=s.env,
                               preexec_fn=preexec)
                        self.assertNotEqual(r.returncode, 0, text(r))
                        self.assertEqual(tree(s.path("d" + label)), left, text(r))
                        self.assertEqual(os.listdir(s.tmp), [])
                        shutil.rmtree(s.path("d" + label))


class FullDiskFailsTheMemberOnly(unittest.TestCase):
    def test_a_compressed_member_that_does_not_fit(self):
        # Decoded bytes that find no room fail their member by name with the
        # system's reason; the run goes on to the members after it.
        with rz.Scratch() as s:
            write(s.path("src", "big"), b"\0" * 400000)
            write(s.path("src", "small"), b"small\n")
            r = qx(["a", "c.rz", "src/big", "src/small"], s.dir, env=s.env)
            self.assertEqual(r.returncode, 0, text(r))
            old = write(s.path("d", "src", "big"), b"old big\n", OLD_TIME)
            before = snapshot(old)

            r = qx(["x", "-y", "c.rz", s.path("d")], s.dir, env=s.env, preexec_fn=file_size_limit(200000))
            self.assertEqual(r.returncode, 1, text(r))
            self.assertIn("qxeng: %s: File too large; not extracted." % s.path("d", "src", "big"), text(r))
            self.assertNotIn("Fatal", text(r))
            self.assertEqual(snapshot(old), before)
            self.assertEqual(read(s.path("d", "src", "small")), b"small\n")
            self.assertEqual(tree(s.path("d")), {"src", "src/big", "src/small"})
            self.assertEqual(os.listdir(s.tmp), [])


if __name__ == "__main__":
    unittest.main()
