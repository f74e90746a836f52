#!/usr/bin/env bash
# Where murel's resident memory goes beyond the baseline tray poller's: both
# run side by side in one private desktop (scripts/session.sh), and after
# 10 s of settling each mapping's resident KiB (/proc/PID/smaps) is
# compared. Murel runs once before, and is ended the orderly way, so that it
# starts as a user meets it: with its configuration file there.
#
#   bench/idle/rss-by-mapping.sh [BUILD_DIR [MIN_KIB]]
#
# Prints "difference murel baseline mapping" for every mapping whose
# difference is at least MIN_KIB (default 60), largest first, then totals.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
min=${2:-60}
session_sh="$root/scripts/session.sh"

work=$(mktemp -d /tmp/murel-rss.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -d "$work/session" ] && "$session_sh" stop "$work/session"
  rm -rf "$work"
}
trap cleanup EXIT

# resident PID: "KiB mapping" per mapping, anonymous ones as [anon].
resident() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6 }
       /^Rss:/ { kib[name] += $2 }
       END { for (n in kib) print kib[n], n }' /proc/"$1"/smaps | sort -k2
}

# Copies in a folder of their own: murel keeps its configuration there.
mkdir -p "$work/app"
cp "$build/murel" "$build/bench/baseline/idle_baseline" "$work/app/"
"$session_sh" start "$work/session" --audio --x
"$session_sh" exec "$work/session" -- "$work/app/murel" </dev/null >"$work/first-run.log" 2>&1 &
first=$!
sleep 4
kill "$first"
wait "$first" 2>/dev/null || true
[ -f "$work/app/murel.ini" ] || { echo "rss-by-mapping.sh: murel wrote no configuration:" >&2; cat "$work/first-run.log" >&2; exit 1; }
for program in murel idle_baseline; do
  "$session_sh" exec "$work/session" -- "$work/app/$program" </dev/null >"$work/$program.log" 2>&1 &
  pids+=($!)
done
sleep 10
resident "${pids[0]}" >"$work/murel.rss"
resident "${pids[1]}" >"$work/baseline.rss"
join -1 2 -2 2 -a1 -a2 -e0 -o 0,1.1,2.1 "$work/murel.rss" "$work/baseline.rss" |
  awk -v min="$min" '{ d = $2 - $3; tm += $2; tb += $3; if (d >= min || -d >= min) print d, $2, $3, $1 }
    END { printf "total: murel %d KiB, baseline %d KiB, %.2fx\n", tm, tb, tm / tb > "/dev/stderr" }' |
  sort -rn
