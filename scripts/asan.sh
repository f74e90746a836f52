#!/usr/bin/env bash
# The unit and sound-server tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, scripts/sanitizer-build.sh) and run with leak detection. Any
# report fails the run; leaks inside third-party libraries are listed in
# tests/lsan.supp. Only the test programs are built (target murel_tests):
# not the program itself nor the benchmarks, which no test here runs.
#
#   scripts/asan.sh [CTEST ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"

"$root/scripts/sanitizer-build.sh" murel_tests

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -L '^(unit|alsa)$' "$@" </dev/null
