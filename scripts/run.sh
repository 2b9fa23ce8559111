#!/usr/bin/env bash
# Builds the program folder build/app and starts the main program from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_BUILD_TESTS=OFF -DVLM_BUILD_BENCH=OFF
cmake --build build -j2
exec build/app/vlm "$@"
