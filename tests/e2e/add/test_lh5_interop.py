"""Every compressed member that `qxeng a` writes, at the default level and
with -9, is a standard -lh5- stream:
repacked as members of an LZH archive (level-0 headers carrying the file's
CRC-16), it decodes with lhasa, bsdtar and 7-Zip, their CRC checks passing."""

import os
import shutil
import subprocess
import sys

import addlib as t

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from lzh import level0_member  # noqa: E402


def seven_zip():
    for name in ("7z", "7zz", "7za"):
        if shutil.which(name):
            return name
    return None


def main():
    for level in ([], ["-9"]):
        check_level(level)


def check_level(level):
    files = t.coder_edge_files()
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), files)
        status, out = t.qxeng(["a"] + level + ["out.rz", "src"], cwd=work)
        if status != 0:
            t.fail("qxeng a exited %d:\n%s" % (status, out))
        compressed = [m for m in t.rirazo_members(os.path.join(work, "out.rz")) if m["nm1"] & 0x100]
        if len(compressed) < 8:
            t.fail("only %d members were compressed" % len(compressed))
        lzh = b""
        plain = {}
        for i, m in enumerate(compressed):
            original = files[m["name"][len("src/"):]]
            name = "m%02d.bin" % i  # short plain names: the readers' name rules play no part
            plain[name] = original
            lzh += level0_member(name, b"-lh5-", m["data"], original, m["tartime"], m["tardate"])
        lzh += b"\0"
        archive = os.path.join(work, "members.lzh")
        with open(archive, "wb") as f:
            f.write(lzh)

        checked = []
        if shutil.which("lha"):
            status, out = t.run(["lha", "t", archive], cwd=work)
            if status != 0:
                t.fail("lha t exited %d:\n%s" % (status, out))
            dest = os.path.join(work, "lhasa")
            os.mkdir(dest)
            status, out = t.run(["lha", "x", archive], cwd=dest)
            if status != 0:
                t.fail("lha x exited %d:\n%s" % (status, out))
            t.compare_trees(plain, dest, None, "lhasa")
            checked.append("lhasa")
        if shutil.which("bsdtar"):
            for name, original in plain.items():
                p = subprocess.run(["bsdtar", "-xOf", archive, name], cwd=work,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                if p.returncode != 0 or p.stdout != original:
                    t.fail("bsdtar: %s does not decode to the original (status %d)" % (name, p.returncode))
            checked.append("bsdtar")
        sz = seven_zip()
        if sz:
            status, out = t.run([sz, "t", archive], cwd=work)
            if status != 0 or "Everything is Ok" not in out:
                t.fail("%s t exited %d:\n%s" % (sz, status, out))
            dest = os.path.join(work, "7z")
            status, out = t.run([sz, "x", "-o" + dest, archive], cwd=work)
            if status != 0:
                t.fail("%s x exited %d:\n%s" % (sz, status, out))
            t.compare_trees(plain, dest, None, "7-Zip")
            checked.append("7-Zip")
        if not checked:
            t.skip("none of lhasa, bsdtar, 7-Zip is installed")
        print("ok: %d compressed members of qxeng a %s decode with %s"
              % (len(plain), " ".join(level) or "(default level)", ", ".join(checked)))
    finally:
        t.cleanup(work)


if __name__ == "__main__":
    main()
