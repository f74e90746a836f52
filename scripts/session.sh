#!/usr/bin/env bash
# A private desktop for tests and demos: its own XDG_RUNTIME_DIR and HOME,
# a PulseAudio server with a null sink (ALSA "default" reaches it through the
# pulse plugin), and optionally Xvfb with openbox and trayer as tray host.
#
#   session.sh start DIR [--audio] [--x] [--a11y] [--size WxH] [--without EXTENSION]...
#                                                       start, write DIR/env
#                                   (--a11y: a session bus, so that accessibility
#                                    tools can read the program's widgets)
#   session.sh exec DIR -- CMD...                       run CMD inside it
#   session.sh stop DIR                                 end what start began
#   session.sh stop-audio DIR                           end the session's PulseAudio
#   session.sh restart-audio DIR                        end it and start it again
#   session.sh restart-tray DIR                         end the tray host and start it again
#   session.sh stop-tray DIR, start-tray DIR            end the tray host; start one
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

# True once a tray host owns the tray selection of screen 0 (a selection is
# no property, so xprop cannot see it).
tray_owned() {
  python3 - <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
owner = x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0))
x.XCloseDisplay(d)
sys.exit(0 if owner else 1)
PY
}

# start_audio DIR: the PulseAudio server of the session, in its environment.
start_audio() {
  local dir=$1
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-null-sink sink_name=murel_null sink_properties=device.description=Murel_Null" \
    -L "module-native-protocol-unix" -L "module-always-sink" \
    >>"$dir/pulseaudio.log" 2>&1 &
  echo "pulseaudio $!" >>"$dir/pids"
  wait_for 10 pactl info || die "PulseAudio did not start (see $dir/pulseaudio.log)"
  pactl set-default-sink murel_null
}

start() {
  local dir=$1; shift
  local audio=0 x=0 a11y=0 size=1920x1080x24 xargs=()
  while [ $# -gt 0 ]; do
    case $1 in
      --audio) audio=1 ;;
      --x) x=1 ;;
      --a11y) a11y=1 ;;
      --size) size="$2x24"; shift ;;
      --without) xargs+=(-extension "$2"); shift ;;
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

  # A client that finds no server must not spawn one of its own: nobody
  # would end it, and a test of a server that is gone would find it back.
  mkdir -p "$HOME/.config/pulse"
  echo "autospawn = no" >"$HOME/.config/pulse/client.conf"

  if [ $audio = 1 ]; then
    start_audio "$dir"
  fi

  if [ $a11y = 1 ]; then
    local bus="$XDG_RUNTIME_DIR/bus"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" >"$dir/dbus.log" 2>&1 &
    echo "dbus-daemon $!" >>"$dir/pids"
    wait_for 10 test -S "$bus" || die "the session bus did not start (see $dir/dbus.log)"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
    echo "export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'" >>"$dir/env"
    echo "export QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1'" >>"$dir/env"
  fi

  if [ $x = 1 ]; then
    # Xvfb picks a free display itself (-displayfd), so sessions started at
    # the same moment never race for one number.
    rm -f "$dir/display"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "${xargs[@]}" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo "Xvfb $!" >>"$dir/pids"
    wait_for 10 test -s "$dir/display" || die "Xvfb did not start (see $dir/xvfb.log)"
    local n; n=$(head -n1 "$dir/display")
    export DISPLAY=":$n"
    echo "export DISPLAY=':$n'" >>"$dir/env"
    wait_for 10 xdpyinfo || die "Xvfb did not start (see $dir/xvfb.log)"
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    echo "openbox $!" >>"$dir/pids"
    wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || die "openbox did not start"
    start_tray "$dir"
  fi

  if [ $a11y = 1 ]; then
    # Qt joins the accessibility bus only when it is there at its start.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
    echo "at-spi-bus-laun $!" >>"$dir/pids"  # its name as /proc cuts it
    wait_for 10 sh -c 'xprop -root AT_SPI_BUS | grep -q unix:' ||
      die "the accessibility bus did not start (see $dir/at-spi.log)"
  fi
}

start_tray() {
  local dir=$1
  trayer --edge bottom --align right --widthtype request --height 24 --transparent false \
    --expand true --SetDockType true >>"$dir/trayer.log" 2>&1 &
  echo "trayer $!" >>"$dir/pids"
  wait_for 10 tray_owned || die "trayer did not start (see $dir/trayer.log)"
}

# running NAME PID: PID is still the process NAME that start began (not a
# zombie waiting for a parent that may never reap it, nor a reused PID).
running() {
  local stat comm
  comm=$(cat "/proc/$2/comm" 2>/dev/null) && [ "$comm" = "$1" ] || return 1
  stat=$(cat "/proc/$2/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

stop() {
  local dir=$1 name pid
  [ -f "$dir/pids" ] || return 0
  # Reverse order: the tray host and window manager before the X server.
  tac "$dir/pids" | while read -r name pid; do end "$name" "$pid"; done
  rm -f "$dir/pids"
}

# end NAME PID: ends the process NAME that start began, waiting up to 2 s
# before it is killed.
end() {
  running "$1" "$2" || return 0
  kill "$2" 2>/dev/null || true
  for _ in $(seq 40); do running "$1" "$2" || return 0; sleep 0.05; done
  kill -9 "$2" 2>/dev/null || true
}

# stop_one DIR NAME: ends the session's processes NAME and forgets them.
stop_one() {
  local dir=$1 name pid
  [ -f "$dir/pids" ] || die "no session in $dir"
  while read -r name pid; do
    if [ "$name" = "$2" ]; then end "$name" "$pid"; fi
  done <"$dir/pids"
  grep -v "^$2 " "$dir/pids" >"$dir/pids.new" || true
  mv "$dir/pids.new" "$dir/pids"
}

case ${1:-} in
  start) shift; [ $# -ge 1 ] || die "start needs a folder"; start "$@" ;;
  stop) shift; [ $# -ge 1 ] || die "stop needs a folder"; stop "$1" ;;
  stop-audio|restart-audio|restart-tray|stop-tray|start-tray)
    command=$1; shift; [ $# -ge 1 ] || die "$command needs a folder"
    dir=$(cd "$1" && pwd)
    # shellcheck disable=SC1091
    . "$dir/env"
    case $command in
      stop-audio) stop_one "$dir" pulseaudio ;;
      restart-audio) stop_one "$dir" pulseaudio; start_audio "$dir" ;;
      restart-tray) stop_one "$dir" trayer; start_tray "$dir" ;;
      stop-tray) stop_one "$dir" trayer ;;
      start-tray) start_tray "$dir" ;;
    esac ;;
  exec)
    shift; dir=$1; shift; [ "${1:-}" = "--" ] && shift
    # shellcheck disable=SC1091
    . "$dir/env"
    exec "$@" ;;
  *) die "usage: session.sh start|exec|stop|stop-audio|restart-audio|restart-tray|stop-tray|start-tray DIR ..." ;;
esac
