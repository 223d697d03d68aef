#!/bin/bash
# qxeng beside its peers, in one paired run: every figure is a ratio of
# qxeng's wall time (or size) to the peer's on the same input, measured in
# alternation so that the machine's drift touches both alike. Prints and
# asserts nothing.
#
#   bench/peers.sh [--large] [--runs N] [--flat N]
#
# The small tree is the machine's /usr/include; --large adds /usr/lib up
# to about 600 MB. --flat sets how many small files the one-directory
# archive holds (default 100000; 0 leaves it out), on which u of one file
# is timed against x and the verbs' memory is measured again. Programs come from $QX_BIN (default build/bin); peers
# that are missing (bsdtar, zstd, pigz) are left out with a note.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${QX_BIN:-$here/../build/bin}
qxeng=$bin/qxeng
setup=$bin/setup
runs=3
large=0
flat=100000
while [ $# -gt 0 ]; do
  case $1 in
    --large) large=1 ;;
    --runs) runs=$2; shift ;;
    --flat) flat=$2; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "peers.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$qxeng" ] || { echo "qxeng not found: $qxeng (build first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing (Debian package: time)" >&2; exit 1; }
have() { command -v "$1" >/dev/null 2>&1; }
# A help text is read whole before it is searched: grep -q would stop
# reading early, and the program's write into the closed pipe would fail the
# pipeline.
takes() { local help; help=$("$qxeng" "$1" --help 2>&1 || true); grep -q -- "$2" <<<"$help"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TEMP="$work/tmp"
mkdir -p "$TEMP" "$work/tree"

# The tree: regular files and directories only, so that every program
# stores the same thing.
# copy_tree DIR [BYTES]: the regular files under DIR below 64 MB, in name
# order, until they add up to BYTES (all of them without BYTES).
copy_tree() {
  (cd "$1" && python3 -c '
import os, sys
budget = int(sys.argv[1]) if len(sys.argv) > 1 else None
total = 0
for top, dirs, files in os.walk("."):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(top, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        size = os.path.getsize(path)
        if size >= 64 << 20:
            continue
        if budget is not None and total + size > budget:
            sys.exit(0)
        total += size
        sys.stdout.buffer.write(os.fsencode(path) + b"\0")
' ${2:+"$2"} | tar --null -T - -cf - 2>/dev/null) | tar -C "$work/tree" -xf - 2>/dev/null || true
}
copy_tree /usr/include
if [ "$large" = 1 ]; then copy_tree /usr/lib 450000000; fi
files=$(find "$work/tree" -type f | wc -l)
bytes=$(du -sb "$work/tree" | cut -f1)
echo "tree: $files files, $((bytes / 1000000)) MB; $(nproc) cores; $runs paired runs, medians"

# Wall seconds of a command run in $work (stdout and stderr dropped).
wall() {
  local start end
  start=$(date +%s.%N)
  (cd "$work" && eval "$1") >/dev/null 2>&1 || echo "  (failed: $1)" >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# pair LABEL PREP QX PEER: runs PREP before each, QX and PEER in alternation.
pair() {
  local label=$1 prep=$2 qx=$3 peer=$4 q=() p=() i
  for ((i = 0; i < runs; i++)); do
    (cd "$work" && eval "$prep") >/dev/null 2>&1
    q+=("$(wall "$qx")")
    (cd "$work" && eval "$prep") >/dev/null 2>&1
    p+=("$(wall "$peer")")
  done
  local mq mp
  mq=$(median "${q[@]}")
  mp=$(median "${p[@]}")
  printf '%-44s %7.3fs %7.3fs  %5.2fx\n' "$label" "$mq" "$mp" "$(echo "$mq / $mp" | bc -l)"
}

printf '%-44s %8s %8s  %6s\n' "" qxeng peer ratio
# Archives of the tree in every format the peers read.
(cd "$work" && "$qxeng" a -q ar.rz tree && tar -czf ar.tgz tree && tar -cf ar.tar tree)
have zstd && (cd "$work" && zstd -q -3 ar.tar -o ar.tar.zst)

clean='rm -rf out && mkdir out && sync'
j1=""
takes x "-j" && j1="-j 1"
pair "x (one thread) / bsdtar -xzf" "$clean" "$qxeng x -y -q $j1 ar.rz out/" "bsdtar -xzf ar.tgz -C out"
if takes x "-j" && have zstd; then
  pair "x -j 4 / zstd -dc | tar -x" "$clean" "$qxeng x -y -q -j 4 ar.rz out/" "zstd -dc ar.tar.zst | tar -x -C out"
fi
setup_help=$("$setup" --help 2>&1 || true)
if [ -x "$setup" ] && grep -q -- "--target" <<<"$setup_help"; then
  (cd "$work" && "$qxeng" sfx "$setup" ar.rz inst) >/dev/null 2>&1 || true
  [ -x "$work/inst" ] &&
    pair "setup --target (unattended) / bsdtar -xzf" "$clean" "./inst --target out --yes" "bsdtar -xzf ar.tgz -C out"
  [ -x "$work/inst" ] && grep -q -- "--threads" <<<"$setup_help" &&
    pair "setup --threads 1 / bsdtar -xzf" "$clean" "./inst --target out --yes --threads 1" \
      "bsdtar -xzf ar.tgz -C out"
fi

pair "a / tar -czf" "rm -f new.rz new.tgz" "$qxeng a -q new.rz tree" "tar -czf new.tgz tree"
if takes a "-j" && have pigz; then
  pair "a -j 4 / tar | pigz -6 -p4" "rm -f new.rz new.tgz" "$qxeng a -q -j 4 new.rz tree" "tar -cf - tree | pigz -6 -p4 > new.tgz"
fi
have zstd && pair "a / tar | zstd -3" "rm -f new.rz new.zst" "$qxeng a -q new.rz tree" "tar -cf - tree | zstd -q -3 -o new.zst"

# u of one small file: qxeng rewrites the archive beside itself, bsdtar
# appends.
echo "one more" > "$work/tree/added.txt"
pair "u of one file / bsdtar -rf" "cp ar.rz upd.rz && cp ar.tar upd.tar" \
  "$qxeng u upd.rz tree/added.txt" "bsdtar -rf upd.tar tree/added.txt"

# Sizes: -9 against gzip -6 of each file alone.
(cd "$work" && "$qxeng" a -q -9 best.rz tree) 2>/dev/null || true
gz=$(cd "$work" && find tree -type f -exec gzip -6 -c {} \; | wc -c)
rz=$(stat -c %s "$work/ar.rz")
printf '%-44s %8d %8d  %5.3fx\n' "size: a / gzip -6 per file" "$rz" "$gz" "$(echo "$rz / $gz" | bc -l)"
if [ -f "$work/best.rz" ]; then
  b=$(stat -c %s "$work/best.rz")
  printf '%-44s %8d %8d  %5.3fx\n' "size: a -9 / gzip -6 per file" "$b" "$gz" "$(echo "$b / $gz" | bc -l)"
fi

# Peak resident memory of each verb (KB), and bytes per member above 8 MB.
echo
echo "peak RSS (KB), $files members:"
rss() {
  local kb
  kb=$(cd "$work" && { /usr/bin/time -f %M sh -c "$1" >/dev/null 2>"$work/rss"; tail -1 "$work/rss"; })
  printf '  %-10s %8s KB  %6.0f bytes/member over 8 MB\n' "$2" "$kb" "$(echo "($kb - 8192) * 1024 / $files" | bc -l)"
}
rm -rf "$work/out" && mkdir "$work/out"
rss "$qxeng a -q rss.rz tree" a
rss "$qxeng x -y -q ar.rz out/" x
rss "$qxeng l ar.rz" l
rss "$qxeng t ar.rz" t
cp "$work/ar.rz" "$work/upd.rz"
rss "$qxeng u upd.rz tree/added.txt" u
rss "$qxeng d upd.rz tree/added.txt" d

# One directory of many small members: u of one file against x of the
# whole archive, and what each member costs the verbs in memory.
if [ "$flat" -gt 0 ]; then
  mkdir -p "$work/flat/d"
  python3 - "$work/flat/d" "$flat" <<'PY'
import os, sys
top, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    with open(os.path.join(top, "f%07d.txt" % i), "w") as f:
        f.write(("member %d\n" % i) * 3)
PY
  (cd "$work/flat" && "$qxeng" a -q flat.rz d && echo "one more" > d/added.txt)
  echo
  pair "flat: u of one file / x ($flat members)" "rm -rf flat/out && mkdir flat/out && cp flat/flat.rz flat/upd.rz" \
    "cd flat && $qxeng u -q upd.rz d/added.txt" "cd flat && $qxeng x -y -q flat.rz out/"
  echo "peak RSS (KB), $flat members in one directory:"
  files=$flat
  rm -rf "$work/flat/out" && mkdir "$work/flat/out"
  rss "cd flat && $qxeng x -y -q flat.rz out/" x
  rss "cd flat && $qxeng l flat.rz" l
  cp "$work/flat/flat.rz" "$work/flat/upd.rz"
  rss "cd flat && $qxeng u -q upd.rz d/added.txt" u
  rss "cd flat && $qxeng d -q upd.rz d/added.txt" d
  rm -rf "$work/flat"
fi

# The decoder against zlib's inflate in process, member by member.
if [ -x "$bin/bench_decode_vs_zlib" ]; then
  echo
  "$bin/bench_decode_vs_zlib" 2>/dev/null
fi
