#!/usr/bin/env python3
"""Writes a seed corpus for every fuzz target into OUT/<target>/: the shared
interoperability archives (cut to each target's input cap) and small
archives made by our own writers (qxeng a: compressed, stored, Unix tar,
volumes), each in the framing its target reads.

usage: make_seeds.py QXENG INTEROP OUT"""
import bz2
import gzip
import hashlib
import lzma
import os
import shutil
import subprocess
import sys
import tempfile

qxeng, interop, out = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
SIG = b"RIRAZO DATA FILE!! VER 1.00 <<<>>>"
VOL = b"\n@VOL@\n"


# The extraction with decode workers reads the same inputs.
ALSO = {"fuzz_extract": ["fuzz_extract_threads"]}


def put(target, data):
    for t in [target] + ALSO.get(target, []):
        d = os.path.join(out, t)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, hashlib.sha1(data).hexdigest()[:16]), "wb") as f:
            f.write(data)


def own_archives(work):
    """(name, bytes) of archives our writer makes, and the volume sets."""
    src = os.path.join(work, "src")
    os.makedirs(os.path.join(src, "docs", "deep"), exist_ok=True)
    with open(os.path.join(src, "docs", "a.txt"), "wb") as f:
        f.write(b"alpha beta gamma\n" * 40)
    with open(os.path.join(src, "docs", "deep", "b.bin"), "wb") as f:
        f.write(bytes(range(256)) * 3)
    with open(os.path.join(src, "c.txt"), "wb") as f:
        f.write(b"c\n")
    # A link and an executable, for the fields that carry them.
    os.symlink("a.txt", os.path.join(src, "docs", "link"))
    os.chmod(os.path.join(src, "c.txt"), 0o755)
    made = {}
    for name, opts in (("lz.rz", []), ("stored.rz", ["-0"]), ("strong.rz", ["-9"]),
                       ("plain.tar", ["-t"])):
        path = os.path.join(work, name)
        subprocess.run([qxeng, "a"] + opts + [path, "docs", "c.txt"], cwd=src,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(path, "rb") as f:
            made[name] = f.read()
    vols = os.path.join(work, "vols")
    os.makedirs(vols, exist_ok=True)
    subprocess.run([qxeng, "a", "-V", "700", os.path.join(vols, "v.rz"), "docs", "c.txt"],
                   cwd=src, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    parts = []
    for n in sorted(os.listdir(vols)):
        with open(os.path.join(vols, n), "rb") as f:
            parts.append(f.read())
    made.update(gnu_tar_archives(work, src))
    return made, parts


def gnu_tar_archives(work, src):
    """Archives of GNU tar, when it is there: pax records, long names and
    sparse files in each of GNU's sparse forms."""
    if not shutil.which("tar"):
        return {}
    with open(os.path.join(src, "sparse.bin"), "wb") as f:
        f.truncate(64 << 10)
        f.seek(20 << 10)
        f.write(b"island of data")
        f.seek(50 << 10)
        f.write(b"another island")
    long_dir = os.path.join(src, "d" * 60, "e" * 60)
    os.makedirs(long_dir, exist_ok=True)
    with open(os.path.join(long_dir, "f" * 40 + ".txt"), "wb") as f:
        f.write(b"a long name\n")
    made = {}
    forms = [("pax.tar", ["--format=pax", "-S", "--sparse-version=1.0"]),
             ("pax01.tar", ["--format=pax", "-S", "--sparse-version=0.1"]),
             ("pax00.tar", ["--format=pax", "-S", "--sparse-version=0.0"]),
             ("oldgnu.tar", ["--format=oldgnu", "-S"]),
             ("gnu.tar", ["--format=gnu"])]
    for name, opts in forms:
        path = os.path.join(work, name)
        r = subprocess.run(["tar", "-cf", path] + opts + ["sparse.bin", "d" * 60, "c.txt", "docs"],
                           cwd=src, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r.returncode == 0:
            with open(path, "rb") as f:
                made[name] = f.read()
    return made


def lh5_streams(archive):
    """(plain size, stored bytes) of every compressed member of a RIRAZO file."""
    i = 0
    while True:
        i = archive.find(SIG, i)
        if i < 0:
            return
        try:
            name_at = archive.index(b"\r\n", i) + 2
            nums_at = archive.index(b"\r\n", name_at) + 2
            data_at = archive.index(b"\r\n", nums_at) + 2
            # The nine numbers; the tagged fields after them are not.
            nums = [int(x) for x in archive[nums_at:data_at - 2].split()[:9]]
        except ValueError:
            return
        if nums[2] & 256:
            yield nums[4], archive[data_at:data_at + nums[3]]
        i = data_at


def zstd(data):
    if not shutil.which("zstd"):
        return b""
    return subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE,
                          check=True).stdout


def main():
    work = tempfile.mkdtemp(prefix="qxseeds")
    try:
        made, volumes = own_archives(work)
    finally:
        subprocess.run(["rm", "-rf", work])
    rirazo = dict(made)
    rdir = os.path.join(interop, "rirazo")
    for n in sorted(os.listdir(rdir)):
        if n.endswith(".tar"):
            with open(os.path.join(rdir, n), "rb") as f:
                rirazo[n] = f.read()
    for name, data in sorted(rirazo.items()):
        is_rirazo = data.startswith(SIG)
        if len(data) <= 1 << 16:
            put("fuzz_extract", bytes([2 | 4]) + data)
            put("fuzz_archive_start", data)
        if len(data) <= 1 << 15:
            put("fuzz_update", bytes([2]) + b"docs/a.txt\0" + data)
        if is_rirazo and len(data) <= 1 << 16:
            put("fuzz_rirazo", data[len(SIG) + 2:])
        if not is_rirazo:
            put("fuzz_tar", data)
        put("fuzz_packed", gzip.compress(data[:1 << 14]))
        for plain, stream in lh5_streams(data):
            if plain <= 1 << 20 and len(stream) <= 1 << 14:
                put("fuzz_decoder", plain.to_bytes(4, "little") + stream)
                if len(stream) + 4 <= 4096:
                    put("fuzz_encoder_roundtrip", stream)
    # Text that repeats, once for each match search (the first byte chooses).
    text = b"".join(b"line %d of the seed, and again: line %d\n" % (i, i // 3) for i in range(60))
    for search in (0, 1, 2):
        put("fuzz_encoder_roundtrip", bytes([search << 2]) + text)
        put("fuzz_encoder_roundtrip", bytes([search << 2 | 3]) + text[:700])
    # Cut once and three times, with and without the data repeated.
    put("fuzz_encoder_pieces", bytes([0, 128, 0, 0]) + text)
    put("fuzz_encoder_pieces", bytes([1, 40, 130, 201]) + text[:900])
    put("fuzz_extract", bytes([2]) + VOL.join(volumes))
    put("fuzz_extract", bytes([6]) + VOL.join(volumes[:1]))
    put("fuzz_packed", gzip.compress(gzip.compress(made["lz.rz"])))
    # Each packing the reader knows, once alone and once under gzip.
    for packed in (bz2.compress(made["lz.rz"]), lzma.compress(made["plain.tar"]),
                   zstd(made["stored.rz"])):
        if packed:
            put("fuzz_packed", packed)
            put("fuzz_packed", gzip.compress(packed))
    put("fuzz_archive_start", b"MZ" + bytes(0x36) + (64).to_bytes(4, "little") + bytes(4) + made["lz.rz"])
    elf = bytearray(64)
    elf[0:6] = b"\x7fELF\x02\x01"
    put("fuzz_archive_start", bytes(elf) + made["lz.rz"])
    for text in (b"1-2 12:30", b"12:00am 8-15-96", b"0x1F", b"0[3]21", b"10:75", b"8-1996",
                 b"1:02:75pm 12-31-2005"):
        put("fuzz_dates", text)
    for text in (b"docs/a.txt\n*.txt\r\ndocs\n", b"sub;*.c;a.txt", b"sub/deeper/*\n"):
        put("fuzz_path_lists", text)
    for text in (b"/opt/VEXLOR dir", b"%U $HOME `x` \"q\"\n\\", b"y\nn\nCancel\n"):
        put("fuzz_setup_texts", text)
    for text in (b"\x00a.rz", b"\x01a.rz", b"\x02-y\0a.rz\0out", b"\x03a.rz\0docs/one.txt",
                 b"\x04a.rz\0two.bin", b"\x05-0\0b.rz\0docs\0two.bin", b"\x05-V\0600\0v.rz\0docs",
                 b"\x02-s\0*.bin\0a.rz", b"\x08-v\0a.rz", b"\x05-9\0-j\0003\0c.rz\0docs"):
        put("fuzz_cli", text)
    for text in (b"ab:c\0cp -r $p $d/$n.bak\0dir/file.txt\0-a\0-b\0x\0-c\0y",
                 b"t:d:\0chtime -t 10:30 $p\0x\0-t\0001:00\0z"):
        put("fuzz_commands", text)
    for name in ("a", "bb", "../x", "C:\\a\\b", "/abs/p", "x/./../../y", "aux.txt"):
        put("fuzz_target_path", name.encode())


main()
