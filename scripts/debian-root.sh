#!/usr/bin/env bash
# A Debian 13 root beside the machine's own Debian 12, for building and
# testing Murel against the newer desktops (GNOME 48, Plasma 6, Qt 6.8,
# PipeWire 1.4, GCC 14).
#
#   scripts/debian-root.sh ensure        make the root, or bring its
#                                        packages up to install-deps.sh's lists
#   scripts/debian-root.sh run CMD...    run CMD in the root, in this clone
#                                        (mounted at the same path), as root
#   scripts/debian-root.sh path          print the root's folder
#
# The root is made with debootstrap from the Debian source this machine
# already uses (its addresses, the suite changed) and kept between runs
# outside the clone: MUREL_DEBIAN13_ROOT, else /var/cache/murel/debian-13.
# Its packages are those of `scripts/install-deps.sh test` run inside it,
# installed again whenever that script changes.
#
# Everything the root needs mounted (/proc, /sys, /dev, this clone) is
# mounted in a mount namespace of the command's own: whatever happens, the
# mounts end with it and nothing is left mounted on the machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
suite=trixie
target=${MUREL_DEBIAN13_ROOT:-/var/cache/murel/debian-13}
stamp=$target/var/lib/murel-root/install-deps.sha256

usage() { echo "usage: scripts/debian-root.sh ensure | run CMD... | path" >&2; exit 2; }

[ "$(id -u)" -eq 0 ] || { echo "debian-root.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }

# The machine's own Debian source, as deb822 stanzas, with every suite
# moved from this release to trixie. One-line sources.list entries are
# turned into stanzas of the same addresses.
host_sources() {
  local from
  from=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e "s/\b$from\b/$suite/g" /etc/apt/sources.list.d/debian.sources
  elif [ -f /etc/apt/sources.list ]; then
    awk -v from="$from" -v to="$suite" '
      $1 == "deb" && $2 !~ /^\[/ {
        s = $3; gsub(from, to, s)
        printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", $2, s
        for (i = 4; i <= NF; i++) printf " %s", $i
        printf "\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n"
      }' /etc/apt/sources.list
  fi
}

# The first address of the main archive (not security's), for debootstrap.
mirror() {
  host_sources | awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }'
}

# in_root CMD...: CMD in the root, with the mounts it needs in a namespace
# of its own. The environment is the root's, plus what a test run passes on.
in_root() {
  local r=$1
  shift
  unshare --mount --propagation private -- bash -euo pipefail -c '
    r=$1 clone=$2
    shift 2
    mount --bind /proc "$r/proc"
    mount --rbind /sys "$r/sys"
    mount --rbind /dev "$r/dev"
    # A /tmp of its own each time: the private desktops leave nothing there.
    mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"
    mkdir -p "$r$clone"
    mount --bind "$clone" "$r$clone"
    cp /etc/resolv.conf "$r/etc/resolv.conf" 2>/dev/null || true
    exec chroot "$r" /usr/bin/env -i \
      HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI=$CI} \
      ${MUREL_FUZZ_SECONDS:+MUREL_FUZZ_SECONDS=$MUREL_FUZZ_SECONDS} \
      /bin/bash -c "cd \"\$0\" && exec \"\$@\"" "$clone" "$@"
  ' in_root "$r" "$here" "$@"
}

bootstrap() {
  local uri new=$target.new
  uri=$(mirror)
  uri=${uri:-http://deb.debian.org/debian}
  echo "debian-root: making a Debian 13 root in $target from $uri" >&2
  rm -rf "$new"
  mkdir -p "$(dirname "$target")"
  debootstrap --variant=minbase "$suite" "$new" "$uri" >"$new.log" 2>&1 || {
    cat "$new.log" >&2
    echo "debian-root: debootstrap failed" >&2
    return 1
  }
  rm -f "$new.log"
  host_sources >"$new/etc/apt/sources.list.d/debian.sources"
  rm -f "$new/etc/apt/sources.list"
  # Packages installed there must not start services on this machine.
  printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
  chmod 755 "$new/usr/sbin/policy-rc.d"
  rm -rf "$target"
  mv "$new" "$target"
}

ensure() {
  if ! command -v debootstrap >/dev/null; then
    apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
  fi
  [ -x "$target/usr/bin/apt-get" ] || bootstrap
  local want
  want=$(sha256sum "$here/scripts/install-deps.sh" | cut -d' ' -f1)
  [ "$(cat "$stamp" 2>/dev/null)" = "$want" ] && return 0
  echo "debian-root: installing the test packages in the Debian 13 root" >&2
  in_root "$target" scripts/install-deps.sh test
  mkdir -p "$(dirname "$stamp")"
  echo "$want" >"$stamp"
}

case ${1:-} in
  ensure) ensure ;;
  run)
    shift
    [ $# -gt 0 ] || usage
    [ -x "$target/usr/bin/apt-get" ] || { echo "debian-root.sh: no root at $target (ensure first)" >&2; exit 1; }
    in_root "$target" "$@"
    ;;
  path) echo "$target" ;;
  *) usage ;;
esac
