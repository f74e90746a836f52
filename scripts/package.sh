#!/usr/bin/env bash
# Builds the Debian package of Murel from the build folder:
#
#   scripts/package.sh [OUTDIR]        -> OUTDIR/murel_VERSION-REVISION_ARCH.deb
#
# The system layout of `cmake --install` (component "system": /usr/bin,
# the Wayland module in /usr/lib/murel, /usr/share/murel, the desktop entry
# and its autostart copy in /etc/xdg/autostart, the icon, AppStream
# metadata, the manual page, the GNOME Shell extension in
# /usr/share/gnome-shell/extensions), stripped, with the Debian files lintian asks
# for (the copyright from packaging/debian/), put together by dpkg-deb.
# dpkg-shlibdeps works out the library dependencies; those opened at run
# time are named here.
# MUREL_DEB_REVISION (default 1) sets the Debian revision; MUREL_BUILD_DIR
# (default build/) the build folder, such as build-13/ of the Debian 13 root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MUREL_BUILD_DIR:-$root/build}
out=${1:-$build}
revision=${MUREL_DEB_REVISION:-1}

die() { echo "package.sh: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps fakeroot; do
  command -v $tool >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target murel murel_manpage murel_gnome_extension
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/murel"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --component system --strip >/dev/null

doc="$stage/usr/share/doc/murel"
mkdir -p "$doc"
cp "$root/packaging/debian/copyright" "$doc/copyright"
autostart=etc/xdg/autostart/murel.desktop
[ -f "$stage/$autostart" ] || die "the autostart entry was not installed"
cat <<CHANGELOG | gzip -9n >"$doc/changelog.Debian.gz"
murel ($version-$revision) unstable; urgency=medium

  * Package built from the project's own sources.

 -- Murel developers <murel@example.org>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}")
CHANGELOG

# dpkg-shlibdeps wants to run inside a source package: give it a bare one.
mkdir -p "$work/src/debian"
: >"$work/src/debian/control"
# The Wayland module brings libwayland-client and libwayland-cursor.
module=$(find "$stage/usr/lib" -name murel-wayland.so)
[ -n "$module" ] || die "the Wayland module was not installed"
depends=$(cd "$work/src" && dpkg-shlibdeps -O "$stage/usr/bin/murel" "$module" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || die "dpkg-shlibdeps found no dependencies"
# Libraries opened at run time, which dpkg-shlibdeps cannot see: alsa-lib
# is the driver of a machine without a sound server, the only one there;
# libinput and libudev serve hidden mode on Wayland with
# --read-input-devices alone.
depends+=", libasound2 (>= 1.0.16)"
# Qt's Wayland platform plugin, a plugin too: without it a Wayland session
# gives Murel XWayland, where no corner can work, or no display at all. One
# package serves X11 and Wayland, whose libraries it needs anyway.
depends+=", qt6-wayland"

mkdir -p "$stage/DEBIAN"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: murel
Version: $version-$revision
Architecture: $arch
Maintainer: Murel developers <murel@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Recommends: libasound2-plugins, fonts-ipafont-gothic | fonts-noto-cjk
Suggests: libinput10, libudev1
Section: sound
Priority: optional
Description: set the master volume by moving the mouse
 Murel lives in the system tray of an X11 or Wayland desktop and sets the
 master playback volume without a click. Rest the cursor on the top-left
 pixel of the screen and a small panel opens there: the cursor's position
 over its meter sets the volume, the wheel steps it, and moving onto the
 check box toggles mute. In hidden mode, Ctrl and a mouse movement change
 the volume anywhere. The panel's look can be replaced by a skin.
CONTROL
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum >DEBIAN/md5sums)
# An administrator's change to the autostart entry (or its removal) outlives upgrades.
echo "/$autostart" >"$stage/DEBIAN/conffiles"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/murel"

deb="$out/murel_${version}-${revision}_${arch}.deb"
fakeroot dpkg-deb --build -Zxz "$stage" "$deb" >/dev/null
echo "$deb"
