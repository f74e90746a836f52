#!/usr/bin/env bash
# The unit and sound-server tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, MUREL_SANITIZE=ON) and run with leak detection. Any report
# fails the run; leaks inside third-party libraries are listed in
# tests/lsan.supp. Only the test programs are built (target murel_tests):
# not the program itself nor the benchmarks, which no test here runs.
#
#   scripts/asan.sh [CTEST ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"

# -O1 as the sanitizers advise, and line tables only (-g1), which is all a
# report's stack needs: half the compile time of -O2 -g.
cmake -S "$root" -B "$build" -G Ninja -DMUREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" --target murel_tests

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -L '^(unit|alsa)$' "$@" </dev/null
