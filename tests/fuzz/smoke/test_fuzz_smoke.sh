#!/bin/bash
# Builds every fuzz target with clang in a scratch build directory, runs each
# over the inputs of the faults it found (fuzz/regressions/TARGET) and then
# for a short while. Without clang there is nothing to do.
set -u
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ missing: fuzz smoke skipped"
    exit 0
fi
src="${QX_SOURCE:?}"
seconds="${QX_FUZZ_SECONDS:-3}"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
if ! cmake -S "$src" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DQX_FUZZ=ON -DQX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log" 2>&1; then
    tail -20 "$build/configure.log"
    exit 1
fi
targets=()
for f in "$src"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
if ! cmake --build "$build" -j4 --target "${targets[@]}" > "$build/build.log" 2>&1; then
    grep -E 'error' "$build/build.log" | head -20
    exit 1
fi
fail=0
for t in "${targets[@]}"; do
    regressions="$src/fuzz/regressions/$t"
    if [ -d "$regressions" ]; then
        if "$build/bin/$t" -close_fd_mask=3 "$regressions"/* > "$build/$t.regressions.log" 2>&1; then
            echo "$t: $(ls "$regressions" | wc -l) regression inputs pass"
        else
            echo "FAIL: $t on its regression inputs"
            tail -40 "$build/$t.regressions.log"
            fail=1
        fi
    fi
    corpus="$build/corpus_$t"
    mkdir -p "$corpus"
    if "$build/bin/$t" -max_total_time="$seconds" -close_fd_mask=3 "$corpus" > "$build/$t.log" 2>&1; then
        echo "$t: $(grep -c . "$build/$t.log") log lines, no crash"
    else
        echo "FAIL: $t"
        tail -40 "$build/$t.log"
        fail=1
    fi
done
exit $fail
