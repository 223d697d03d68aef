#!/usr/bin/env bash
# The command line itself: help, unknown verbs and options, exit statuses.
set -u
QXENG="$QX_BIN/qxeng"
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
note() { echo "FAIL: $*"; fail=1; }

expect() {  # expected-status description command...
    local want=$1 what=$2; shift 2
    "$@" >"$tmp/out" 2>"$tmp/err"
    local got=$?
    [ "$got" -eq "$want" ] || note "$what: status $got, wanted $want"
}

expect 0 "--help" "$QXENG" --help
grep -q '^usage:' "$tmp/out" || note "--help prints the usage on stdout"
[ -s "$tmp/err" ] && note "--help writes nothing to stderr"
for verb in a x l t u d mv cp run sfx; do
    grep -q "qxeng $verb " "$tmp/out" || note "usage names verb $verb"
done
grep -q 'not built yet' "$tmp/out" && note "every verb is built"

expect 0 "verb --help" "$QXENG" x --help
grep -q '^usage:' "$tmp/out" || note "x --help prints the usage"

expect 2 "no verb" "$QXENG"
grep -q '^qxeng: ' "$tmp/err" || note "no verb: short error on stderr"
grep -q '^usage:' "$tmp/err" || note "no verb: usage on stderr"

expect 2 "unknown verb" "$QXENG" frobnicate
grep -q "unknown verb 'frobnicate'" "$tmp/err" || note "unknown verb named"
[ -s "$tmp/out" ] && note "unknown verb: nothing on stdout"

expect 2 "unknown option" "$QXENG" l -Z whatever.tar
grep -q '^usage:' "$tmp/err" || note "unknown option: usage on stderr"

expect 2 "missing operand" "$QXENG" x
expect 1 "missing archive" "$QXENG" l /nonexistent/archive.tar
grep -q 'Unable to open file' "$tmp/out" "$tmp/err" || note "missing archive reported"

if [ $fail -ne 0 ]; then exit 1; fi
echo "cli usage: ok"
