#!/bin/bash
# Archives made by GNU tar and bsdtar in their formats, plain, gzip'd and
# compress'd, are listed by qxeng l with the same names, sizes and times.
set -u
QXENG="${QX_BIN:?}/qxeng"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
note() { echo "FAIL: $*"; fail=1; }

src="$work/src"
mkdir -p "$src/dir/sub"
printf 'hello\n' > "$src/dir/a.txt"
head -c 70000 /dev/urandom > "$src/dir/sub/big.bin"
: > "$src/empty"
long_dir="dir/$(printf 'd%.0s' $(seq 1 90))"
long_file="$(printf 'f%.0s' $(seq 1 80)).txt"
mkdir -p "$src/$long_dir"
printf 'long\n' > "$src/$long_dir/$long_file"
single="$(printf 's%.0s' $(seq 1 120))"   # one component of 120 chars: no ustar split
printf 'single\n' > "$src/$single"
ln -s a.txt "$src/dir/link"
touch -d '2001-02-03 04:05:06' "$src/dir/a.txt"

# names of the members as qxeng lists them
qx_names() { "$QXENG" l "$1" | sed -E 's/^ *[0-9]+ +[0-9]+ +[0-9]+ [0-9-]+ [0-9:]+ //; s/ -> .*$//'; }

check() {  # label archive reference-lister
    local label=$1 archive=$2
    local want got
    if ! got=$(qx_names "$archive"); then note "$label: qxeng l failed"; return; fi
    want=$(tar -tf "$archive" 2>/dev/null)
    if [ "$got" != "$want" ]; then
        note "$label: names differ"
        diff <(echo "$want") <(echo "$got") | head -5
    fi
    local line
    line=$("$QXENG" l "$archive" | grep ' dir/a.txt$')
    [ -n "$line" ] || note "$label: dir/a.txt missing"
    case "$line" in
        *" 6          6 2001-02-03 04:05:06 dir/a.txt") ;;
        *) note "$label: size or time of dir/a.txt: $line" ;;
    esac
    "$QXENG" l "$archive" | grep -q ' 70000      70000 .* dir/sub/big.bin$' || note "$label: big.bin size"
    "$QXENG" l "$archive" | grep -q '^   18 .* dir/link -> a.txt$' || note "$label: symlink"
}

cd "$src"
all=(dir empty "$single")
short=(dir/a.txt dir/sub dir/link empty)

tar --format=v7 -cf "$work/v7.tar" "${short[@]}" 2>/dev/null
check "GNU tar v7" "$work/v7.tar"
tar --format=ustar -cf "$work/ustar.tar" dir empty 2>/dev/null
check "GNU tar ustar" "$work/ustar.tar"
tar --format=gnu -cf "$work/gnu.tar" "${all[@]}"
check "GNU tar gnu" "$work/gnu.tar"
tar --format=pax -cf "$work/gpax.tar" "${all[@]}"
check "GNU tar pax" "$work/gpax.tar"
if command -v bsdtar >/dev/null; then
    bsdtar --format=ustar -cf "$work/bustar.tar" dir empty 2>/dev/null
    check "bsdtar ustar" "$work/bustar.tar"
    bsdtar --format=pax -cf "$work/bpax.tar" "${all[@]}"
    check "bsdtar pax" "$work/bpax.tar"
else
    echo "bsdtar missing (libarchive-tools): skipped"
fi

# the long names arrive whole
qx_names "$work/gnu.tar" | grep -qx "$long_dir/$long_file" || note "gnu long name"
qx_names "$work/gpax.tar" | grep -qx "$single" || note "pax long single name"
qx_names "$work/ustar.tar" | grep -qx "$long_dir/$long_file" || note "ustar prefix name"
# extension records are never members
"$QXENG" l "$work/gnu.tar" | grep -q 'LongLink' && note "gnu: LongLink listed"
"$QXENG" l "$work/gpax.tar" | grep -q 'PaxHeader' && note "pax: PaxHeader listed"

# packed archives list like plain ones and leave no temporary file
export TEMP="$work/temp" TMP="$work/temp"
mkdir -p "$TEMP"
gzip -c "$work/gnu.tar" > "$work/gnu.tar.gz"
check "gzip'd" "$work/gnu.tar.gz"
if command -v compress >/dev/null; then
    compress -c "$work/gnu.tar" > "$work/gnu.tar.Z"
    check "compress'd" "$work/gnu.tar.Z"
    # Random data fills the code table (a reset in block mode); members after
    # it are only found when every code width and reset was followed.
    mkdir -p "$work/n"
    head -c 150000 /dev/urandom > "$work/n/noise"
    cp "$work/n/noise" "$work/n/noise2"
    printf 'tail\n' > "$work/n/zz_after"
    (cd "$work/n" && tar -cf "$work/noise.tar" noise noise2 zz_after)
    for bits in 10 12 16; do  # -b 9 output of ncompress is not read back even by uncompress
        compress -b $bits -c "$work/noise.tar" > "$work/noise$bits.Z"
        [ "$(qx_names "$work/noise$bits.Z")" = "$(tar -tf "$work/noise.tar")" ] || note "compress -b $bits"
    done
    compress -c "$work/ustar.tar" > "$work/ustar.tar.Z"
    check "compress'd ustar" "$work/ustar.tar.Z"
else
    echo "compress missing (ncompress): skipped"
fi
[ -z "$(ls -A "$TEMP")" ] || note "temporary files left: $(ls -A "$TEMP")"

# a damaged packed archive is an error, not a listing
head -c 3000 "$work/gnu.tar.gz" > "$work/cut.tar.gz"
if "$QXENG" l "$work/cut.tar.gz" > "$work/out" 2>&1; then note "cut gzip listed with status 0"; fi
[ -z "$(ls -A "$TEMP")" ] || note "temporary files left after a damaged archive"

# selection by name part
"$QXENG" l -s '*.TXT' "$work/gnu.tar" | sed -E 's/^ *[0-9]+ +[0-9]+ +[0-9]+ [0-9-]+ [0-9:]+ //' > "$work/sel"
grep -qx 'dir/a.txt' "$work/sel" || note "selection lost dir/a.txt"
grep -q 'big.bin' "$work/sel" && note "selection kept big.bin"

[ $fail -eq 0 ] && echo "interop tar: all good"
exit $fail
