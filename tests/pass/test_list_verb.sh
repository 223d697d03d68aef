#!/bin/bash
# qxeng l as a user runs it: the listing of an RIRAZO archive, selection, an
# archive that ends without its last member, and a damaged header answered
# both ways on the standard input.
set -u
QXENG="${QX_BIN:?}/qxeng"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
note() { echo "FAIL: $*"; fail=1; }

python3 - <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["QX_SOURCE"], "tests", "support"))
import rirazo
sig = rirazo.SIGNATURE
def member(name, data, nm1=13, last=False):  # 1995-10-12 22:00:00
    return rirazo.archive([rirazo.member(name, data, nm1, tartime=45056, tardate=8012)], last=last)
open("a.rz", "wb").write(member(b"DOC\\README.TXT", b"hello") + member(b"b.bin", b"x" * 100, 269, last=True))
open("nolast.rz", "wb").write(member(b"a", b"1"))
open("bad.rz", "wb").write(member(b"a", b"1") + sig + b"\r\n" + b"n" * 300 + b"\r\n" + member(b"c", b"3", last=True))
PY

want='   13          5          5 1995-10-12 22:00:00 DOC/README.TXT
  269        100        100 1995-10-12 22:00:00 b.bin'
got=$("$QXENG" l a.rz) || note "listing failed"
[ "$got" = "$want" ] || { note "listing"; echo "$got"; }

got=$("$QXENG" l -s '*.bin' a.rz)
[ "$got" = "  269        100        100 1995-10-12 22:00:00 b.bin" ] || note "selection: $got"

# No last member: the next volume is asked for; without a terminal the pass ends.
out=$("$QXENG" l nolast.rz < /dev/null 2>&1); rc=$?
[ $rc -ne 0 ] || note "missing volume gave status 0"
echo "$out" | grep -q 'Insert disk with nolast02.rz' || note "no disk question: $out"
echo "$out" | grep -q 'qxeng: nolast02.rz Unable to open file.' || note "no open report: $out"

# A header line too long for its buffer: the default answer ends the pass.
out=$("$QXENG" l bad.rz < /dev/null 2>&1); rc=$?
[ $rc -ne 0 ] || note "declined recovery gave status 0"
echo "$out" | grep -q 'Error was encountered at file location 368, try to proceed ? \[y/N\]' || note "question: $out"
echo "$out" | grep -q 'qxeng: Buffer overflow.' || note "report: $out"
echo "$out" | grep -q ' c$' && note "member after the damage listed after no"

# Yes resynchronises at the next member; the damaged one is named, and the
# run, which lost it, does not end as a success.
out=$(echo y | "$QXENG" l bad.rz 2>&1); rc=$?
[ $rc -eq 1 ] || note "recovered pass gave status $rc"
echo "$out" | grep -q 'qxeng: nnnnn*n Buffer overflow.' || note "damaged member not named: $out"
echo "$out" | grep -q 'Error recovery successful. Continuing from 415.' || note "recovery line: $out"
echo "$out" | grep -q ' c$' || note "member after the damage missing: $out"

"$QXENG" l missing.rz < /dev/null > /dev/null 2>&1 && note "missing archive gave status 0"
"$QXENG" l > /dev/null 2>&1; [ $? -eq 2 ] || note "no operand is a usage error"

[ $fail -eq 0 ] && echo "list verb: all good"
exit $fail
