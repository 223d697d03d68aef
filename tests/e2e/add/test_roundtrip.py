"""qxeng a, then qxeng x: every file comes back byte for byte with its time,
for compressed and stored RIRAZO archives and for Unix tar."""

import os

import addlib as t

MODES = [
    ("compressed", [], "out.rz"),
    ("stored", ["-0"], "out.rz"),
    ("unix tar", ["-t"], "out.tar"),
]


def check_rirazo(mode, path, files):
    members = t.rirazo_members(path)
    names = {m["name"].replace("\\", "/") for m in members}
    expected = {"src/" + n for n in files}
    if names != expected:
        t.fail("%s: members %s, expected %s" % (mode, sorted(names - expected), sorted(expected - names)))
    for i, m in enumerate(members):
        if m["last"] != (i == len(members) - 1):
            t.fail("%s: only the last member carries the end flag (%s)" % (mode, m["name"]))
        if m["nm1"] & 0xFF != 13 or m["start_from"] != 0:
            t.fail("%s: %s is not one whole part: %d" % (mode, m["name"], m["nm1"]))
        original = files[m["name"][len("src/"):]]
        if m["size_of_file"] != len(original):
            t.fail("%s: %s file length %d" % (mode, m["name"], m["size_of_file"]))
        compressed = m["nm1"] & 0x100
        if mode == "stored" and compressed:
            t.fail("stored: %s is compressed" % m["name"])
        if not compressed and m["data"] != original:
            t.fail("%s: stored bytes of %s differ" % (mode, m["name"]))
        if compressed and m["size"] >= len(original) > 0:
            t.fail("%s: %s compressed to %d of %d bytes: it should have been stored" % (
                mode, m["name"], m["size"], len(original)))
    if mode == "compressed":
        by_name = {m["name"][len("src/"):]: m for m in members}
        for name in ("text.txt", "run.bin", "binary.bin"):
            if not by_name[name]["nm1"] & 0x100:
                t.fail("compressed: %s was not compressed" % name)
        # Data that does not shrink goes in as it is, never as a cut stream.
        if by_name["random.bin"]["nm1"] & 0x100:
            t.fail("compressed: random data kept compressed")


def main():
    files = t.coder_edge_files()
    can_extract = t.verb_built("x")
    for mode, options, archive in MODES:
        work = t.workdir()
        try:
            t.make_tree(os.path.join(work, "src"), files)
            status, out = t.qxeng(["a"] + options + [archive, "src"], cwd=work)
            if status != 0:
                t.fail("%s: qxeng a exited %d:\n%s" % (mode, status, out))
            if archive.endswith(".rz"):
                check_rirazo(mode, os.path.join(work, archive), files)
            if not can_extract:
                print("SKIP: %s round trip: qxeng x is not built yet" % mode)
                continue
            os.mkdir(os.path.join(work, "dst"))
            status, out = t.qxeng(["x", archive, "dst"], cwd=work)
            if status != 0:
                t.fail("%s: qxeng x exited %d:\n%s" % (mode, status, out))
            t.compare_trees(files, os.path.join(work, "dst", "src"), t.TREE_TIME, mode)
            print("ok: %s round trip of %d files" % (mode, len(files)))
        finally:
            t.cleanup(work)


if __name__ == "__main__":
    main()
