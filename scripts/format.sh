#!/usr/bin/env bash
# Formats the C++ sources as .clang-format says, in place; with --check
# changes nothing, lists the files that differ and fails when there are any.
# clang-format-14 alone: other versions break some lines differently.
#
#   scripts/format.sh [--check] [FILE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=clang-format-14

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
command -v "$format" >/dev/null || { echo "format.sh: $format missing (scripts/install-deps.sh)" >&2; exit 1; }

cd "$root"
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
  fi
fi

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P "$(nproc)" "$format" -i --style=file
  exit 0
fi

# --dry-run warns once per change; the files with any.
drifting=$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -n 20 -P "$(nproc)" "$format" --dry-run --style=file 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' | sort -u)
if [ -n "$drifting" ]; then
  echo "$drifting"
  echo "format.sh: $(wc -l <<<"$drifting") files differ from .clang-format; scripts/format.sh reformats them" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files as .clang-format has them"
