"""A reader that knows only the plain RIRAZO layout (signature line, name line,
nine numbers and nothing after them, the data, the trailer) reads what
qxeng a writes: every member's numbers, and for stored files the bytes."""

import os
import shutil
import subprocess
import sys
import tempfile

QXENG = os.path.join(os.environ.get("QX_BIN", "build/bin"), "qxeng")
SIGNATURE = b"RIRAZO DATA FILE!! VER 1.00 <<<>>>"


def plain_read(data):
    """Members as the format's own text describes them: each line ends with
    CR LF, the numbers are read one after the other and the reading stops
    after the ninth."""
    pos, members = 0, []
    while pos < len(data):
        end = data.index(b"\r\n", pos)
        assert data[pos:end] == SIGNATURE, "no signature at %d" % pos
        pos = end + 2
        end = data.index(b"\r\n", pos)
        name = data[pos:end].decode("utf-8")
        pos = end + 2
        end = data.index(b"\r\n", pos)
        words = data[pos:end].split(b" ")
        numbers = [int(w) for w in words[:9]]
        pos = end + 2
        size = numbers[3]
        body = data[pos:pos + size]
        pos += size
        end = data.index(b"\r\n", pos)
        size_text, flags = data[pos:end].rstrip(b"\0").split(b" ")
        assert int(size_text) == size and flags in (b"0000", b"0001")
        pos = end + 2
        members.append((name, numbers, body))
    return members


def main():
    work = tempfile.mkdtemp(prefix="qx-plain-")
    try:
        files = {"src/a.txt": b"alpha\n" * 50, "src/deep/b.bin": bytes(range(256)) * 9,
                 "src/empty": b""}
        for name, body in files.items():
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(work, name), "wb") as f:
                f.write(body)
        os.symlink("a.txt", os.path.join(work, "src", "link"))
        for options in ([], ["-0"]):
            out = os.path.join(work, "out.rz")
            p = subprocess.run([QXENG, "a"] + options + [out, "src"], cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            assert p.returncode == 0, p.stdout
            with open(out, "rb") as f:
                members = plain_read(f.read())
            got = {n.replace("\\", "/"): (nums, body) for n, nums, body in members}
            for name, body in files.items():
                assert name in got, "%s missing: %s" % (name, sorted(got))
                nums, stored = got[name]
                assert nums[4] == len(body), name
                if not nums[2] & 0x100:
                    assert stored == body, name
            assert got["src/link"][0][2] == 18, got["src/link"]
            assert got["src/"][0][2] == 16 and got["src/deep/"][0][2] == 16
            os.remove(out)
            print("ok: the plain reader reads", "stored" if options else "compressed", "archives")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
