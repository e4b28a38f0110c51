#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer + ASan + UBSan) and runs each
# for a bounded time. Usage: tests/run-fuzzers.sh [SECONDS_EACH] [NAME_FILTER]
set -euo pipefail
seconds=${1:-60}
filter=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARN_FUZZ=ON -DQUARN_BUILD_GUI=OFF -DQUARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
status=0
for fuzzer in $(find "$build" -type f -executable -name '*_fuzz' | sort); do
  name=$(basename "$fuzzer")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz-seeds/$name"
  echo "== $name for ${seconds}s"
  args=("$corpus")
  [[ -d "$seeds" ]] && args+=("$seeds")
  if ! "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/$name-" "${args[@]}" >"$build/$name.log" 2>&1; then
    echo "!! $name found a problem; see $build/$name.log"
    tail -n 40 "$build/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$build/$name.log" | tail -n 2
  fi
done
exit $status
