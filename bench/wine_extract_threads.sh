#!/bin/bash
# qxeng.exe x under Wine with one decoding thread, four, and the default (the
# cores, at most 8), in alternation, on two archives the native qxeng makes:
# a few thousand headers of the machine's /usr/include, and a few large
# files made of them (where decoding, not the per-file work, sets the
# pace). Prints wall times, the median and the best of the runs (Wine now
# and then stalls a run for a second or two, whatever -j says), and asserts
# nothing.
#
#   bench/wine_extract_threads.sh [--runs N]
#
# Programs come from $QX_BIN (default build/bin) and $QX_WIN_BIN (default
# build-win/bin); Wine gets a prefix of its own in the work directory.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${QX_BIN:-$here/../build/bin}
win_bin=${QX_WIN_BIN:-$here/../build-win/bin}
runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "wine_extract_threads.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$bin/qxeng" ] || { echo "qxeng not found: $bin/qxeng (build first)" >&2; exit 1; }
[ -f "$win_bin/qxeng.exe" ] || { echo "qxeng.exe not found: $win_bin/qxeng.exe (build-win first)" >&2; exit 1; }
wine=$(command -v wine || command -v wine64) || { echo "no Wine" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_wine_threads.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$wine" wineboot -i >/dev/null 2>&1 || true  # says little that matters, and not always 0
wineserver -p60 || true

# Headers: regular files only, and no two names that differ only in case
# (Windows would ask about the second).
mkdir -p "$work/headers" "$work/large"
(cd /usr/include && find . -type f -size -200k | sort -f |
  awk '{ l = tolower($0); if (l != last && n < 4000) { print; n++ } last = l }' |
  xargs -d '\n' cp --parents -p -t "$work/headers")
i=0
find "$work/headers" -type f | sort | split -n r/12 - "$work/part."
for part in "$work"/part.*; do
  i=$((i + 1))
  for _ in 1 2 3; do xargs cat < "$part"; done > "$work/large/f$i.txt"
done
(cd "$work" && "$bin/qxeng" a -q headers.rz headers && "$bin/qxeng" a -q large.rz large)

# "median best" of the times in a file.
figures() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%5.2f s %5.2f s", v[int((NR + 1) / 2)], v[1] }'; }
for name in headers large; do
  files=$(find "$work/$name" -type f | wc -l)
  bytes=$(du -sm "$work/$name" | cut -f1)
  : > "$work/t1"; : > "$work/t4"; : > "$work/td"
  for _ in $(seq "$runs"); do
    for j in 1 4 d; do
      rm -rf "$work/out"; mkdir "$work/out"
      sync  # the last run's writes, flushed first, do not slow this one
      opt=(-j "$j"); [ "$j" = d ] && opt=()
      start=$(date +%s.%N)
      (cd "$work" && "$wine" "$win_bin/qxeng.exe" x -q "${opt[@]}" "$name.rz" out >/dev/null 2>&1 </dev/null) || true
      end=$(date +%s.%N)
      echo "$end - $start" | bc >> "$work/t$j"
      [ -n "${QX_BENCH_EACH:-}" ] && echo "$name -j $j $(tail -1 "$work/t$j")"
    done
  done
  printf "%-8s %5d files %4d MB   -j 1: %s   -j 4: %s   default: %s\n" "$name" "$files" "$bytes" \
    "$(figures "$work/t1")" "$(figures "$work/t4")" "$(figures "$work/td")"
done
