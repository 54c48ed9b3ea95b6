#!/usr/bin/env bash
# Builds everything on a fresh Debian 12 machine and runs every test headless:
#   1. the fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer,
#      a bounded time each (scripts/fuzz.sh);
#   2. every test once more in a build with both sanitizers;
#   3. every test in the normal build, the end-to-end tests in Xvfb included.
# Before them it checks that every C++ file is laid out as .clang-format says,
# and that every include runs down the folders' layers (scripts/check_layers.sh).
# Exits non-zero when any of them fails. Set AFLOG_QUICK=1 for step 3 alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

echo "== format"
# One layout for every C++ file (.clang-format), so diffs show changes, not restyling.
git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run -Werror)

echo "== layers"
"$root/scripts/check_layers.sh" "$root"

if [ "${AFLOG_QUICK:-0}" != 1 ]; then
  echo "== fuzzing"
  "$root/scripts/fuzz.sh" "${AFLOG_FUZZ_SECONDS:-30}"

  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  "$root/scripts/build.sh" "$root/build-asan" -DAFLOG_SANITIZE=ON >/dev/null
  # Qt's own caches (fonts, plugins) live until exit and would read as leaks.
  log="$root/build-asan/ctest.log"
  if ! ( cd "$root/build-asan" &&
         ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
           ctest --output-on-failure -j "$jobs" -E '^e2e_' >"$log" 2>&1 ); then
    cat "$log"
    exit 1
  fi
  tail -n 3 "$log"
fi

echo "== tests"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -j "$jobs"
