#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while, starting from the sample files
# in tests/fixtures/interchange and the XML parts in fuzz/seeds (the .ods and .xlsx targets take
# either; see docs/FUZZING.md). Usage: fuzz/run.sh [seconds per target] [build folder]
# (default: 5 seconds, build-fuzz). A crash stops the run with libFuzzer's report and leaves
# the input that caused it in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build="${2:-build-fuzz}"

cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null || cmake --build "$build" # the second run shows the errors

status=0
for target in xlsx ods xls csv vcf; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp -n tests/fixtures/interchange/*."$target" "$corpus"/ 2>/dev/null || true
  cp -n fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$PWD/fuzz/$target.dict")
  log="$build/fuzz_$target.log"
  if (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "./fuzz_$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 "${dict[@]}" "corpus/$target" \
        >"fuzz_$target.log" 2>&1); then
    echo "fuzz_$target: $seconds s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz_$target FAILED:"
    cat "$log"
    status=1
  fi
done
exit $status
