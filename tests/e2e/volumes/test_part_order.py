"""qxeng x on the parts of split members when the volumes do not come in
their order: an extraction begun at a later volume, volumes swapped, the
first part of a member kept out at the overwrite question, existing files
replaced part by part, and a stored file finished one volume per run."""
import os
import shutil

import vollib as v

SIZE = 3000


def make_set(work, files, stored=False):
    v.make_tree(work.path("src"), files)
    status, out = work.run(["a"] + (["-0"] if stored else []) + ["-V", str(SIZE), "arch.rz", "src"])
    assert status == 0, out
    count = len([n for n in os.listdir(work.dir) if n.endswith(".rz")])
    return v.volume_names("arch.rz", count)


def nothing_spoiled(work, files, label):
    """Every file extracted is the original, or the run said it is not."""
    got = v.read_tree(work.path("out", "src")) if os.path.isdir(work.path("out", "src")) else {}
    return [name for name, data in got.items() if data != files[name]]


def begun_at_a_later_volume():
    for stored in (True, False):
        with v.Work() as work:
            files = v.sample_files()
            names = make_set(work, files, stored)
            for start in (names[2], names[-1]):
                shutil.rmtree(work.path("out"), ignore_errors=True)
                first = v.parse_volume(work.path(start))[0]
                status, out = work.run(["x", start, "out"])
                label = "begun at %s (%s)" % (start, "stored" if stored else "compressed")
                v.check(first.start_from > 0, "%s: the volume begins with a whole member" % label)
                v.check(status != 0, "%s: exit 0:\n%s" % (label, out))
                v.check("does not follow" in out, "%s: not reported:\n%s" % (label, out))
                target = work.path("out", first.name.replace("\\", "/"))
                v.check(not os.path.exists(target), "%s: %s written from its middle" % (label, first.name))
                # The volume's last member may go on in the volume that
                # would follow: the run stops there, missing it, and says so.
                last = v.parse_volume(work.path(start))[-1]
                cut_off = last.name.replace("\\", "/")[len("src/"):] if last.kind == v.KIND_CONTINUED else None
                bad = [n for n in nothing_spoiled(work, files, label) if n != cut_off]
                v.check(not bad, "%s: spoiled %s" % (label, bad))
                v.check(cut_off is None or "Unable to open file" in out, "%s: the stop is not reported" % label)
    print("ok: a part without the parts before it is not written")


def volumes_swapped():
    for stored in (True, False):
        with v.Work() as work:
            files = v.sample_files()
            names = make_set(work, files, stored)
            a, b = work.path(names[1]), work.path(names[2])
            os.rename(a, a + ".tmp")
            os.rename(b, a)
            os.rename(a + ".tmp", b)
            status, out = work.run(["x", "arch.rz", "out"])
            label = "volumes 2 and 3 swapped (%s)" % ("stored" if stored else "compressed")
            v.check(status != 0, "%s: exit 0:\n%s" % (label, out))
            v.check("does not follow" in out, "%s: not reported:\n%s" % (label, out))
            spoiled = nothing_spoiled(work, files, label)
            # A member whose later parts never came is named as such.
            for name in spoiled:
                v.check("out/src/%s is not complete" % name in out or "src/%s: the part" % name in out,
                        "%s: %s differs without a word:\n%s" % (label, name, out))
    print("ok: volumes out of order spoil no file without saying so")


def first_part_kept_out():
    for stored in (True, False):
        with v.Work() as work:
            files = v.sample_files()
            make_set(work, files, stored)
            kept = {name: b"keep me, %s\n" % name.encode() for name in files}
            v.make_tree(work.path("out", "src"), kept)
            status, out = work.run(["x", "-n", "arch.rz", "out"])
            label = "-n over existing files (%s)" % ("stored" if stored else "compressed")
            v.check(status == 0, "%s: exit %d:\n%s" % (label, status, out))
            v.check(v.read_tree(work.path("out", "src")) == kept, "%s: a kept file was written into" % label)
    print("ok: a member kept at the overwrite question keeps all its parts out")


def existing_files_replaced():
    for stored in (True, False):
        with v.Work() as work:
            files = v.sample_files()
            make_set(work, files, stored)
            # Older files, some longer than the members.
            old = {name: b"old" * (len(data) // 2 + 100) for name, data in files.items()}
            v.make_tree(work.path("out", "src"), old)
            for name in old:
                os.utime(work.path("out", "src", name), (1000000000, 1000000000))
            status, out = work.run(["x", "-y", "arch.rz", "out"])
            label = "-y over existing files (%s)" % ("stored" if stored else "compressed")
            v.check(status == 0, "%s: exit %d:\n%s" % (label, status, out))
            got = v.read_tree(work.path("out", "src"))
            v.check(got == files, "%s: differs: %s" % (label, [n for n in files if got.get(n) != files[n]]))
    print("ok: existing files are replaced part by part")


def stored_file_finished_one_volume_per_run():
    with v.Work() as work:
        files = {"big.bin": os.urandom(5000)}
        names = make_set(work, files, stored=True)
        v.check(len(names) == 2, "one volume per run: %d volumes" % len(names))
        shutil.move(work.path(names[1]), work.path("later"))
        status, out = work.run(["x", "arch.rz", "out"])
        v.check(status != 0, "first volume alone: exit 0:\n%s" % out)
        shutil.move(work.path("later"), work.path(names[1]))
        status, out = work.run(["x", names[1], "out"])
        v.check(status == 0, "second volume alone: exit %d:\n%s" % (status, out))
        v.check(v.read_tree(work.path("out", "src")) == files, "one volume per run: file differs")
    print("ok: a stored file begun by one run is finished by the next")


def a_later_volume_leaves_an_unrelated_file_alone():
    # A file the user has at a split member's name, longer or shorter than
    # the bytes before the part, holds none of them: no answer lets the part
    # go into it.
    with v.Work() as work:
        files = {"big.bin": os.urandom(8000)}
        names = make_set(work, files, stored=True)
        for volume in names[1:]:
            start = v.parse_volume(work.path(volume))[0].start_from
            for size in (start - 1, start + 1, start + 5000):
                for answer in ("-n", "-y"):
                    label = "%s into a file of %d bytes, %s" % (volume, size, answer)
                    own = b"Z" * size
                    v.make_tree(work.path("out", "src"), {"big.bin": own})
                    status, out = work.run(["x", answer, volume, "out"])
                    v.check(status != 0, "%s: exit 0:\n%s" % (label, out))
                    v.check("does not follow" in out, "%s: not reported:\n%s" % (label, out))
                    v.check(v.read_tree(work.path("out", "src")) == {"big.bin": own},
                            "%s: the user's file was written into" % label)
    print("ok: a later part never goes into a file it does not follow")


def main():
    begun_at_a_later_volume()
    volumes_swapped()
    first_part_kept_out()
    existing_files_replaced()
    stored_file_finished_one_volume_per_run()
    a_later_volume_leaves_an_unrelated_file_alone()
    v.finish()


if __name__ == "__main__":
    main()
