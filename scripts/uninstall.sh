#!/usr/bin/env bash
# Removes what scripts/install.sh made, as listed in PREFIX/.install-manifest:
#
#   scripts/uninstall.sh [--purge] [PREFIX]
#
# PREFIX defaults to ~/.local/opt/murel. The user's murel.ini, and anything
# else the install did not make (skins of one's own in img/, say), stays;
# --purge removes murel.ini as well. Folders left empty are removed.
set -euo pipefail

die() { echo "uninstall.sh: $*" >&2; exit 1; }

purge=0 prefix=
for arg; do
  case $arg in
    --purge) purge=1 ;;
    -*) die "unknown option $arg" ;;
    *) [ -z "$prefix" ] || die "one PREFIX only"; prefix=$arg ;;
  esac
done
prefix=${prefix:-$HOME/.local/opt/murel}
manifest="$prefix/.install-manifest"
[ -f "$manifest" ] || die "no Murel installed in $prefix ($manifest is missing)"
prefix=$(cd "$prefix" && pwd)

while IFS= read -r file; do
  [ -n "$file" ] || continue
  # The launcher goes only while it still points here.
  if [ -L "$file" ] && [ "$(basename "$file")" = murel ] && [ "$(dirname "$file")" != "$prefix" ]; then
    [ "$(readlink "$file")" = "$prefix/murel" ] || continue
  fi
  rm -f "$file"
done <"$manifest"
rm -f "$manifest"
if [ $purge = 1 ]; then rm -f "$prefix/murel.ini"; fi
rmdir "$prefix/img" 2>/dev/null || true
rmdir "$prefix" 2>/dev/null || true

if [ -e "$prefix/murel.ini" ]; then
  echo "Removed Murel from $prefix; kept $prefix/murel.ini (--purge removes it)."
else
  echo "Removed Murel from $prefix."
fi
