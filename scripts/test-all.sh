#!/usr/bin/env bash
# Builds everything (native, sanitizers, Windows cross build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)

echo "== native build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"

echo "== Windows cross build"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQX_TESTS=OFF -DQX_WERROR=ON \
  -DQX_NATIVE_QXENG="$PWD/build/bin/qxeng" >/dev/null
cmake --build build-win -j"$JOBS"
test -f build-win/bin/qxeng.exe
test -f build-win/bin/setup.exe

echo "== tests"
ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 600

echo "== sanitizer build (ASan + UBSan) and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" --timeout 900 -LE "fuzz_smoke"

echo "== ThreadSanitizer build: the coder's jobs and qxeng's -j workers"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TSAN=ON >/dev/null
cmake --build build-tsan -j"$JOBS"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$JOBS" --timeout 600
