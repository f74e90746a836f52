#!/usr/bin/env bash
# Installs Murel for the current user, building it first if needed:
#
#   scripts/install.sh [--autostart] [PREFIX]
#
# PREFIX (default ~/.local/opt/murel) receives the program, its icon and the
# sample skin folder img/; murel.ini appears there too, beside the program,
# so PREFIX stays the user's own. Also made: the launcher ~/.local/bin/murel
# (a symlink: the program finds its folder through its own file), the desktop
# entry murel.desktop in ~/.local/share/applications and, with --autostart,
# one in ~/.config/autostart. Every file made is listed in
# PREFIX/.install-manifest, which scripts/uninstall.sh reads.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

die() { echo "install.sh: $*" >&2; exit 1; }

autostart=0 prefix=
for arg; do
  case $arg in
    --autostart) autostart=1 ;;
    -*) die "unknown option $arg" ;;
    *) [ -z "$prefix" ] || die "one PREFIX only"; prefix=$arg ;;
  esac
done
prefix=${prefix:-$HOME/.local/opt/murel}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
bin_dir="$HOME/.local/bin"
apps_dir="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
autostart_dir="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"
launcher="$bin_dir/murel"
manifest="$prefix/.install-manifest"

# Another program's file of the same name is not ours to replace.
if [ -e "$launcher" ] || [ -L "$launcher" ]; then
  [ "$(readlink "$launcher")" = "$prefix/murel" ] || die "$launcher exists and is not Murel's launcher"
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target murel
cmake --install "$build" --prefix "$prefix" --component portable

mkdir -p "$bin_dir" "$apps_dir"
ln -sfn "$prefix/murel" "$launcher"
entry() {  # entry FILE: the desktop entry, with absolute paths into PREFIX
  sed -e "s|@MUREL_DESKTOP_EXEC@|\"$prefix/murel\"|" -e "s|@MUREL_DESKTOP_ICON@|$prefix/murel.svg|" \
    "$root/share/murel.desktop.in" >"$1"
}
entry "$apps_dir/murel.desktop"
made=("$launcher" "$apps_dir/murel.desktop")
if [ $autostart = 1 ]; then
  mkdir -p "$autostart_dir"
  entry "$autostart_dir/murel.desktop"
  made+=("$autostart_dir/murel.desktop")
fi

# What cmake installed (its list names every file, img/ included), what this
# script made, and what an earlier install made that is still there (its
# autostart entry, say).
{
  if [ -f "$manifest" ]; then
    while IFS= read -r file; do [ ! -e "$file" ] || echo "$file"; done <"$manifest"
  fi
  sed 's|/\./|/|g' "$build/install_manifest_portable.txt"
  echo
  printf "%s\n" "${made[@]}"
} | grep -v '^$' | sort -u >"$manifest"

echo "Installed into $prefix; start it with: murel"
case ":$PATH:" in *":$bin_dir:"*) ;; *) echo "($bin_dir is not in PATH: add it, or run $launcher)" ;; esac
echo "Its $("$prefix/murel" --help | sed -n 's/^Configuration file: /configuration file will be /p')."
