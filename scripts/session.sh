#!/usr/bin/env bash
# A private desktop for tests and demos: its own XDG_RUNTIME_DIR and HOME,
# a PulseAudio server with a null sink (ALSA "default" reaches it through the
# pulse plugin), and optionally Xvfb with openbox and trayer as tray host.
#
#   session.sh start DIR [--audio] [--x] [--size WxH]   start, write DIR/env
#   session.sh exec DIR -- CMD...                       run CMD inside it
#   session.sh stop DIR                                 end what start began
#
# Only the processes this script started are ended, by their PID.
set -euo pipefail

die() { echo "session.sh: $*" >&2; exit 1; }

wait_for() {  # wait_for SECONDS CMD...: poll until CMD succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

free_display() {
  local n
  for n in $(seq 90 250); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  die "no free X display"
}

start() {
  local dir=$1; shift
  local audio=0 x=0 size=1920x1080x24
  while [ $# -gt 0 ]; do
    case $1 in
      --audio) audio=1 ;;
      --x) x=1 ;;
      --size) size="$2x24"; shift ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  rm -f "$dir/pids" "$dir/env"
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home"
  unset PULSE_SERVER || true
  {
    echo "export XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR'"
    echo "export HOME='$HOME'"
  } >"$dir/env"

  if [ $audio = 1 ]; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
      -L "module-null-sink sink_name=murel_null sink_properties=device.description=Murel_Null" \
      -L "module-native-protocol-unix" -L "module-always-sink" \
      >"$dir/pulseaudio.log" 2>&1 &
    echo "pulseaudio $!" >>"$dir/pids"
    wait_for 10 pactl info || die "PulseAudio did not start (see $dir/pulseaudio.log)"
    pactl set-default-sink murel_null
  fi

  if [ $x = 1 ]; then
    local n; n=$(free_display)
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo "Xvfb $!" >>"$dir/pids"
    export DISPLAY=":$n"
    echo "export DISPLAY=':$n'" >>"$dir/env"
    wait_for 10 xdpyinfo || die "Xvfb did not start (see $dir/xvfb.log)"
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    echo "openbox $!" >>"$dir/pids"
    wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || die "openbox did not start"
    trayer --edge bottom --align right --widthtype request --height 24 --transparent false \
      --expand true --SetDockType true >"$dir/trayer.log" 2>&1 &
    echo "trayer $!" >>"$dir/pids"
    wait_for 10 sh -c 'xprop -root | grep -q _NET_SYSTEM_TRAY' 2>/dev/null || true
    wait_for 10 sh -c "xdotool search --class trayer" || die "trayer did not start"
  fi
}

stop() {
  local dir=$1 name pid
  [ -f "$dir/pids" ] || return 0
  # Reverse order: the tray host and window manager before the X server.
  tac "$dir/pids" | while read -r name pid; do
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$dir/pids"
}

case ${1:-} in
  start) shift; [ $# -ge 1 ] || die "start needs a folder"; start "$@" ;;
  stop) shift; [ $# -ge 1 ] || die "stop needs a folder"; stop "$1" ;;
  exec)
    shift; dir=$1; shift; [ "${1:-}" = "--" ] && shift
    # shellcheck disable=SC1091
    . "$dir/env"
    exec "$@" ;;
  *) die "usage: session.sh start|exec|stop DIR ..." ;;
esac
