#!/usr/bin/env bash
# Installs what is missing to build and run (install-deps.sh run), builds
# build/murel and starts it: on the current
# display when there is one, otherwise in a private desktop (Xvfb, openbox,
# trayer, a PulseAudio null sink) with a screenshot of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/install-deps.sh" run
# A first configure leaves the tests out (their packages are scripts/test.sh's
# to install) and the debug information (the same -O2 code, built in a fifth
# less time); a tree configured already keeps its settings.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE='-O2 -DNDEBUG' -DCMAKE_CXX_FLAGS_RELEASE='-O2 -DNDEBUG' >/dev/null
fi
cmake --build "$build" --target murel

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting Murel on $DISPLAY: rest the cursor on the top-left corner to open it;"
  echo "its tray icon's menu has Exit (Ctrl+C here ends it too)."
  exec "$build/murel"
fi

session="$build/session"
shot="$build/murel-screenshot.png"
"$root/scripts/session.sh" stop "$session"
"$root/scripts/session.sh" start "$session" --audio --x
# Started detached so that it outlives this script; session.sh stop ends it
# first, as it ends what it started in reverse order.
setsid "$root/scripts/session.sh" exec "$session" -- "$build/murel" \
  </dev/null >"$session/murel.log" 2>&1 &
echo "murel $!" >>"$session/pids"

in_session() { "$root/scripts/session.sh" exec "$session" -- "$@"; }
panel_shown() { in_session xdotool search --onlyvisible --name '^Murel$' >/dev/null 2>&1; }
# Open the panel the way a user does, by resting the cursor on the hot spot.
deadline=$((SECONDS + 10))
until panel_shown || [ $SECONDS -ge $deadline ]; do
  in_session xdotool mousemove 0 0 >/dev/null 2>&1 || true
  sleep 0.2
done
sleep 0.3
in_session import -window root "$shot"

display=$(sed -n "s/^export DISPLAY='\(.*\)'$/\1/p" "$session/env")
echo "Murel runs in a private desktop on display $display (no display was found)."
echo "Screenshot: $shot"
echo "Stop it:    $root/scripts/session.sh stop $session"
