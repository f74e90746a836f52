#!/usr/bin/env bash
# Builds TARGET... in build-asan, the one clang tree that scripts/asan.sh
# and scripts/fuzz.sh share: every object with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage (MUREL_FUZZ=ON), so the
# libraries are compiled once for the sanitizer tests and the fuzz targets.
# -O1 as the sanitizers advise, and line tables only (-g1), which is all a
# report's stack needs: half the compile time of -O2 -g.
#
#   scripts/sanitizer-build.sh TARGET...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMUREL_FUZZ=ON -DMUREL_LLD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" --target "$@"
