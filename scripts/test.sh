#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test:
# unit, ALSA integration (a private PulseAudio server) and end-to-end (a
# private X desktop driving the real build/murel).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -L '^(unit|alsa|e2e)$' </dev/null
