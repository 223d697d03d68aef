"""The tree of a volume set counts each split member once with its whole
stored size: the same totals as the tree of the same files in one archive."""
import re

import vollib as v


def totals(out):
    """The bracketed byte totals of the listing, line by line, without the
    archive's own line."""
    return [m.group(1) for m in re.finditer(r"\[([0-9,]+)\]", out)][1:]


def main():
    files = v.sample_files()
    for stored in (True, False):
        with v.Work() as work:
            v.make_tree(work.path("src"), files)
            flags = ["-0"] if stored else []
            status, out = work.run(["a"] + flags + ["-V", "3000", "set.rz", "src"])
            v.check(status == 0, "volume set not made:\n%s" % out)
            status, out = work.run(["a"] + flags + ["one.rz", "src"])
            v.check(status == 0, "single archive not made:\n%s" % out)
            _, set_tree = work.run(["t", "set.rz"])
            _, one_tree = work.run(["t", "one.rz"])
            label = "stored" if stored else "compressed"
            v.check(totals(set_tree) == totals(one_tree) and totals(one_tree),
                    "%s: tree totals differ:\n%s\n%s" % (label, set_tree, one_tree))
    v.finish()


if __name__ == "__main__":
    main()
