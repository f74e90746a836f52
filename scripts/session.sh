#!/usr/bin/env bash
# A private desktop for tests and demos: its own XDG_RUNTIME_DIR and HOME,
# a sound server with a null sink "murel_null" as the default output (ALSA
# "default" reaches it through the pulse plugin), and optionally Xvfb with
# openbox and trayer as tray host.
#
#   session.sh start DIR [--audio[=SERVER]] [--x] [--size WxH] [--without EXTENSION]...
#                        [--dbus] [--a11y] [--tray trayer|xfce|lxqt|plasma|swaybar|waybar|none]
#                        [--wayland sway|labwc|weston|kwin] [--bar] [--scale N] [--xwayland]
#                        [--kwin-x11] [--kwin-wayland] [--plasma]
#                        [--gnome [--gnome-extensions DIR] [--gnome-stock] [--tray appindicator|none]]
#                                                       start, write DIR/env
#                                   (--a11y: a session bus and the accessibility
#                                    bus, so that tools can read the program's widgets)
#   session.sh exec DIR -- CMD...                       run CMD inside it
#   session.sh stop DIR                                 end what start began
#   session.sh stop-audio DIR                           end the session's sound server
#   session.sh kill-audio DIR                           kill it (SIGKILL), as a crash would
#   session.sh restart-audio DIR                        end it and start it again
#   session.sh add-sink DIR NAME                        another null sink NAME
#   session.sh remove-sink DIR NAME                     remove the sink NAME
#   session.sh restart-tray DIR                         end the tray host and start it again
#   session.sh stop-tray DIR                            end the tray host
#   session.sh start-tray DIR [NAME]                    start a tray host later (trayer, xfce, lxqt)
#
# --wayland starts a headless Wayland compositor instead of Xvfb: sway (with
# --bar, a bar at the top that reserves room; with --scale, its output at
# that integer scale), labwc (its output 1280x720 whatever --size says) or
# Weston, which has no layer shell. They run as the unprivileged user
# nobody, which sway insists on,
# with a folder of their own under /tmp; WAYLAND_DISPLAY names the socket by its
# path and QT_QPA_PLATFORM is wayland.
#
# --dbus gives the session a bus of its own; the panels xfce (xfce4-panel)
# and lxqt (lxqt-panel) show StatusNotifierItems over it and need it.
#
# KDE: --kwin-x11 is --x with kwin_x11 as the window manager instead of
# openbox (ready once it composites: its screen edges work only then);
# --kwin-wayland is --wayland kwin, kwin_wayland --virtual in its default
# configuration, with its fake-input protocol open to the tests; both bring a
# bus. --plasma (--tray plasma) adds plasmashell, whose tray shows
# StatusNotifierItems; on Wayland with it, a KWin that cannot draw with
# OpenGL (KWin 6 without a GPU) shows its screen in an X server of its own,
# named in DIR/kwin-host-display, where screenshots are taken. The daemons
# the bus starts on its own (kded5 or kded6, kglobalaccel5, ...) carry its
# address in DBUS_STARTER_ADDRESS: stop ends them by that.
#
# GNOME: --gnome is headless gnome-shell on a Wayland display of its own,
# with a session bus and a second private bus as its system bus (it asks
# logind there and ends without one), its settings in a key file of the
# session. Murel's extension (DIR/murel@murel.org, from the build folder:
# build/gnome-shell/extensions unless --gnome-extensions names another) and
# the tests' input extension (DIR/murel-test-input@murel.org, built from
# tests/gnome/input in the same form) are installed and enabled
# before the shell starts, as the shell finds extensions only then, and so is
# the appindicator extension, the StatusNotifierItem host, unless --tray none;
# --gnome-stock installs Murel's without enabling it, as a user finds it.
# Ready once the input extension answers, the overview closed. Whoever owns
# org.gnome.Screenshot on the session's bus may take screenshots. The
# services the shell starts (gvfsd & co.) carry the session's runtime folder
# in their environment: stop ends them by that and unmounts their FUSE
# folders.
#
# On sway, --tray swaybar or waybar starts that bar at the top, outside sway,
# on the session's bus (sway itself runs as nobody without one); --xwayland
# lets X programs run through XWayland, DISPLAY naming it.
# MUREL_TRAY_EDGE (top, bottom, left or right) puts trayer and waybar at
# that edge instead (swaybar: top or bottom).
#
# SERVER is pulseaudio or pipewire (pipewire, wireplumber and pipewire-pulse
# on the session's bus, or on a bus of their own without --dbus); a bare
# --audio takes $MUREL_AUDIO, else pulseaudio. A restarted server has murel_null as its only sink and default
# again, at full volume. Only the processes this script started are ended,
# by their PID.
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
tray_owned() { selection_owned _NET_SYSTEM_TRAY_S0; }

# selection_owned NAME: true once some client owns the selection NAME.
selection_owned() {
  SELECTION=$1 python3 - <<'PY'
import os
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
owner = x.XGetSelectionOwner(d, x.XInternAtom(d, os.environ["SELECTION"].encode(), 0))
x.XCloseDisplay(d)
sys.exit(0 if owner else 1)
PY
}

# The processes of each server, in the order they are ended.
audio_processes() {
  case $1 in
    pulseaudio) echo pulseaudio ;;
    pipewire) echo pipewire-pulse wireplumber pipewire ;;
  esac
}

audio_server() { cat "$1/audio" 2>/dev/null || echo pulseaudio; }

# start_audio DIR: the session's sound server, in its environment.
start_audio() {
  local dir=$1 server; server=$(audio_server "$dir")
  "start_$server" "$dir"
  pactl set-default-sink murel_null
}

start_pulseaudio() {
  local dir=$1
  # A killed server leaves its PID file, and until its zombie is reaped
  # (this script is not its parent) the new one would take it as running.
  rm -f "$XDG_RUNTIME_DIR/pulse/pid"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-null-sink sink_name=murel_null sink_properties=device.description=Murel_Null" \
    -L "module-native-protocol-unix" -L "module-always-sink" \
    >>"$dir/pulseaudio.log" 2>&1 &
  echo "pulseaudio $!" >>"$dir/pids"
  wait_for 10 pactl info || die "PulseAudio did not start (see $dir/pulseaudio.log)"
}

start_pipewire() {
  local dir=$1
  pipewire_config
  start_bus "$dir"
  # The servers see neither the X display (nothing for them there) nor a
  # server outside the session.
  local run=(env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u PIPEWIRE_REMOTE
             DBUS_SESSION_BUS_ADDRESS="$(bus_address "$dir")")
  "${run[@]}" pipewire >>"$dir/pipewire.log" 2>&1 &
  echo "pipewire $!" >>"$dir/pids"
  # The session manager and the pulse server give up when the core is not
  # there yet.
  wait_for 10 pw-cli info 0 || die "PipeWire did not start (see $dir/pipewire.log)"
  # pactl makes this folder too; if it does so while pipewire-pulse is making
  # it, pipewire-pulse gives up.
  mkdir -p "$XDG_RUNTIME_DIR/pulse" && chmod 700 "$XDG_RUNTIME_DIR/pulse"
  "${run[@]}" wireplumber >>"$dir/wireplumber.log" 2>&1 &
  echo "wireplumber $!" >>"$dir/pids"
  "${run[@]}" pipewire-pulse >>"$dir/pipewire-pulse.log" 2>&1 &
  echo "pipewire-pulse $!" >>"$dir/pids"
  wait_for 10 pactl info || die "pipewire-pulse did not start (see $dir/pipewire-pulse.log)"
  # The session manager publishes the default output; a choice made before
  # that would be lost.
  wait_for 10 sh -c 'pactl get-default-sink | grep -qx murel_null' ||
    die "WirePlumber chose no default output (see $dir/wireplumber.log)"
}

# The null sink is made by the core itself, so it is there before any client
# can connect; the session manager leaves real devices alone, as PulseAudio's
# -n does, so a test never takes over the machine's sound card. PipeWire 1.4
# ignores the volume of a sink that has never run until a stream has gone
# through it; one that is always processed is set up, and idle, at once.
pipewire_config() {
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" \
    "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/murel-null-sink.conf" <<'EOF'
context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = murel_null
      node.description = Murel_Null
      media.class = Audio/Sink
      audio.position = [ FL FR ]
      monitor.channel-volumes = true
      object.linger = true
      node.always-process = true
    }
  }
]
EOF
  cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/60-murel-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
  echo "bluez_monitor.enabled = false" >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-murel-no-devices.lua"
}

# start_bus DIR: the session's D-Bus daemon, in its runtime folder, started
# once: it outlives restarts of the sound server, as a desktop's bus does.
start_bus() {
  local dir=$1 name pid
  if [ -f "$dir/pids" ]; then
    while read -r name pid; do
      if [ "$name" = dbus-daemon ] && running "$name" "$pid"; then return 0; fi
    done <"$dir/pids"
  fi
  dbus-daemon --session --nofork --nopidfile --address="$(bus_address "$dir")" >>"$dir/dbus.log" 2>&1 &
  echo "dbus-daemon $!" >>"$dir/pids"
  wait_for 10 env DBUS_SESSION_BUS_ADDRESS="$(bus_address "$dir")" dbus-send --session \
    --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId || die "dbus-daemon did not start (see $dir/dbus.log)"
}

bus_address() { echo "unix:path=$1/runtime/bus"; }

# stop_audio DIR [SIGNAL]: ends every process of the session's sound server.
stop_audio() {
  local dir=$1 name
  for name in $(audio_processes "$(audio_server "$dir")"); do stop_one "$dir" "$name" "${2:-}"; done
}

# sink_module NAME: the index of the module that made the sink NAME.
sink_module() {
  pactl list short modules | awk -v arg="sink_name=$1" -F'\t' \
    '$2 == "module-null-sink" { n = split($3, a, " "); for (i = 1; i <= n; i++) if (a[i] == arg) { print $1; exit } }'
}

has_sink() { pactl list short sinks | cut -f2 | grep -qx -- "$1"; }
no_sink() { ! has_sink "$1"; }

add_sink() {
  local name=$1
  [[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || die "a sink name is letters, digits, '_', '.' and '-'"
  has_sink "$name" && die "there is a sink $name already"
  pactl load-module module-null-sink "sink_name=$name" \
    "sink_properties='device.description=$name node.always-process=true'" >/dev/null
  wait_for 5 has_sink "$name" || die "the sink $name did not appear"
}

remove_sink() {
  local dir=$1 name=$2 module id
  module=$(sink_module "$name")
  if [ -n "$module" ]; then
    pactl unload-module "$module"
  elif [ "$(audio_server "$dir")" = pipewire ] && has_sink "$name"; then
    # murel_null is made by the core's configuration, not by a module.
    id=$(pactl list short sinks | awk -v n="$name" -F'\t' '$2 == n { print $1 }')
    pw-cli destroy "$id" >/dev/null
  else
    die "no sink $name"
  fi
  wait_for 5 no_sink "$name" || die "the sink $name did not go"
}

start() {
  local dir=$1; shift
  local audio='' x=0 dbus=0 a11y=0 tray=trayer size=1920x1080x24 xargs=() wayland='' bar=0 scale=1
  local wm=openbox xwayland=0 gnome=0 extensions='' stock=0
  while [ $# -gt 0 ]; do
    case $1 in
      --audio) audio=${MUREL_AUDIO:-pulseaudio} ;;
      --audio=*) audio=${1#--audio=} ;;
      --x) x=1 ;;
      --a11y) a11y=1 dbus=1 ;;
      --size) size="$2x24"; shift ;;
      --without) xargs+=(-extension "$2"); shift ;;
      --dbus) dbus=1 ;;
      --tray) tray=$2; shift ;;
      --wayland) wayland=$2; shift ;;
      --bar) bar=1 ;;
      --scale) scale=$2; shift ;;
      --xwayland) xwayland=1 ;;
      --kwin-x11) x=1 wm=kwin dbus=1 ;;
      --kwin-wayland) wayland=kwin dbus=1 ;;
      --plasma) tray=plasma dbus=1 ;;
      --gnome) gnome=1 dbus=1 ;;
      --gnome-extensions) extensions=$2; shift ;;
      --gnome-stock) stock=1 ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  case $audio in
    ''|pulseaudio|pipewire) ;;
    *) die "unknown sound server $audio (pulseaudio or pipewire)" ;;
  esac
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  rm -f "$dir/pids" "$dir/env" "$dir/audio" "$dir/kwin-host-display"
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  # The XDG folders are named, not left to their defaults, so that none of
  # the caller's own can be picked up.
  export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" PIPEWIRE_RUNTIME_DIR="$dir/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  unset PULSE_SERVER PIPEWIRE_REMOTE || true
  {
    local v
    for v in XDG_RUNTIME_DIR HOME PIPEWIRE_RUNTIME_DIR XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME XDG_CACHE_HOME; do
      echo "export $v='${!v}'"
    done
  } >"$dir/env"

  # A client that finds no server must not spawn one of its own: nobody
  # would end it, and a test of a server that is gone would find it back.
  mkdir -p "$XDG_CONFIG_HOME/pulse"
  echo "autospawn = no" >"$XDG_CONFIG_HOME/pulse/client.conf"

  if [ $dbus = 1 ]; then
    start_dbus "$dir"
  fi

  # The sound server starts beside the display: neither needs the other,
  # and each spends most of its start waiting.
  local audio_job=''
  if [ -n "$audio" ]; then
    echo "$audio" >"$dir/audio"
    echo "export MUREL_AUDIO='$audio'" >>"$dir/env"
    start_audio "$dir" &
    audio_job=$!
  fi

  if [ $a11y = 1 ]; then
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
    if [ $wm = kwin ]; then
      # The services the bus starts for KWin (kglobalaccel5 on Plasma 5) need
      # the display.
      dbus-update-activation-environment DISPLAY
      kwin_x11 >"$dir/kwin.log" 2>&1 &
      echo "kwin_x11 $!" >>"$dir/pids"
      wait_for 60 selection_owned _NET_WM_CM_S0 || die "kwin_x11 did not start compositing (see $dir/kwin.log)"
    else
      openbox --sm-disable >"$dir/openbox.log" 2>&1 &
      echo "openbox $!" >>"$dir/pids"
    fi
    wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || die "$wm did not start"
    [ "$tray" = none ] || start_tray "$dir" "$tray"
  fi

  if [ $gnome = 1 ]; then
    case $tray in
      trayer|appindicator) tray=appindicator ;;
      none) ;;
      *) die "GNOME's tray is appindicator or none" ;;
    esac
    start_gnome "$dir" "${size%x*}" "$tray" "$extensions" "$stock"
  fi

  if [ -n "$wayland" ]; then
    start_wayland "$dir" "$wayland" "${size%x*}" "$bar" "$scale" "$xwayland"
    case $tray in
      plasma|swaybar|waybar) start_tray "$dir" "$tray" ;;
    esac
  fi

  if [ -n "$audio_job" ]; then
    wait "$audio_job" || exit 1
  fi

  if [ $a11y = 1 ]; then
    # Qt joins the accessibility bus only when it is there at its start.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
    echo "at-spi-bus-laun $!" >>"$dir/pids"  # its name as /proc cuts it
    wait_for 10 sh -c 'xprop -root AT_SPI_BUS | grep -q unix:' ||
      die "the accessibility bus did not start (see $dir/at-spi.log)"
  fi
}

# start_wayland DIR sway|weston|kwin WxH BAR SCALE XWAYLAND: a headless
# compositor, run as nobody but KWin.
start_wayland() {
  local dir=$1 name=$2 size=$3 bar=$4 scale=$5 xwayland=$6 wl
  # Outside DIR, whose parents nobody may not be allowed to pass.
  wl=$(mktemp -d /tmp/murel-wayland.XXXXXX)
  echo "$wl" >"$dir/wayland-dir"
  mkdir -p "$wl/runtime" "$wl/home"
  chmod 700 "$wl/runtime"
  chown -R 65534:65534 "$wl"
  local as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -i PATH="$PATH" HOME="$wl/home" XDG_RUNTIME_DIR="$wl/runtime")
  case $name in
    sway)
      {
        echo "output HEADLESS-1 resolution $size scale $scale"
        if [ "$xwayland" = 1 ]; then echo "xwayland force"; else echo "xwayland disable"; fi
        echo "default_border none"
        [ "$bar" = 0 ] || printf 'bar {\n  position top\n  height 30\n  status_command while true; do sleep 3600; done\n}\n'
        # The bar's settings for a swaybar that start_tray runs itself.
        printf 'bar swaybar {\n  position %s\n  height 30\n  swaybar_command true\n}\n' \
          "${MUREL_TRAY_EDGE:-top}"
      } >"$wl/sway.conf"
      "${as_nobody[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$wl/sway.conf" >"$dir/sway.log" 2>&1 &
      echo "sway $!" >>"$dir/pids"
      wait_for 10 sh -c "ls '$wl/runtime' | grep -qx 'wayland-[0-9]*'" ||
        die "sway did not start (see $dir/sway.log)"
      ;;
    labwc)
      command -v labwc >/dev/null || die "labwc is not installed (scripts/install-deps.sh test)"
      # Its headless output is wlroots' own, 1280x720 at scale 1: labwc
      # configures no outputs itself.
      "${as_nobody[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        labwc >"$dir/labwc.log" 2>&1 &
      echo "labwc $!" >>"$dir/pids"
      wait_for 10 sh -c "ls '$wl/runtime' | grep -qx 'wayland-[0-9]*'" ||
        die "labwc did not start (see $dir/labwc.log)"
      ;;
    weston)
      # --debug: the scene graph (weston-debug) tells the tests the windows' sizes.
      "${as_nobody[@]}" weston --backend=headless-backend.so --socket=wayland-murel --debug \
        --width="${size%x*}" --height="${size#*x}" --idle-time=0 >"$dir/weston.log" 2>&1 &
      echo "weston $!" >>"$dir/pids"
      wait_for 10 test -S "$wl/runtime/wayland-murel" || die "weston did not start (see $dir/weston.log)"
      ;;
    kwin)
      # A copy: the installed binary's file capabilities make exec fail as
      # root in a container. Never --no-global-shortcuts: it drops the screen
      # edges too.
      cp /usr/bin/kwin_wayland "$wl/kwin_wayland"
      # QPainter costs the least; KWin takes screenshots only when it draws
      # with OpenGL (llvmpipe here), which the tests of Plasma's tray need.
      local compose=Q backend=(--virtual)
      if [ "${tray:-}" = plasma ]; then
        compose=O2
        # KWin 6's virtual screen takes OpenGL only from a GPU's render node:
        # without one it draws with QPainter and has no screenshot interface.
        # Then it shows its screen in a window filling an X server of its
        # own, whose pixels are the ones KWin composited (kwin-host-display).
        # (ldd's whole answer first: grep -q leaving early would end ldd
        # with SIGPIPE, which pipefail counts as a failure.)
        local libraries
        libraries=$(ldd "$wl/kwin_wayland")
        if [[ $libraries =~ libkwin\.so\.[6-9] ]] && ! ls /dev/dri/renderD* >/dev/null 2>&1; then
          start_kwin_host "$dir" "$size"
          backend=(--x11-display "$(cat "$dir/kwin-host-display")")
        fi
      fi
      env -u DISPLAY KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        KWIN_COMPOSE=$compose XDG_RUNTIME_DIR="$wl/runtime" \
        "$wl/kwin_wayland" "${backend[@]}" --no-lockscreen --socket wayland-murel \
        --width "${size%x*}" --height "${size#*x}" >"$dir/kwin.log" 2>&1 &
      echo "kwin_wayland $!" >>"$dir/pids"
      wait_for 30 test -S "$wl/runtime/wayland-murel" || die "kwin_wayland did not start (see $dir/kwin.log)"
      # Its name on the bus comes a little later: those who ask KWin find it.
      wait_for 30 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.kde.KWin |
        grep -q "boolean true"' || die "kwin_wayland took no name on the bus (see $dir/kwin.log)"
      ;;
    *) die "unknown compositor $name (sway, labwc, weston or kwin)" ;;
  esac
  local socket
  socket=$(ls "$wl/runtime" | grep -x 'wayland-[a-z0-9]*' | head -n1)
  export WAYLAND_DISPLAY="$wl/runtime/$socket" QT_QPA_PLATFORM=wayland
  SWAYSOCK=$(ls "$wl/runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
  export SWAYSOCK
  {
    echo "export WAYLAND_DISPLAY='$WAYLAND_DISPLAY'"
    echo "export QT_QPA_PLATFORM=wayland"
    echo "export SWAYSOCK='$SWAYSOCK'"
    echo "unset DISPLAY"
  } >>"$dir/env"
  if [ "$xwayland" = 1 ]; then
    # sway's own environment names the X display it made, which lets in
    # only nobody until nobody lets us in.
    rm -f "$wl/display"
    swaymsg exec "xhost +si:localuser:$(id -un) >/dev/null && printenv DISPLAY >$wl/display" >/dev/null
    wait_for 10 test -s "$wl/display" || die "sway started no XWayland (see $dir/sway.log)"
    export DISPLAY; DISPLAY=$(cat "$wl/display")
    wait_for 10 xdpyinfo || die "XWayland did not answer on $DISPLAY"
    echo "export DISPLAY='$DISPLAY'" >>"$dir/env"
  fi
}

# start_kwin_host DIR WxH: an X server of KWin's screen's size for KWin to
# show its screen in, its display named in DIR/kwin-host-display.
start_kwin_host() {
  local dir=$1 size=$2 n
  rm -f "$dir/kwin-host-display.fd"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/kwin-host-display.fd" \
    >"$dir/kwin-host-xvfb.log" 2>&1 &
  echo "Xvfb $!" >>"$dir/pids"
  wait_for 10 test -s "$dir/kwin-host-display.fd" || die "Xvfb did not start (see $dir/kwin-host-xvfb.log)"
  n=$(head -n1 "$dir/kwin-host-display.fd")
  rm -f "$dir/kwin-host-display.fd"
  wait_for 10 env DISPLAY=":$n" xdpyinfo || die "Xvfb did not start (see $dir/kwin-host-xvfb.log)"
  echo ":$n" >"$dir/kwin-host-display"
}

# start_gnome DIR WxH TRAY EXTENSIONS STOCK: headless gnome-shell with the
# extensions enabled before it starts (Murel's not, with STOCK 1).
start_gnome() {
  local dir=$1 size=$2 tray=$3 extensions=$4 stock=${5:-0} here enabled
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  command -v gnome-shell >/dev/null || die "gnome-shell is not installed (scripts/install-deps.sh test)"
  [ -n "$extensions" ] || extensions="$here/../build/gnome-shell/extensions"
  [ -f "$extensions/murel@murel.org/metadata.json" ] ||
    die "no Murel extension in $extensions (build the project first)"
  local system="unix:path=$dir/runtime/system-bus"
  dbus-daemon --session --nofork --nopidfile --address="$system" >>"$dir/system-bus.log" 2>&1 &
  echo "dbus-daemon $!" >>"$dir/pids"
  wait_for 10 dbus-send --bus="$system" --dest=org.freedesktop.DBus --type=method_call \
    --print-reply /org/freedesktop/DBus org.freedesktop.DBus.GetId ||
    die "the system bus did not start (see $dir/system-bus.log)"
  export DBUS_SYSTEM_BUS_ADDRESS=$system GSETTINGS_BACKEND=keyfile
  mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions" "$XDG_CONFIG_HOME/glib-2.0/settings"
  cp -r "$extensions/murel@murel.org" "$XDG_DATA_HOME/gnome-shell/extensions/"
  # The tests' input extension is built beside Murel's, in the same form.
  [ -f "$extensions/murel-test-input@murel.org/metadata.json" ] ||
    die "no test input extension in $extensions (build the project with its tests first)"
  cp -r "$extensions/murel-test-input@murel.org" "$XDG_DATA_HOME/gnome-shell/extensions/"
  enabled="'murel-test-input@murel.org'"
  [ "$stock" = 1 ] || enabled="'murel@murel.org', $enabled"
  [ "$tray" = none ] || enabled+=", 'ubuntu-appindicators@ubuntu.com'"
  # No welcome tour: it would open over everything at the first start.
  {
    echo "[org/gnome/shell]"
    echo "enabled-extensions=[$enabled]"
    echo "disable-user-extensions=false"
    echo "welcome-dialog-last-shown-version='999'"
    # Nothing waits for an animation to end.
    echo "[org/gnome/desktop/interface]"
    echo "enable-animations=false"
  } >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  gnome-shell --headless --wayland --no-x11 --wayland-display=wayland-murel \
    --virtual-monitor "$size" >"$dir/gnome-shell.log" 2>&1 &
  echo "gnome-shell $!" >>"$dir/pids"
  echo gnome >"$dir/gnome"
  # The input extension takes its name once the shell's start is over and
  # the overview it starts in is closed.
  wait_for 60 dbus-send --session --dest=org.murel.TestInput --type=method_call --print-reply \
    /org/murel/TestInput org.freedesktop.DBus.Peer.Ping ||
    die "gnome-shell did not start (see $dir/gnome-shell.log)"
  export WAYLAND_DISPLAY="$dir/runtime/wayland-murel" QT_QPA_PLATFORM=wayland
  {
    echo "export DBUS_SYSTEM_BUS_ADDRESS='$system'"
    echo "export GSETTINGS_BACKEND='keyfile'"
    echo "export WAYLAND_DISPLAY='$WAYLAND_DISPLAY'"
    echo "export QT_QPA_PLATFORM='wayland'"
    echo "export XDG_CURRENT_DESKTOP='GNOME'"
    echo "unset DISPLAY"
  } >>"$dir/env"
}

# runtime_started DIR: NAME PID of each process whose environment names the
# session's runtime folder: what the shell started outside its bus.
runtime_started() { environ_names "XDG_RUNTIME_DIR=$(ere "$1/runtime")"; }

# unmount_runtime DIR: the FUSE folders (gvfs, the document portal) that
# services mounted in the session's runtime folder, deepest first.
unmount_runtime() {
  local mount
  awk -v top="$1/runtime/" 'index($2, top) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r mount; do
      fusermount -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done
}

# start_dbus DIR: the bus as the session's own, for every program in it.
# Without it the bus, if PipeWire needs one, serves the sound server only, so
# that the program under test sees the same desktop on either server.
start_dbus() {
  local dir=$1
  start_bus "$dir"
  DBUS_SESSION_BUS_ADDRESS=$(bus_address "$dir")
  export DBUS_SESSION_BUS_ADDRESS
  echo "export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'" >>"$dir/env"
}

# True once a StatusNotifierItem host has registered with the watcher.
sni_host() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q "boolean true"
}

# start_tray DIR NAME: a tray host: trayer (XEmbed), xfce or lxqt (both
# StatusNotifierItem hosts over the session's bus; xfce docks XEmbed icons too).
start_tray() {
  local dir=$1 name=${2:-trayer} here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  case $name in
    xfce)
      mkdir -p "$HOME/.config/xfce4/xfconf/xfce-perchannel-xml"
      cp "$here/../tests/e2e/panels/xfce4-panel.xml" "$HOME/.config/xfce4/xfconf/xfce-perchannel-xml/"
      # No accessibility bus: nobody would end it.
      NO_AT_BRIDGE=1 xfce4-panel --disable-wm-check >>"$dir/panel.log" 2>&1 &
      echo "xfce4-panel $!" >>"$dir/pids"
      wait_for 20 sni_host || die "xfce4-panel did not start (see $dir/panel.log)"
      return ;;
    lxqt)
      mkdir -p "$HOME/.config/lxqt"
      cp "$here/../tests/e2e/panels/lxqt-panel.conf" "$HOME/.config/lxqt/panel.conf"
      NO_AT_BRIDGE=1 lxqt-panel >>"$dir/panel.log" 2>&1 &
      echo "lxqt-panel $!" >>"$dir/pids"
      wait_for 20 sni_host || die "lxqt-panel did not start (see $dir/panel.log)"
      return ;;
    plasma)
      # plasmashell starts the services it needs through the bus, which
      # must see the display; the watcher lives in kded (slow to start on a
      # loaded machine); on Wayland the activity manager must run first.
      dbus-update-activation-environment DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR \
        HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
      if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd >>"$dir/kactivitymanagerd.log" 2>&1 &
        echo "kactivitymanage $!" >>"$dir/pids"  # its name as /proc cuts it
      fi
      # Plasma 6 has kded6 where Plasma 5 has kded5: the one the bus can start.
      local kded=kded6
      [ -f /usr/share/dbus-1/services/org.kde.kded6.service ] || kded=kded5
      wait_for 60 dbus-send --session --print-reply --dest=org.kde.$kded /kded \
        org.kde.$kded.loadModule string:statusnotifierwatcher || die "$kded did not load the watcher"
      # Without a GPU, Qt Quick draws nothing on Xvfb unless in software.
      NO_AT_BRIDGE=1 QT_QUICK_BACKEND=software plasmashell --no-respawn >>"$dir/panel.log" 2>&1 &
      echo "plasmashell $!" >>"$dir/pids"
      wait_for 60 sni_host || die "plasmashell did not start (see $dir/panel.log)"
      return ;;
    swaybar)
      swaybar -b swaybar >>"$dir/panel.log" 2>&1 &
      echo "swaybar $!" >>"$dir/pids"
      wait_for 10 sni_host || die "swaybar did not start (see $dir/panel.log)"
      return ;;
    waybar)
      mkdir -p "$XDG_CONFIG_HOME/waybar"
      local edge=${MUREL_TRAY_EDGE:-top} across=height
      case $edge in left|right) across=width ;; esac
      printf '{ "layer": "top", "position": "%s", "%s": 30, "modules-right": ["tray"] }\n' \
        "$edge" "$across" >"$XDG_CONFIG_HOME/waybar/config"
      waybar >>"$dir/panel.log" 2>&1 &
      echo "waybar $!" >>"$dir/pids"
      wait_for 10 sni_host || die "waybar did not start (see $dir/panel.log)"
      return ;;
    trayer) ;;
    *) die "unknown tray host $name" ;;
  esac
  trayer --edge "${MUREL_TRAY_EDGE:-bottom}" --align right --widthtype request --height 24 --transparent false \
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
  local dir=$1 name pid clients=() servers=()
  [ -f "$dir/pids" ] || return 0
  # The tray host and window manager before the servers they are clients
  # of; within each group all at once, as each takes a while to go.
  while read -r name pid; do
    case $name in
      Xvfb|sway|labwc|weston|kwin_wayland|pulseaudio|pipewire|wireplumber|pipewire-pulse|dbus-daemon) servers+=("$name" "$pid") ;;
      *) clients+=("$name" "$pid") ;;
    esac
  done <"$dir/pids"
  end_all "${clients[@]}"
  end_all $(bus_started "$dir")
  if [ -f "$dir/gnome" ]; then
    unmount_runtime "$dir"
    end_all $(runtime_started "$dir" | grep -v '^dbus-daemon ' || true)
  fi
  end_all "${servers[@]}"
  rm -f "$dir/pids" "$dir/gnome" "$dir/kwin-host-display"
  if [ -f "$dir/wayland-dir" ]; then
    rm -rf "$(cat "$dir/wayland-dir")"
    rm -f "$dir/wayland-dir"
  fi
}

# bus_started DIR: NAME PID of each process the session's bus started on
# its own, which carries the bus's address.
# The bus appends its guid to the address it hands them
# ("unix:path=...,guid=...").
bus_started() {
  environ_names "DBUS_STARTER_ADDRESS=$(ere "$(bus_address "$1")")(,.*)?" \
    "DBUS_STARTER_ADDRESS=$(ere "unix:path=$1/runtime/system-bus")(,.*)?"
}

# ere TEXT: TEXT as an extended regular expression that matches it alone.
ere() { printf '%s' "$1" | sed 's/[][\.^$*+?(){}|]/\\&/g'; }

# environ_names ERE...: NAME PID of each process, but this script and its
# parent, whose environment has an entry that one of the EREs matches whole
# (one grep reads them all: a process each would take seconds on a busy
# machine).
environ_names() {
  local file pid patterns=()
  for file in "$@"; do patterns+=(-e "$file"); done
  for file in $(grep -lszxE "${patterns[@]}" /proc/[0-9]*/environ); do
    pid=${file#/proc/}; pid=${pid%/environ}
    [ "$pid" != $$ ] && [ "$pid" != "$PPID" ] || continue
    echo "$(cat "/proc/$pid/comm" 2>/dev/null) $pid"
  done
}

# end NAME PID [SIGNAL]: ends the process NAME that start began with SIGNAL
# (TERM), waiting up to 2 s before it is killed.
end() {
  running "$1" "$2" || return 0
  kill -s "${3:-TERM}" "$2" 2>/dev/null || true
  for _ in $(seq 40); do running "$1" "$2" || return 0; sleep 0.05; done
  kill -9 "$2" 2>/dev/null || true
}

# end_all [NAME PID]...: end for each at once.
end_all() {
  local left=() i
  while [ $# -ge 2 ]; do
    if running "$1" "$2"; then
      kill -s TERM "$2" 2>/dev/null || true
      left+=("$1" "$2")
    fi
    shift 2
  done
  for _ in $(seq 40); do
    [ ${#left[@]} -gt 0 ] || return 0
    sleep 0.05
    set -- "${left[@]}"
    left=()
    while [ $# -ge 2 ]; do
      if running "$1" "$2"; then left+=("$1" "$2"); fi
      shift 2
    done
  done
  for ((i = 1; i < ${#left[@]}; i += 2)); do kill -9 "${left[i]}" 2>/dev/null || true; done
}

# stop_one DIR NAME [SIGNAL]: ends the session's processes NAME and forgets them.
stop_one() {
  local dir=$1 name pid
  [ -f "$dir/pids" ] || die "no session in $dir"
  while read -r name pid; do
    if [ "$name" = "$2" ]; then end "$name" "$pid" "${3:-}"; fi
  done <"$dir/pids"
  grep -v "^$2 " "$dir/pids" >"$dir/pids.new" || true
  mv "$dir/pids.new" "$dir/pids"
}

case ${1:-} in
  start) shift; [ $# -ge 1 ] || die "start needs a folder"; start "$@" ;;
  stop) shift; [ $# -ge 1 ] || die "stop needs a folder"; stop "$1" ;;
  start-tray)
    shift; [ $# -ge 1 ] || die "start-tray needs a folder"
    dir=$(cd "$1" && pwd)
    # shellcheck disable=SC1091
    . "$dir/env"
    start_tray "$dir" "${2:-trayer}" ;;
  stop-audio|kill-audio|restart-audio|restart-tray|stop-tray|add-sink|remove-sink)
    command=$1; shift; [ $# -ge 1 ] || die "$command needs a folder"
    dir=$(cd "$1" && pwd)
    # shellcheck disable=SC1091
    . "$dir/env"
    case $command in
      add-sink|remove-sink) [ $# -eq 2 ] || die "$command needs a folder and a sink name" ;;
    esac
    case $command in
      stop-audio) stop_audio "$dir" ;;
      kill-audio) stop_audio "$dir" KILL ;;
      restart-audio) stop_audio "$dir"; start_audio "$dir" ;;
      restart-tray) stop_one "$dir" trayer; start_tray "$dir" ;;
      stop-tray) stop_one "$dir" trayer ;;
      add-sink) add_sink "$2" ;;
      remove-sink) remove_sink "$dir" "$2" ;;
    esac ;;
  exec)
    shift; dir=$1; shift; [ "${1:-}" = "--" ] && shift
    # shellcheck disable=SC1091
    . "$dir/env"
    exec "$@" ;;
  *) die "usage: session.sh start|exec|stop|stop-audio|kill-audio|restart-audio|add-sink|remove-sink|restart-tray|stop-tray|start-tray DIR ..." ;;
esac
