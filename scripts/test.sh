#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test:
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for a minute, then unit, soak, ALSA integration (private
# PulseAudio and PipeWire servers, and a coarse test control device) and
# end-to-end (a private X desktop driving the real build/murel, on either
# server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
"$root/scripts/asan.sh"
"$root/scripts/fuzz.sh" 60
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -L '^(unit|soak|alsa|e2e)$' </dev/null
