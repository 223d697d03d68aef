#!/bin/bash
# A fuzz campaign: builds the fuzz targets with clang (libFuzzer, ASan and
# UBSan) in BUILD, writes the seed corpora, runs every target (or the ones
# named) for SECONDS or RUNS executions each, at most CORES at a time, and
# prints a table: target, executions, executions per second, coverage
# (libFuzzer's cov: edges), findings (crash, leak, timeout and out-of-memory
# inputs, kept in WORK/<target>/findings).
#
# usage: fuzz/campaign.sh [-t SECONDS] [-n RUNS] [-j CORES] [-p PROCS] [-b BUILD]
#                         [-w WORK] [-m SEEDS] [TARGET...]
#   -t SECONDS  time per target (default 60); with -n, whichever ends first
#   -n RUNS     executions per target, summed over its processes
#   -j CORES    targets run at the same time (default 4)
#   -p PROCS    fuzzer processes per target, sharing its corpus (default 1):
#               a slow target reaches its executions on several cores
#   -b BUILD    build directory (default build-fuzz in the source tree)
#   -w WORK     corpora, logs and findings (default a folder in TMPDIR): the
#               grown corpora stay out of the source tree
#   -m SEEDS    afterwards, minimise every grown corpus into SEEDS/<target>
# The seeds come from the interoperability fixtures in QX_INTEROP (default
# /work/shared/interop) and from archives that qxeng itself writes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
seconds=60
runs=""
cores=4
procs=1
build="$src/build-fuzz"
work=""
minimised=""
usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
while getopts "t:n:j:p:b:w:m:h" opt; do
    case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) cores=$OPTARG ;;
    p) procs=$OPTARG ;;
    b) build=$OPTARG ;;
    w) work=$OPTARG ;;
    m) minimised=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$runs" ] && [ "$seconds" = 60 ] && seconds=86400
[ -n "$work" ] || work="${TMPDIR:-/tmp}/qx-fuzz-campaign"
command -v clang++ > /dev/null || { echo "campaign: clang++ is needed" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$here"/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
    [ -f "$here/$t.cpp" ] || { echo "campaign: no target $t" >&2; exit 2; }
done

mkdir -p "$build" "$work"
# The fuzzers run inside their own folders: every path is made absolute.
build=$(cd "$build" && pwd)
work=$(cd "$work" && pwd)
if [ -n "$minimised" ]; then
    mkdir -p "$minimised"
    minimised=$(cd "$minimised" && pwd)
fi
cmake -S "$src" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON \
    -DQX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$work/configure.log" 2>&1 ||
    { tail -20 "$work/configure.log"; exit 1; }
cmake --build "$build" -j"$cores" --target qxeng "${targets[@]}" > "$work/build.log" 2>&1 ||
    { grep -E 'error' "$work/build.log" | head -20; exit 1; }

seeds="$work/seeds"
rm -rf "$seeds"
interop=${QX_INTEROP:-/work/shared/interop}
python3 "$here/make_seeds.py" "$build/bin/qxeng" "$interop" "$seeds" || exit 1

# The inputs each target reads are capped where it reads files or whole
# passes: short inputs keep the executions per second high.
# Measured on the grown corpora: the slow targets lose under 1% of their
# coverage at these caps against twice them, and take about half the time.
max_len() {
    case $1 in
    fuzz_archive_start) echo 8192 ;;
    fuzz_extract | fuzz_extract_threads) echo 4096 ;;
    fuzz_update | fuzz_encoder_roundtrip | fuzz_encoder_pieces) echo 2048 ;;
    fuzz_path_lists) echo 512 ;;
    fuzz_decoder | fuzz_packed) echo 16384 ;;
    fuzz_cli) echo 256 ;;
    fuzz_dates | fuzz_target_path) echo 255 ;;
    *) echo 4096 ;;
    esac
}
dict() {
    case $1 in
    fuzz_dates) echo "$here/dates.dict" ;;
    fuzz_extract | fuzz_extract_threads | fuzz_rirazo | fuzz_tar | fuzz_update | fuzz_archive_start | fuzz_packed | fuzz_cli)
        echo "$here/rirazo.dict" ;;
    esac
}

# One libFuzzer run of target $1 in its folder, for $2 seconds and at most
# $3 executions in all (0: no bound), in PROCS processes that pick up each
# other's finds from the shared corpus; each process's log grows.
fuzz_once() {
    local t=$1 dir="$work/$1" d k each=""
    d=$(dict "$t")
    [ -n "$3" ] && each=$((($3 + procs - 1) / procs))
    for k in $(seq 1 "$procs"); do
        (cd "$dir" && UBSAN_OPTIONS=print_stacktrace=1 "$build/bin/$t" -max_total_time="$2" \
            ${each:+-runs="$each"} -max_len="$(max_len "$t")" -timeout=20 -rss_limit_mb=2048 \
            -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
            ${d:+-dict="$d"} "$dir/corpus" >> "$dir/log.$k" 2>&1) &
    done
    wait
}

executed() {
    cat "$work/$1"/log.* 2> /dev/null | grep -o 'stat::number_of_executed_units: *[0-9]*' |
        awk '{s += $2} END {print s + 0}'
}

run_one() {
    local t=$1 dir="$work/$1" started left
    mkdir -p "$dir/corpus" "$dir/findings"
    rm -f "$dir"/log.*
    [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$dir/corpus/" 2> /dev/null
    started=$(date +%s)
    fuzz_once "$t" "$seconds" "$runs"
    # After a finding the fuzzer stops: go on with what is left of the time
    # and the executions, a few times at most.
    local again=0
    while [ "$(ls "$dir/findings" | wc -l)" -gt 0 ] && [ $again -lt 5 ]; do
        again=$((again + 1))
        left=$((seconds - ($(date +%s) - started)))
        [ $left -gt 0 ] || break
        if [ -n "$runs" ]; then
            local done_runs
            done_runs=$(executed "$t")
            [ "$done_runs" -lt "$runs" ] || break
            fuzz_once "$t" "$left" "$((runs - done_runs))"
        else
            fuzz_once "$t" "$left" ""
        fi
    done
    echo $(($(date +%s) - started)) > "$dir/seconds"
    if [ -n "$minimised" ]; then
        rm -rf "${minimised:?}/$t"
        mkdir -p "$minimised/$t"
        (cd "$dir" && "$build/bin/$t" -merge=1 -max_len="$(max_len "$t")" -timeout=20 \
            -close_fd_mask=3 "$minimised/$t" "$dir/corpus" > "$dir/merge.log" 2>&1)
    fi
}

running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if [ $running -ge "$cores" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

total=0
printf "%-24s %14s %10s %10s %9s\n" target executions exec/s coverage findings
for t in "${targets[@]}"; do
    execs=$(executed "$t")
    total=$((total + execs))
    # The rate is the target's, over all its processes: executions over the
    # seconds it ran.
    took=$(cat "$work/$t/seconds" 2> /dev/null || echo 0)
    rate=$((took > 0 ? execs / took : 0))
    cov=$(for log in "$work/$t"/log.*; do grep -o 'cov: [0-9]*' "$log" | tail -1; done |
        awk '$2 > m {m = $2} END {print m + 0}')
    found=$(ls "$work/$t/findings" | wc -l)
    printf "%-24s %14s %10s %10s %9s\n" "$t" "$execs" "$rate" "$cov" "$found"
done
printf "%-24s %14s\n" total "$total"
echo "corpora, logs and findings: $work"
