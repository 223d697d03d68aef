#!/bin/bash
# Peak memory of "qxeng x" on a large archive: member data is copied in
# batches of bounded size, so the figure should not grow with the archive
# (target: under 8 MB). Measures and prints; asserts nothing.
#
#   bench/bench_extract_memory.sh [QXENG] [SIZE_MB]
#
# QXENG defaults to $QX_BIN/qxeng, else build/bin/qxeng; SIZE_MB to 128.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
qxeng=${1:-${QX_BIN:+$QX_BIN/qxeng}}
qxeng=${qxeng:-$here/../build/bin/qxeng}
size_mb=${2:-128}
[ -x "$qxeng" ] || { echo "qxeng not found: $qxeng" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing (Debian package: time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_bench_extract.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TEMP="$work/tmp"
mkdir -p "$TEMP" "$work/src"

# Source files: one big file of mixed text and noise, and a few small ones.
python3 - "$work/src" "$size_mb" <<'PY'
import os, random, sys
top, mb = sys.argv[1], int(sys.argv[2])
rnd = random.Random(5)
line = b"".join(b"%08d some words that repeat, and some that do not: %d\n" % (i, i * 7919 % 1000)
                for i in range(2000))
with open(os.path.join(top, "big.bin"), "wb") as f:
    for i in range(mb):
        chunk = bytearray(line[:1 << 20].ljust(1 << 20, b"."))
        for k in range(0, len(chunk), 4096):  # a little noise on every page
            chunk[k:k + 64] = bytes(rnd.getrandbits(8) for _ in range(64))
        f.write(chunk)
for i in range(4):
    with open(os.path.join(top, "small%d.txt" % i), "wb") as f:
        f.write(line[: 1000 * (i + 1)])
PY

# A stored archive written here (member data as it is), so that the figure
# does not depend on the compressor being present.
python3 - "$work/src" "$work/stored.rzo" <<'PY'
import os, sys
src, out = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(src))
with open(out, "wb") as f:
    for i, n in enumerate(names):
        size = os.path.getsize(os.path.join(src, n))
        f.write(b"RIRAZO DATA FILE!! VER 1.00 <<<>>>\r\n" + n.encode() + b"\r\n")
        f.write(b"1 3 13 %d %d 24576 8012 32 0\r\n" % (size, size))
        with open(os.path.join(src, n), "rb") as g:
            while True:
                b = g.read(1 << 20)
                if not b:
                    break
                f.write(b)
        flag = b"0001" if i + 1 == len(names) else b"0000"
        f.write(b"%d %s\0\r\n" % (size, flag))
PY

measure() {  # label archive
    rm -rf "$work/out"
    local log="$work/time.log"
    /usr/bin/time -v "$qxeng" x -q -y "$2" "$work/out" >/dev/null 2>"$log" || true
    local rss wall
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
    local bytes
    bytes=$(stat -c %s "$2")
    printf '%-28s archive %6d MB   peak RSS %6.2f MB   wall %s\n' "$1" $((bytes >> 20)) \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$wall"
    local got
    got=$(find "$work/out" -name big.bin | head -1)
    if [ -z "$got" ] || ! cmp -s "$work/src/big.bin" "$got"; then
        echo "  (warning: big.bin did not extract to its original bytes)"
    fi
}

echo "qxeng x peak memory (target: under 8 MB, whatever the archive size)"
measure "stored members" "$work/stored.rzo"

# A compressed archive, when qxeng can write one.
if "$qxeng" a "$work/packed.rzo" "$work/src/big.bin" "$work/src/small0.txt" >/dev/null 2>&1 &&
    [ -s "$work/packed.rzo" ]; then
    measure "compressed members (qxeng a)" "$work/packed.rzo"
else
    echo "compressed members: skipped (qxeng a could not write an archive)"
fi
