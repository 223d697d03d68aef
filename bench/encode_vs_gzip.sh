#!/bin/bash
# Codes a corpus of real files with our lh5 encoder and with `gzip -6`, file
# by file, and prints throughput and compressed size side by side. Measures
# only; asserts nothing.
#
#   bash bench/encode_vs_gzip.sh [path/to/bench_encoder] [corpus dirs...]
#
# The corpus defaults to /usr/include and /usr/bin (regular files, at least
# 50 MB). Our figures, for the default hash-chain search and for the trie,
# are the encoder's own time inside one process (bench_encoder --corpus,
# one job per file), for the default hash-chain search, the trie and the
# strongest level (-9); gzip runs over the same list in
# as few processes as xargs allows, writing to a pipe. Sizes count every file
# that does not shrink with its own size for us (it would be stored) and
# gzip's real output for gzip (-n: no name or time in its headers).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-${QX_BIN:-$here/../build/bin}/bench_encoder}
shift || true
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(/usr/include /usr/bin)
[ -x "$bench" ] || { echo "no bench_encoder at $bench"; exit 1; }
command -v gzip >/dev/null || { echo "gzip is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "${dirs[@]}" -type f -size -2000M -readable -print 2>/dev/null | sort > "$work/list"
# Read everything once so that neither side pays for the disk.
xargs -d '\n' cat < "$work/list" > /dev/null 2>&1 || true

read -r files plain ours ours_s < <("$bench" --corpus "$work/list")
read -r _ _ trie trie_s < <("$bench" --corpus "$work/list" trie)
read -r _ _ best best_s < <("$bench" --corpus "$work/list" optimal)

t0=$(date +%s.%N)
gz=$(xargs -d '\n' gzip -6 -n -c < "$work/list" 2>/dev/null | wc -c)
t1=$(date +%s.%N)
# Deflate held to lh5's window (8 KB, zlib's windowBits 13) at level 6, with
# gzip's 18 bytes of frame a file: how much of the gap is the window's.
gz8=$(python3 - "$work/list" <<'PY'
import sys, zlib
total = 0
for name in open(sys.argv[1], encoding="utf-8", errors="surrogateescape").read().splitlines():
    try:
        data = open(name, "rb").read()
    except OSError:
        continue
    c = zlib.compressobj(6, zlib.DEFLATED, -13, 8)
    total += len(c.compress(data) + c.flush()) + 18
print(total)
PY
)

python3 - "$files" "$plain" "$ours" "$ours_s" "$gz" "$t0" "$t1" "$trie" "$trie_s" "$best" "$best_s" "$gz8" <<'PY'
import sys
files, plain, ours, ours_s, gz = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
gz8 = int(sys.argv[12])
gz_s = float(sys.argv[7]) - float(sys.argv[6])
trie, trie_s = int(sys.argv[8]), float(sys.argv[9])
best, best_s = int(sys.argv[10]), float(sys.argv[11])
mb = plain / 1e6
print("corpus: %d files, %.1f MB" % (files, mb))
row = "%-16s %10s %8s %10s %8s"
print(row % ("coder", "bytes", "ratio", "seconds", "MB/s"))
for name, size, secs in (("lh5 chains", ours, ours_s), ("lh5 trie", trie, trie_s), ("lh5 -9", best, best_s),
                         ("gzip -6", gz, gz_s)):
    print("%-16s %10d %7.2f%% %10.3f %8.1f" % (name, size, 100.0 * size / plain, secs, mb / secs))
print("chains / gzip: size %.3f, speed %.2f" % (ours / gz, gz_s / ours_s))
print("trie / gzip:   size %.3f, speed %.2f" % (trie / gz, gz_s / trie_s))
print("-9 / gzip:     size %.3f, speed %.2f" % (best / gz, gz_s / best_s))
print("deflate -6 in an 8 KB window / gzip -6: size %.3f; -9 / it: %.3f" % (gz8 / gz, best / gz8))
PY
