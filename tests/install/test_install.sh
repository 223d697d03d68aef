#!/usr/bin/env bash
# The installed tree holds the programs, the manual page, the engine's
# libraries and headers and a CMake package; a program of another project
# finds the package, links the engine and extracts an archive with it.
set -u
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
note() { echo "FAIL: $*"; fail=1; }

prefix="$tmp/prefix"
cmake --install "$QX_BUILD" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; note "cmake --install"; exit 1; }
for f in bin/qxeng share/man/man1/qxeng.1 include/qxeng/core/engine.h include/qxeng/pass/pass_driver.h; do
    [ -e "$prefix/$f" ] || note "installed: $f"
done
ls "$prefix"/lib*/cmake/qxeng/qxengConfig.cmake >/dev/null 2>&1 || note "installed: the CMake package file"
"$prefix/bin/qxeng" --version | grep -q '^qxeng ' || note "the installed qxeng runs"
if command -v man >/dev/null; then
    man -l "$prefix/share/man/man1/qxeng.1" 2>/dev/null | grep -q 'EXIT STATUS' || note "the manual page reads"
fi

mkdir -p "$tmp/user"
cat >"$tmp/user/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.24)
project(engine_user CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(qxeng 1 REQUIRED)
add_executable(unpack unpack.cpp)
target_link_libraries(unpack PRIVATE qxeng::engine)
CMAKE
cat >"$tmp/user/unpack.cpp" <<'CPP'
// Extracts an archive with the engine's own entry, as the setup program does.
#include "archive/engine_init.h"
#include "core/engine.h"
#include "pass/pass_driver.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine_init();
    tar_extract(argv[1], argv[2]);
    return engine_state->error > 1 ? 1 : 0;
}
CPP
flags=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$QX_CXX")
if [ -n "${QX_EXTRA_FLAGS:-}" ]; then
    flags+=(-DCMAKE_CXX_FLAGS="$QX_EXTRA_FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$QX_EXTRA_FLAGS")
fi
if cmake -S "$tmp/user" -B "$tmp/user/build" "${flags[@]}" >"$tmp/user.log" 2>&1 &&
   cmake --build "$tmp/user/build" -j2 >>"$tmp/user.log" 2>&1; then
    mkdir -p "$tmp/files/d"
    echo "through the package" >"$tmp/files/d/f.txt"
    (cd "$tmp/files" && "$prefix/bin/qxeng" a "$tmp/p.rz" d) || note "qxeng a"
    "$tmp/user/build/unpack" "$tmp/p.rz" "$tmp/out" >"$tmp/unpack.log" 2>&1 || note "the program built against the package ran"
    cmp -s "$tmp/files/d/f.txt" "$tmp/out/d/f.txt" || note "the program extracted the member"
else
    cat "$tmp/user.log"
    note "a program builds against the installed package"
fi

[ $fail -eq 0 ] || exit 1
echo "install: ok"
