"""qxeng a -V, then qxeng l and qxeng x, as a user runs them: volume sets
cut where a member's header would go, inside its data and exactly at an
entry's end, a file larger than several volumes, stored and compressed.
Every set is read back byte for byte and no volume exceeds its size."""
import os
import random

import vollib as v


def add(work, size, stored, label):
    args = ["a"] + (["-0"] if stored else []) + ["-V", str(size), "arch.rz", "src"]
    status, out = work.run(args)
    v.check(status == 0, "%s: qxeng a exit %d:\n%s" % (label, status, out))
    v.check("Insert disk" not in out, "%s: a volume beside the first is asked for:\n%s" % (label, out))


def extract_and_compare(work, files, label):
    status, out = work.run(["x", "arch.rz", "out"])
    v.check(status == 0, "%s: qxeng x exit %d:\n%s" % (label, status, out))
    got = v.read_tree(work.path("out", "src"))
    v.check(got == files, "%s: extracted tree differs: %s" % (
        label, sorted(k for k in set(got) | set(files) if got.get(k) != files.get(k))))
    v.check(os.listdir(work.tmp) == [], "%s: temporary files left: %s" % (label, os.listdir(work.tmp)))


def listing_shows_parts(work, volumes, label):
    status, out = work.run(["l", "arch.rz"])
    v.check(status == 0, "%s: qxeng l exit %d:\n%s" % (label, status, out))
    # Directory entries (kind 16) are not parts of files.
    lines = [l.split() for l in out.splitlines() if l.strip() and int(l.split()[0]) & 0xFF != 16]
    parts = [e for vol in volumes for e in vol]
    v.check([(int(l[0]), int(l[1]), l[-1]) for l in lines] == [(e.nm1, e.length, e.name) for e in parts],
            "%s: listing is not one line per part:\n%s" % (label, out))


def one_run(files, size, stored, label, expect=None):
    with v.Work() as work:
        v.make_tree(work.path("src"), files)
        add(work, size, stored, label)
        volumes = v.check_set(work, "arch.rz", size, len(files), label)
        if volumes:
            if expect:
                expect(volumes, label)
            listing_shows_parts(work, volumes, label)
        extract_and_compare(work, files, label)
        return volumes


def entry_layout(files, stored):
    """The entries of the set written in one volume: where each ends."""
    return one_run(files, 1 << 30, stored, "one volume")[0]


def hard_link_to_a_split_file():
    """A second name of a file that is split over volumes is stored as a
    link to it, as for a file in one part, and extracts as one file with
    both names."""
    rnd = random.Random(7)
    for stored in (True, False):
        for split in (True, False):
            label = "hard link, %s, %s" % ("stored" if stored else "compressed",
                                          "target split" if split else "target whole")
            with v.Work() as work:
                data = bytes(rnd.getrandbits(8) for _ in range(3000 if split else 300))
                v.make_tree(work.path("src"), {"b": data})
                os.link(work.path("src", "b"), work.path("src", "c"))
                add(work, 2048, stored, label)
                # (check_set takes every entry for a part of a file: a link
                # holds none.)
                count = len([n for n in os.listdir(work.dir) if n.endswith(".rz")])
                parts = [e for n in v.volume_names("arch.rz", count) for e in v.parse_volume(work.path(n))]
                kinds = [(e.name, e.kind) for e in parts]
                whole = [("src/b", v.KIND_CONTINUED), ("src/b", v.KIND_FINAL)] if split else [("src/b", v.KIND_WHOLE)]
                v.check(kinds == whole + [("src/c", 17)], "%s: entries %s" % (label, kinds))
                status, out = work.run(["v", "arch.rz"])
                v.check(status == 0 and out.rstrip().endswith(": ok"), "%s: qxeng v exit %d:\n%s" % (label, status, out))
                status, out = work.run(["x", "arch.rz", "out"])
                v.check(status == 0, "%s: qxeng x exit %d:\n%s" % (label, status, out))
                got = v.read_tree(work.path("out", "src"))
                v.check(got == {"b": data, "c": data}, "%s: extracted %s" % (label, sorted(got)))
                if len(got) == 2:
                    b, c = os.stat(work.path("out", "src", "b")), os.stat(work.path("out", "src", "c"))
                    v.check((b.st_ino, b.st_nlink) == (c.st_ino, 2),
                            "%s: b and c are not one file (inodes %d, %d)" % (label, b.st_ino, c.st_ino))
            print("ok:", label)


def over_a_thousand_volumes():
    """A set of more volumes than one search for a free temporary name
    tries: each volume waits under such a name until the set is complete."""
    files = {"big.bin": random.Random(7).randbytes(700000)}
    volumes = one_run(files, 512, True, "over a thousand volumes")
    v.check(len(volumes) > 1200, "over a thousand volumes: %d volumes" % len(volumes))


def main():
    if os.name != "nt":
        hard_link_to_a_split_file()
    over_a_thousand_volumes()
    for stored in (True, False):
        kind = "stored" if stored else "compressed"
        files = v.sample_files()
        layout = entry_layout(files, stored)
        v.check(len(layout) == len(files), "one volume: %d entries" % len(layout))
        # The cut goes before the first member with some data to cut.
        cut = next(i for i in range(1, len(layout)) if layout[i].length >= 300)
        second = layout[cut]
        boundary = layout[cut - 1].end

        def exactly_full(volumes, label):
            v.check([e.kind for e in volumes[0]] == [v.KIND_WHOLE] * cut,
                    "%s: volume 1 holds %s" % (label, [(e.name, e.kind) for e in volumes[0]]))
            v.check(volumes[0][-1].end == boundary, "%s: volume 1 ends at %d" % (label, volumes[0][-1].end))

        def second_cut(volumes, label):
            v.check(volumes[0][-1].name == second.name and volumes[0][-1].kind == v.KIND_CONTINUED,
                    "%s: volume 1 does not end with a part of %s" % (label, second.name))

        cases = [
            ("exactly at an entry's end", boundary, exactly_full),
            ("too little room for any part", boundary + 5, exactly_full),
            ("room for the probe but not the header", boundary + 9, exactly_full),
            # A part cut for the next volume carries no whole-file check
            # value (" f=" and eight digits): its header is that much shorter.
            ("cut inside the header", boundary + second.header_length - 3 - 11, exactly_full),
            ("cut one byte into the data", boundary + second.header_length + 13, second_cut),
            ("cut inside the data", boundary + second.header_length + 200, second_cut),
            ("a file over many volumes", 1500, None),
            ("smallest volumes", 512, None),
        ]
        for name, size, expect in cases:
            label = "%s, %s (-V %d)" % (kind, name, size)
            volumes = one_run(files, size, stored, label, expect)
            if name == "a file over many volumes":
                big = [e for vol in volumes for e in vol if e.name.endswith("big.bin")]
                v.check(len(big) >= 20, "%s: big.bin in %d parts" % (label, len(big)))
                packed = [e for vol in volumes for e in vol if e.nm1 & v.COMPRESSED]
                v.check(stored or any(e.kind == v.KIND_FINAL for e in packed),
                        "%s: no compressed member is split" % label)
            print("ok:", label, "-", len(volumes), "volumes")
    v.finish()


if __name__ == "__main__":
    main()
