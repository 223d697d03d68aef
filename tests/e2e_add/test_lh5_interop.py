"""Every compressed member that `qxeng a` writes is a standard -lh5- stream:
repacked as members of an LZH archive (level-0 headers carrying the file's
CRC-16), it decodes with lhasa, bsdtar and 7-Zip, their CRC checks passing."""

import os
import shutil
import struct
import subprocess

import addlib as t


def crc16(data):
    """The CRC of LHA archives (reflected polynomial 0xA001, start 0)."""
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def lzh_member(name, packed, original, dos_time):
    raw_name = name.encode("latin-1")
    body = b"-lh5-" + struct.pack("<IIIBB", len(packed), len(original), dos_time, 0x20, 0)
    body += bytes([len(raw_name)]) + raw_name + struct.pack("<H", crc16(original))
    return bytes([len(body), sum(body) & 0xFF]) + body + packed


def seven_zip():
    for name in ("7z", "7zz", "7za"):
        if shutil.which(name):
            return name
    return None


def main():
    files = t.coder_edge_files()
    work = t.workdir()
    try:
        t.make_tree(os.path.join(work, "src"), files)
        status, out = t.qxeng(["a", "out.rz", "src"], cwd=work)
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
            lzh += lzh_member(name, m["data"], original, (m["tardate"] << 16) | m["tartime"])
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
        print("ok: %d compressed members decode with %s" % (len(plain), ", ".join(checked)))
    finally:
        t.cleanup(work)


if __name__ == "__main__":
    main()
