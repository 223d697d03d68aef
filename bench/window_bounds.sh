#!/bin/bash
# How much of the gap between our strongest level (-9) and gzip -6 is lh5's
# 8 KB window and how much is our parse. Prints figures; asserts nothing.
#
#   bash bench/window_bounds.sh [path/to/bench_encoder] [corpus dirs or files...]
#
# The corpus (default /usr/include) is split by file size: under 8 KB the
# window holds the whole file for every coder, from 8 KB to 32 KB it holds
# the whole file for deflate only, and above that neither window does. For
# each part it prints the streams of -9, of gzip -6 and of zopfli --i15
# (deflate's own near-optimal parse with block splitting, in deflate's 32 KB
# window), and of xz's LZMA with an 8 KB and a 32 KB dictionary (a far
# stronger coder, to show what the window alone costs). Every figure is a
# sum of one stream per file, without frames: gzip's and zopfli's 18 bytes
# of header and trailer are taken off each file, xz writes raw streams.
# zopfli and xz are left out with a note when they are not installed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-${QX_BIN:-$here/../build/bin}/bench_encoder}
shift || true
inputs=("$@")
[ ${#inputs[@]} -gt 0 ] || inputs=(/usr/include)
[ -x "$bench" ] || { echo "no bench_encoder at $bench"; exit 1; }
command -v gzip >/dev/null || { echo "gzip is not installed"; exit 1; }
have() { command -v "$1" >/dev/null 2>&1; }
have zopfli || echo "zopfli is not installed: its column is left out (Debian package: zopfli)"
have xz || echo "xz is not installed: its columns are left out (Debian package: xz-utils)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "${inputs[@]}" -type f -size -2000M -readable -print 2>/dev/null | sort > "$work/all"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
parts = {"small": [], "medium": [], "large": []}
for name in open(os.path.join(work, "all"), encoding="utf-8", errors="surrogateescape").read().splitlines():
    size = os.path.getsize(name)
    parts["small" if size < 8192 else "medium" if size < 32768 else "large"].append(name)
for part, names in parts.items():
    with open(os.path.join(work, part), "w", encoding="utf-8", errors="surrogateescape") as out:
        out.writelines(n + "\n" for n in names)
PY

jobs=$(nproc)
# sum_each LIST COMMAND...: the sum over the files of LIST of the bytes
# COMMAND writes for each file on its standard input, on every core.
sum_each() {
  local list=$1
  shift
  [ -s "$list" ] || { echo 0; return; }
  # shellcheck disable=SC2016 # the inner shell expands these, once per file
  xargs -d '\n' -P "$jobs" -n 16 sh -c 'cmd=$1; shift; for f; do $cmd < "$f" | wc -c; done' _ "$*" < "$list" |
    awk '{ s += $1 } END { print s + 0 }'
}

printf '%-7s %6s %11s %10s %10s %10s %10s %10s\n' part files bytes "-9" "gzip -6" zopfli "xz 8K" "xz 32K"
for part in small medium large; do
  list=$work/$part
  read -r files plain best _ < <("$bench" --corpus "$list" optimal)
  gz=$(( $(sum_each "$list" gzip -6 -n -c) - 18 * files ))
  zo=-
  have zopfli && zo=$(( $(sum_each "$list" zopfli --i15 -c /dev/stdin) - 18 * files ))
  x8=- x32=-
  if have xz; then
    x8=$(sum_each "$list" xz -c --format=raw --lzma1=preset=9e,dict=8KiB)
    x32=$(sum_each "$list" xz -c --format=raw --lzma1=preset=9e,dict=32KiB)
  fi
  printf '%-7s %6d %11d %10d %10d %10s %10s %10s\n' "$part" "$files" "$plain" "$best" "$gz" "$zo" "$x8" "$x32"
  echo "$part $best $gz $zo $x8 $x32" >> "$work/rows"
done
python3 - "$work/rows" <<'PY'
import sys
rows = [line.split() for line in open(sys.argv[1])]
def ratio(a, b):
    return "%.3f" % (int(a) / int(b)) if a != "-" and b != "-" and int(b) else "-"
print("%-7s %14s %14s %18s" % ("part", "-9 / gzip -6", "-9 / zopfli", "xz 8K / xz 32K"))
for part, best, gz, zo, x8, x32 in rows:
    print("%-7s %14s %14s %18s" % (part, ratio(best, gz), ratio(best, zo), ratio(x8, x32)))
PY
