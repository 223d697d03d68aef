#!/bin/bash
# Times the lh5 decoder against lhasa (`lha p`, Debian package lhasa) on the
# same streams and prints both side by side. Measures only; asserts nothing.
#
#   bash bench/decode_vs_lhasa.sh [path/to/bench_decoder] [repetitions]
#
# bench_decoder writes the streams (interop members and larger generated
# ones) with their plain bytes; each stream is wrapped here in a level-0 LZH
# header (method -lh5-, CRC-16 of the plain bytes) so that lhasa reads the
# very same compressed bytes. Our figure is the best in-process decode; the
# lhasa figure is the best run of the whole program, shown both as measured
# and less the time lhasa takes for an archive of one empty member.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-${QX_BIN:-$here/../build/bin}/bench_decoder}
reps=${2:-7}
command -v lha >/dev/null || { echo "lhasa is not installed (apt-get install lhasa)"; exit 1; }
[ -x "$bench" ] || { echo "no bench_decoder at $bench"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --streams "$work" > "$work/list"

python3 - "$bench" "$work" "$reps" <<'PY'
import os, struct, subprocess, sys, time

bench, work, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])

def crc16(data):
    # CRC-16 of LZH headers: polynomial 0x8005, reflected (0xA001), start 0.
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF]
    return crc

def lzh(path, method, packed, plain):
    name = b"data.bin"
    body = (method + struct.pack("<II", len(packed), len(plain)) + struct.pack("<HH", 0, 0x5021)
            + bytes([0x20, 0, len(name)]) + name + struct.pack("<H", crc16(plain)))
    with open(path, "wb") as f:
        f.write(bytes([len(body), sum(body) & 0xFF]) + body + packed + b"\0")

def best(cmd):
    t = 1e9
    for _ in range(reps):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        t = min(t, time.perf_counter() - start)
    return t

empty = os.path.join(work, "empty.lzh")
lzh(empty, b"-lh0-", b"", b"")
startup = best(["lha", "pq", empty])

print(f"{'stream':24} {'plain bytes':>12} {'ours MB/s':>10} {'lhasa MB/s':>11} {'lhasa-start':>12} {'ours/lhasa':>11}")
for line in open(os.path.join(work, "list")):
    name, plain_size, packed_size, result = line.split()
    packed = open(os.path.join(work, name + ".lh5"), "rb").read()
    plain = open(os.path.join(work, name + ".plain"), "rb").read()
    archive = os.path.join(work, name + ".lzh")
    lzh(archive, b"-lh5-", packed, plain)
    check = subprocess.run(["lha", "pq", archive], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    ours = float(subprocess.run([bench, "--time", os.path.join(work, name + ".lh5"), plain_size, str(reps)],
                                stdout=subprocess.PIPE, check=True).stdout)
    theirs = best(["lha", "pq", archive])
    mb = len(plain) / 1e6
    net = max(theirs - startup, 1e-9)
    note = "" if check == plain else "  (lhasa output differs)"
    print(f"{name:24} {len(plain):12d} {mb / ours:10.1f} {mb / theirs:11.1f} {mb / net:12.1f} {net / ours:10.2f}x{note}")
print(f"lhasa start-up (one empty member): {startup * 1000:.2f} ms")
PY
