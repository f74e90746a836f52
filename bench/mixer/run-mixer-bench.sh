#!/usr/bin/env bash
# Runs the mixer benchmarks inside a private PulseAudio session.
#   run-mixer-bench.sh BENCH_EXECUTABLE [benchmark options]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/murel-bench.XXXXXX")
trap '"$root/scripts/session.sh" stop "$dir"; rm -rf "$dir"' EXIT
"$root/scripts/session.sh" start "$dir" --audio
"$root/scripts/session.sh" exec "$dir" -- "$@"
