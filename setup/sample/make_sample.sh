#!/usr/bin/env bash
# Stages the sample product with fixed file times, archives it with qxeng and
# appends the archive to the setup program, giving the sample installer.
# Usage: make_sample.sh QXENG SETUP LIBRARY MAIN_PROGRAM FILES STAGE OUT STAMP
set -euo pipefail
qxeng=$1 setup=$2 library=$3 main_program=$4 files=$5 stage=$6 out=$7 stamp=$8

# Every staged file and directory gets this time, so installs are reproducible.
fixed_time=@1710498600

rm -rf "$stage"
mkdir -p "$stage/product"
cp -R "$files/." "$stage/product/"
cp "$library" "$stage/product/vexlor.dll"
cp "$main_program" "$stage/product/vrdriv.exe"
find "$stage/product" -exec touch -h -d "$fixed_time" {} +

archive="$stage/sample.tar"
set +e
(cd "$stage/product" && LC_ALL=C "$qxeng" a "$archive" $(LC_ALL=C ls -A)) >"$stage/qxeng-a.log" 2>&1
status=$?
set -e
if [ $status -ne 0 ] || [ ! -s "$archive" ]; then
    if grep -q "unknown verb 'a'" "$stage/qxeng-a.log"; then
        echo "note: qxeng a is not built yet; the sample installer is left out" >&2
    else
        echo "warning: qxeng a failed (status $status); the sample installer is left out:" >&2
        sed 's/^/  /' "$stage/qxeng-a.log" >&2
    fi
    rm -f "$out"
    touch "$stamp"
    exit 0
fi
# Restore the product's times that archiving may have touched (directories).
find "$stage/product" -exec touch -h -d "$fixed_time" {} +

"$qxeng" sfx "$setup" "$archive" "$out.new"
mv -f "$out.new" "$out"
touch "$stamp"
