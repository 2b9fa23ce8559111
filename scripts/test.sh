#!/usr/bin/env bash
# Builds everything and runs all tests. Usage: scripts/test.sh [build-folder]
# With VLM_SANITIZE=1 the build uses AddressSanitizer and UBSan; with CI set, warnings fail
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build="${1:-build}"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "${CI:-}" ]; then opts+=(-DVLM_WERROR=ON); fi
if [ "${VLM_SANITIZE:-0}" = "1" ]; then opts+=(-DVLM_SANITIZE=ON -DVLM_BUILD_BENCH=OFF); fi

cmake -S . -B "$build" "${opts[@]}"
cmake --build "$build" -j2
cd "$build"
ctest --output-on-failure -j2
