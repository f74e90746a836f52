#!/usr/bin/env bash
# The panel's tick while the sound server does not answer
# (HungServerTick.cpp), in a private session on either server.
#   hung-server-tick.sh [BUILD_DIR] [pulseaudio|pipewire]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/murel-bench.XXXXXX")
trap '"$root/scripts/session.sh" stop "$dir"; rm -rf "$dir"' EXIT
"$root/scripts/session.sh" start "$dir" --audio="${2:-pulseaudio}"
"$root/scripts/session.sh" exec "$dir" -- env MUREL_SESSION_DIR="$dir" \
  "$build/bench/panel/bench_hung_server"
