#!/usr/bin/env bash
# Idle cost of murel beside the baseline tray poller (bench/baseline), each in
# a private desktop of its own (scripts/session.sh), measured in the same run:
#
#   bench/idle/idle.sh [BUILD_DIR [SECONDS [NAME=PROGRAM...]]]
#
# BUILD_DIR defaults to build, SECONDS to 60; each NAME=PROGRAM adds another
# program to the same run (another build of murel, say).
#
# For each program, after a settling time: CPU time as % of one core (all its
# threads, from /proc/PID/task/*/schedstat), context switches per second (all
# threads, /proc/PID/task/*/status), resident memory at the end (VmRSS), and
# the CPU of its X server over the same time. murel runs with no
# configuration file, so with the defaults: panel closed, hidden mode off.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
settle=3
session_sh="$root/scripts/session.sh"

programs=(murel "$build/murel" plain-poll "$build/bench/idle/murel_plain_poll"
  baseline "$build/bench/baseline/idle_baseline")
for extra in "${@:3}"; do
  [[ $extra == ?*=?* ]] || { echo "idle.sh: $extra is not NAME=PROGRAM" >&2; exit 1; }
  programs+=("${extra%%=*}" "$(realpath "${extra#*=}")")
done
for ((i = 1; i < ${#programs[@]}; i += 2)); do
  [ -x "${programs[i]}" ] || { echo "idle.sh: ${programs[i]} is not built" >&2; exit 1; }
done

# cpu_ns PID: nanoseconds on a CPU, summed over the process's threads.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}
# switches PID: voluntary and involuntary context switches of all threads.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }'
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

work=$(mktemp -d /tmp/murel-idle.XXXXXX)
pids=()
cleanup() {
  local pid d f
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for f in "$work"/*/pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  for d in "$work"/*/session; do [ -d "$d" ] && "$session_sh" stop "$d"; done
  rm -rf "$work"
}
trap cleanup EXIT

# measure NAME PROGRAM: writes "NAME cpu% switches/s rss-MiB xserver-cpu%".
measure() {
  local name=$1 program=$2 dir="$work/$1" pid xpid
  mkdir -p "$dir/app"
  cp "$program" "$dir/app/"
  "$session_sh" start "$dir/session" --audio --x
  xpid=$(awk '$1 == "Xvfb" { print $2 }' "$dir/session/pids")
  "$session_sh" exec "$dir/session" -- "$dir/app/$(basename "$program")" \
    </dev/null >"$dir/log" 2>&1 &
  pid=$!
  echo "$pid" >"$dir/pid"
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "idle.sh: $name ended early:" >&2; cat "$dir/log" >&2; return 1; }
  local c0 s0 x0 t0 c1 s1 x1 t1
  c0=$(cpu_ns "$pid"); s0=$(switches "$pid"); x0=$(cpu_ns "$xpid"); t0=$(date +%s%N)
  sleep "$seconds"
  c1=$(cpu_ns "$pid"); s1=$(switches "$pid"); x1=$(cpu_ns "$xpid"); t1=$(date +%s%N)
  local rss; rss=$(rss_kib "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -f "$dir/pid"
  "$session_sh" stop "$dir/session"
  awk -v n="$name" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) \
    -v r="$rss" 'BEGIN { printf "%s %.3f %.1f %.1f %.3f\n", n, 100 * c / t, s * 1e9 / t, r / 1024, 100 * x / t }' \
    >"$dir/result"
}

echo "Measuring ${seconds} s idle, after ${settle} s settling, in private Xvfb sessions..." >&2
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  measure "${programs[i]}" "${programs[i + 1]}" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pids=()
[ $status = 0 ] || exit 1

printf "%-10s %14s %14s %9s %16s\n" program "CPU % of core" "ctx switch/s" "RSS MiB" "X server CPU %"
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  read -r n c s r x <"$work/${programs[i]}/result"
  printf "%-10s %14s %14s %9s %16s\n" "$n" "$c" "$s" "$r" "$x"
done
read -r _ cm _ _ _ <"$work/murel/result"
read -r _ cb _ _ _ <"$work/baseline/result"
awk -v m="$cm" -v b="$cb" 'BEGIN { if (b > 0) printf "murel / baseline CPU: %.2f\n", m / b }'
