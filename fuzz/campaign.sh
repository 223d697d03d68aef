#!/bin/bash
# A fuzz campaign: builds the fuzz targets with clang (in BUILD), writes the
# seed corpora, runs every target (or the ones named) for SECONDS each, at
# most CORES at a time, and prints a table: target, executions, executions
# per second, coverage (libFuzzer's cov: edges), findings (crash, leak,
# timeout and out-of-memory inputs, kept in WORK/<target>/findings).
#
# usage: fuzz/campaign.sh [-t SECONDS] [-j CORES] [-b BUILD] [-w WORK] [TARGET...]
# The seeds come from the interoperability fixtures in QX_INTEROP (default
# /work/shared/interop) and from archives that qxeng itself writes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
seconds=60
cores=4
build="$src/build-fuzz"
work=""
while getopts "t:j:b:w:h" opt; do
    case $opt in
    t) seconds=$OPTARG ;;
    j) cores=$OPTARG ;;
    b) build=$OPTARG ;;
    w) work=$OPTARG ;;
    *) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$work" ] || work="$build/campaign"
command -v clang++ > /dev/null || { echo "campaign: clang++ is needed" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$here"/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

cmake -S "$src" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON \
    -DQX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build.configure.log" 2>&1 ||
    { tail -20 "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$cores" --target qxeng "${targets[@]}" > "$build.build.log" 2>&1 ||
    { grep -E 'error' "$build.build.log" | head -20; exit 1; }

mkdir -p "$work"
seeds="$work/seeds"
rm -rf "$seeds"
interop=${QX_INTEROP:-/work/shared/interop}
python3 "$here/make_seeds.py" "$build/bin/qxeng" "$interop" "$seeds" || exit 1

# The inputs each target reads are capped where it reads files or whole
# passes: short inputs keep the executions per second high.
max_len() {
    case $1 in
    fuzz_extract | fuzz_archive_start) echo 8192 ;;
    fuzz_update) echo 4096 ;;
    fuzz_decoder | fuzz_packed) echo 16384 ;;
    fuzz_cli) echo 256 ;;
    fuzz_dates | fuzz_target_path) echo 255 ;;
    *) echo 4096 ;;
    esac
}
dict() {
    case $1 in
    fuzz_dates) echo "$here/dates.dict" ;;
    fuzz_extract | fuzz_rirazo | fuzz_tar | fuzz_update | fuzz_archive_start | fuzz_packed | fuzz_cli)
        echo "$here/rirazo.dict" ;;
    esac
}

run_one() {
    local t=$1 dir="$work/$1"
    mkdir -p "$dir/corpus" "$dir/findings"
    [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$dir/corpus/" 2> /dev/null
    local d
    d=$(dict "$t")
    (cd "$dir" && "$build/bin/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
        -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/" ${d:+-dict="$d"} "$dir/corpus" > "$dir/log" 2>&1)
    # After a finding the fuzzer stops: go on with the rest of the time.
    local spent=0
    while [ "$(ls "$dir/findings" | wc -l)" -gt 0 ] && [ $spent -lt 3 ]; do
        spent=$((spent + 1))
        (cd "$dir" && "$build/bin/$t" -max_total_time="$((seconds / 4))" -max_len="$(max_len "$t")" \
            -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
            -artifact_prefix="$dir/findings/" ${d:+-dict="$d"} "$dir/corpus" >> "$dir/log" 2>&1)
    done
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

printf "%-24s %14s %10s %10s %9s\n" target executions exec/s coverage findings
for t in "${targets[@]}"; do
    log="$work/$t/log"
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{s += $2; n++} END {print n ? int(s / n) : 0}')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2 + 0}')
    found=$(ls "$work/$t/findings" | wc -l)
    printf "%-24s %14s %10s %10s %9s\n" "$t" "$execs" "$rate" "${cov:-0}" "$found"
done
