#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs each one for a bounded time from its seed corpus.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 45). A crash fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-45}"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DAFLOG_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

status=0
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== $name: ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$build/$name-" "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")} \
      > "$build/$name.log" 2>&1; then
    echo "!! $name found a failure:"; tail -40 "$build/$name.log"; status=1
  else
    grep -E '^Done|stat::number_of_executed_units' "$build/$name.log" | tail -1 || true
  fi
done
exit $status
