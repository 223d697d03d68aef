"""qxeng a -V SIZE on the command line: the sizes it takes and refuses, the
options it does not go with, and the volume names of a set written into
another directory under a long name."""
import os

import vollib as v


def sizes():
    refused = ["0", "511", "", "abc", "1x", "12kk", "-5", "1.5k", "k", "99999999999999999999"]
    for text in refused:
        with v.Work() as work:
            v.make_tree(work.path("src"), {"f": b"data"})
            status, out = work.run(["a", "-V", text, "arch.rz", "src"])
            v.check(status == 2 and "-V wants a volume size" in out, "-V %r: exit %d:\n%s" % (text, status, out))
            v.check(not os.path.exists(work.path("arch.rz")), "-V %r: an archive was made" % text)
    taken = {"512": 512, "1k": 1024, "3K": 3072, "1M": 1 << 20, "2m": 2 << 20}
    files = {"t.txt": b"".join(b"%d\n" % i for i in range(2000)), "r.bin": os.urandom(2500)}
    for text, size in taken.items():
        with v.Work() as work:
            v.make_tree(work.path("src"), files)
            status, out = work.run(["a", "-V", text, "arch.rz", "src"])
            v.check(status == 0, "-V %s: exit %d:\n%s" % (text, status, out))
            volumes = v.check_set(work, "arch.rz", size, len(files), "-V " + text)
            v.check(volumes and (len(volumes) == 1) == (size >= 1 << 20), "-V %s: %d volumes" % (text, len(volumes)))
    print("ok: volume sizes in bytes, k and M, at least 512")


def refused_combinations():
    cases = [
        (["a", "-t", "-V", "10k", "arch.tar", "src"], "Unix tar"),
        (["a", "-V", "10k", "-", "src"], "standard output"),
    ]
    for args, text in cases:
        with v.Work() as work:
            v.make_tree(work.path("src"), {"f": b"data"})
            status, out = work.run(args)
            v.check(status == 2 and text in out, "%s: exit %d:\n%s" % (args, status, out))
    print("ok: -V refuses Unix tar and the standard output")


def names_in_another_directory():
    with v.Work() as work:
        files = {"big.bin": os.urandom(5000)}
        v.make_tree(work.path("src"), files)
        os.mkdir(work.path("sets"))
        status, out = work.run(["a", "-0", "-V", "2k", os.path.join("sets", "weekly_backup.rz"), "src"])
        v.check(status == 0, "sets/weekly_backup.rz: exit %d:\n%s" % (status, out))
        got = sorted(os.listdir(work.path("sets")))
        # The whole name: "weekly" would be the name of other sets too.
        v.check(got == ["weekly_backup.rz", "weekly_backup02.rz", "weekly_backup03.rz"],
                "volume names: %s" % got)
        # Read from elsewhere, by the first volume's path.
        os.mkdir(work.path("elsewhere"))
        status, out = v.qxeng(["x", os.path.join(work.dir, "sets", "weekly_backup.rz"), "out"],
                              cwd=work.path("elsewhere"))
        v.check(status == 0, "read from elsewhere: exit %d:\n%s" % (status, out))
        v.check(v.read_tree(work.path("elsewhere", "out", "src")) == files, "read from elsewhere: tree differs")
    print("ok: later volumes are named from the first and found beside it")


def main():
    sizes()
    refused_combinations()
    names_in_another_directory()
    v.finish()


if __name__ == "__main__":
    main()
