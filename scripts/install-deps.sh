#!/usr/bin/env bash
# Installs the Debian packages Murel needs, and only those that are missing.
# Quiet when everything is already there.
#
#   scripts/install-deps.sh run    to build build/murel and run it, in a
#                                  private desktop where there is no display
#                                  (scripts/run.sh)
#   scripts/install-deps.sh [test] that and everything the tests use: the
#                                  test desktops, the second sound server, the
#                                  package checks (scripts/test.sh)
set -euo pipefail

RUN=(
  # build
  cmake ninja-build g++ pkg-config qt6-base-dev libasound2-dev libpulse-dev libx11-dev libxcb1-dev
  libxcb-xinput-dev libxcb-record0-dev
  x11proto-dev
  # the English translation, compiled into the program (lrelease)
  qt6-l10n-tools
  # Wayland: the client library, its protocol scanner and descriptions, Qt's
  # Wayland platform
  libwayland-dev wayland-protocols qt6-wayland
  # hidden mode on Wayland reads the input devices (libinput, opened at run
  # time) and the desktop's keymap
  libinput-dev libxkbcommon-dev
  # the private desktop of a machine without a display: X server, window
  # manager, tray host, a silent sound server, the pointer and a screenshot
  xvfb openbox trayer x11-utils xdotool imagemagick python3 pulseaudio pulseaudio-utils
  # Japanese user-interface texts
  fonts-ipafont-gothic
)
# The private desktop's other sound server, when asked for.
[ "${MUREL_AUDIO:-}" != pipewire ] || RUN+=(pipewire wireplumber pipewire-pulse)

TEST=(
  # Qt's Linguist CMake package: lupdate's target, the translation's check
  qt6-tools-dev
  # the linker the tests ask for, tests, benchmarks and the format check
  lld libgtest-dev libbenchmark-dev clang-format-14
  # the release tarball of the packagers' builds is the files git knows
  git
  # the compiler cache through which the packagers' builds reuse build/'s objects
  ccache
  # XTest, which bench/panel/meter-latency.py moves the pointer with
  libxtst6
  # ss, which tells the X connections of a program
  iproute2
  # fuzzing: Debian's default clang and the sanitizer and libFuzzer runtime
  # of that same version (clang only recommends it)
  clang libclang-rt-dev
  # several monitors and Xft.dpi; a session bus and the StatusNotifierItem panels
  x11-xserver-utils dbus-daemon xfce4-panel lxqt-panel
  # reading the program's menu through accessibility: AT-SPI
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  # sound: ALSA's default device reaches the private server through its plugin
  libasound2-plugins alsa-utils
  # and the same through PipeWire's pulse server, on a private D-Bus session bus
  pipewire wireplumber pipewire-pulse
  # Wayland sessions: headless sway (layer shell, virtual pointer) and Weston
  # (none), screenshots, and a StatusNotifierItem host of the tests' own
  sway grim weston python3-dbus
  # the packages and their checks: the Debian package, the RPM
  dpkg-dev fakeroot lintian appstream desktop-file-utils rpm rpmlint
)

# Installed without the packages they only recommend. For run, everything:
# the recommendations (a GTK theme, systemd, Ghostscript, video drivers: a
# hundred packages, 60 MB) serve neither the build nor the private desktop.
# For test, KDE Plasma on X11 and Wayland, XWayland under sway, and the bars
# of stock sway; KWin's fake-input protocol for the tests' pointer, wtype for
# their keys (Plasma's recommendations are 300 more packages); headless GNOME
# Shell with its settings' schemas, the appindicator extension as its
# StatusNotifierItem host and gjs for the extension's own test.
LEAN=()
case ${1:-test} in
  run)
    PACKAGES=("${RUN[@]}")
    LEAN=("${RUN[@]}")
    ;;
  test)
    LEAN=(kwin-x11 kwin-wayland plasma-workspace plasma-desktop plasma-wayland-protocols xwayland
      waybar wtype gnome-shell gnome-shell-extension-appindicator gnome-settings-daemon-common
      gsettings-desktop-schemas dbus-x11 gjs)
    PACKAGES=("${RUN[@]}" "${TEST[@]}" "${LEAN[@]}")
    ;;
  *) echo "usage: scripts/install-deps.sh [run|test]" >&2; exit 2 ;;
esac

# The few names that differ on Debian 13 (trixie), and the compositors
# compositor tested only there (Debian 12 has no labwc).
if [ "$(. /etc/os-release && echo "${VERSION_ID:-}")" = 13 ]; then
  for i in "${!PACKAGES[@]}"; do
    case ${PACKAGES[$i]} in
      # the format check runs with Debian 12's version only; 13 has 19
      clang-format-14) PACKAGES[$i]=clang-format-19 ;;
    esac
  done
  if [ "${1:-test}" = test ]; then
    LEAN+=(labwc)
    PACKAGES+=(labwc)
  fi
fi

installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '/ install ok installed$/ { print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root (or install sudo)" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Another installation running meanwhile holds dpkg's lock: wait for it.
full=() lean=()
for p in "${missing[@]}"; do
  if printf '%s\n' "${LEAN[@]}" | grep -qx -- "$p"; then lean+=("$p"); else full+=("$p"); fi
done
apt_install() {
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "$@"
}
if ! { "${SUDO[@]}" apt-get update -q -o DPkg::Lock::Timeout=600 &&
    { [ ${#full[@]} -eq 0 ] || apt_install "${full[@]}"; } &&
    { [ ${#lean[@]} -eq 0 ] || apt_install --no-install-recommends "${lean[@]}"; }; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: apt-get failed" >&2
  exit 1
fi
