#!/usr/bin/env bash
# Builds the sample installer and runs it: in a window when a display is
# there, else in the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target qxeng setup vexlor_setup
exec build/bin/vexlor-setup
