"""Archives of `qxeng a -t` read by GNU tar and bsdtar: the same bytes, names
(long ones included) and times as the files that went in."""

import os
import shutil

import addlib as t


def main():
    readers = [("GNU tar", ["tar", "-xf"]), ("bsdtar", ["bsdtar", "-xf"])]
    readers = [(n, cmd) for n, cmd in readers if shutil.which(cmd[0])]
    if not readers:
        t.skip("neither tar nor bsdtar is installed")
    files = t.coder_edge_files()
    files["n" * 99] = b"a name of 99 characters\n"
    files["deep/" + "/".join(["level%02d" % i for i in range(12)]) + "/leaf.txt"] = b"deep\n"
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), files)
        status, out = t.qxeng(["a", "-t", "out.tar", "src"], cwd=work)
        if status != 0:
            t.fail("qxeng a -t exited %d:\n%s" % (status, out))
        if os.path.getsize(os.path.join(work, "out.tar")) % 512:
            t.fail("the archive is not made of 512-byte blocks")
        for name, cmd in readers:
            dest = os.path.join(work, name.replace(" ", "_"))
            os.mkdir(dest)
            status, out = t.run(cmd + [os.path.join(work, "out.tar")], cwd=dest)
            if status != 0:
                t.fail("%s exited %d:\n%s" % (name, status, out))
            t.compare_trees(files, os.path.join(dest, "src"), t.TREE_TIME, name)
            print("ok: %s reads %d files" % (name, len(files)))
    finally:
        t.cleanup(work)


if __name__ == "__main__":
    main()
