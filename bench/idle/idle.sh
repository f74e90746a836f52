#!/usr/bin/env bash
# Idle cost of murel beside the plain-poll build of it, the baseline tray
# poller (bench/baseline) and two peer tray mixers from Debian, pnmixer and
# volumeicon-alsa (installed with apt-get when missing; measured only), each
# in a private desktop of its own (scripts/session.sh), in the same run:
#
#   bench/idle/idle.sh [BUILD_DIR [SECONDS [NAME=PROGRAM...]]]
#
# BUILD_DIR defaults to build, SECONDS to 60; each NAME=PROGRAM adds another
# program to the same run (another build of murel, say). MUREL_IDLE_PEERS=0
# leaves the peers out; MUREL_IDLE_ROUNDS sets the idle rounds (3),
# MUREL_IDLE_STARTS the start-up runs of each program (7).
#
# Every program is met as a user meets it: with its configuration already
# there. Each runs once first in its session (its own home folder, and for
# ours its own program folder, where murel keeps its file), is ended the
# orderly way (SIGTERM) so that it writes what it keeps, and only a fresh
# start after that is measured.
# Idle, all programs at once, each in its own session, after a settling
# time of 10 s: CPU time as % of one core (all threads,
# /proc/PID/task/*/schedstat), voluntary and involuntary context switches
# per second (all threads), resident and proportional memory at the end
# (/proc/PID/smaps_rollup), and the CPU of the session's X server over the
# same time (nothing else there draws, so it is what the program costs the
# server). Each figure is the median of the rounds.
# Start-up, in one fresh session, the programs taking turns: milliseconds
# from exec to the icon docked in the tray (bench/idle/dockwait.py), the
# median of MUREL_IDLE_STARTS runs each, after one run each that is not
# counted (it writes the configuration in that session's home).
# Programs built here run as copies in folders of their own, so they write
# nothing into the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
starts=${MUREL_IDLE_STARTS:-7}
rounds=${MUREL_IDLE_ROUNDS:-3}
settle=10
first_seconds=4
session_sh="$root/scripts/session.sh"
dockwait="$root/bench/idle/dockwait.py"

programs=(murel "$build/murel" plain-poll "$build/bench/idle/murel_plain_poll"
  baseline "$build/bench/baseline/idle_baseline")
if [ "${MUREL_IDLE_PEERS:-1}" != 0 ]; then
  missing=()
  command -v pnmixer >/dev/null || missing+=(pnmixer)
  command -v volumeicon >/dev/null || missing+=(volumeicon-alsa)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
  fi
  programs+=(pnmixer "$(command -v pnmixer)" volumeicon "$(command -v volumeicon)")
fi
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
# switches PID: "voluntary involuntary" context switches of all threads.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '
    /^voluntary_ctxt_switches:/ { v += $2 }
    /^nonvoluntary_ctxt_switches:/ { n += $2 }
    END { print v + 0, n + 0 }'
}
# memory_kib PID: "rss pss" in KiB.
memory_kib() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' /proc/"$1"/smaps_rollup; }

work=$(mktemp -d /tmp/murel-idle.XXXXXX)
pids=()
cleanup() {
  local pid d f
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for f in "$work"/*/pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  for d in "$work"/*/session "$work"/start/session; do [ -d "$d" ] && "$session_sh" stop "$d"; done
  rm -rf "$work"
}
trap cleanup EXIT

# runnable NAME PROGRAM: the program to run; one of ours as a private copy.
runnable() {
  local dir="$work/$1/app"
  case $2 in
    /usr/*) echo "$2" ;;
    *) mkdir -p "$dir"; [ -x "$dir/$(basename "$2")" ] || cp "$2" "$dir/"; echo "$dir/$(basename "$2")" ;;
  esac
}

# first_run DIR PROGRAM: runs PROGRAM once in the session DIR and ends it the
# orderly way, so that it leaves its configuration as a user's would be.
first_run() {
  local dir=$1 program=$2 pid
  "$session_sh" exec "$dir" -- "$program" </dev/null >>"$dir/first-run.log" 2>&1 &
  pid=$!
  sleep "$first_seconds"
  kill "$pid" 2>/dev/null || { echo "idle.sh: $program ended early:" >&2; cat "$dir/first-run.log" >&2; return 1; }
  wait "$pid" 2>/dev/null || true
}

# measure NAME PROGRAM ROUND: writes "NAME cpu% vol/s invol/s rss-MiB pss-MiB
# xserver-cpu%" to NAME/result.ROUND.
measure() {
  local name=$1 program dir="$work/$1" round=$3 pid xpid
  program=$(runnable "$1" "$2")
  rm -rf "$dir/session"
  "$session_sh" start "$dir/session" --audio --x
  xpid=$(awk '$1 == "Xvfb" { print $2 }' "$dir/session/pids")
  first_run "$dir/session" "$program"
  if [ "$round" = 1 ]; then
    local kept
    kept=$(cd "$dir" && find session/home/.config app -type f \( -path '*/.config/*' -o -name '*.ini' \) \
      ! -path '*/pulse/*' 2>/dev/null | tr '\n' ' ' || true)
    echo "$name keeps after its first run: ${kept:-nothing}" >&2
  fi
  "$session_sh" exec "$dir/session" -- "$program" </dev/null >"$dir/log" 2>&1 &
  pid=$!
  echo "$pid" >"$dir/pid"
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "idle.sh: $name ended early:" >&2; cat "$dir/log" >&2; return 1; }
  local c0 v0 n0 x0 t0 c1 v1 n1 x1 t1 rss pss
  c0=$(cpu_ns "$pid"); read -r v0 n0 < <(switches "$pid"); x0=$(cpu_ns "$xpid"); t0=$(date +%s%N)
  sleep "$seconds"
  c1=$(cpu_ns "$pid"); read -r v1 n1 < <(switches "$pid"); x1=$(cpu_ns "$xpid"); t1=$(date +%s%N)
  read -r rss pss < <(memory_kib "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -f "$dir/pid"
  "$session_sh" stop "$dir/session"
  awk -v n="$name" -v c=$((c1 - c0)) -v v=$((v1 - v0)) -v i=$((n1 - n0)) -v x=$((x1 - x0)) \
    -v t=$((t1 - t0)) -v r="$rss" -v p="$pss" 'BEGIN {
      printf "%s %.3f %.2f %.2f %.1f %.1f %.3f\n", n, 100 * c / t, v * 1e9 / t, i * 1e9 / t,
        r / 1024, p / 1024, 100 * x / t }' >"$dir/result.$round"
}

# start_once NAME PROGRAM: one start-up time in ms, appended to NAME/starts.
start_once() {
  local name=$1 program dir="$work/start" out pid
  program=$(runnable "$1" "$2")
  out=$("$session_sh" exec "$dir/session" -- python3 "$dockwait" 10 "$program") ||
    { echo "idle.sh: $name docked no icon" >&2; return 1; }
  head -n1 <<<"$out" >>"$work/$name/starts"
  pid=$(tail -n1 <<<"$out")
  kill "$pid"
  # The next run must not find this one's icon, nor a running instance.
  while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  sleep 0.5
}

# median: the median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
echo "Measuring ${seconds} s idle, after ${settle} s settling, $rounds rounds, in private Xvfb sessions..." >&2
for ((round = 1; round <= rounds; round++)); do
  for ((i = 0; i < ${#programs[@]}; i += 2)); do
    mkdir -p "$work/${programs[i]}"
    measure "${programs[i]}" "${programs[i + 1]}" "$round" &
    pids+=($!)
  done
  status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  pids=()
  [ $status = 0 ] || exit 1
done

echo "Start-up to a docked tray icon, median of $starts runs, the programs taking turns..." >&2
mkdir -p "$work/start"
"$session_sh" start "$work/start/session" --audio --x
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  # Not counted: it leaves the configuration in this session's home.
  start_once "${programs[i]}" "${programs[i + 1]}"
  rm -f "$work/${programs[i]}/starts"
done
for ((run = 0; run < starts; run++)); do
  for ((i = 0; i < ${#programs[@]}; i += 2)); do
    start_once "${programs[i]}" "${programs[i + 1]}"
  done
done
"$session_sh" stop "$work/start/session"
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# Medians of the rounds, column by column.
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  name=${programs[i]}
  line=$name
  for col in 2 3 4 5 6 7; do
    line+=" $(cat "$work/$name"/result.* | awk -v c=$col '{ print $c }' | median)"
  done
  echo "$line $(median <"$work/$name/starts" | awk '{ printf "%.0f", $1 }')" >"$work/$name/result"
done

echo "| program | CPU % of core | vol. ctx sw/s | invol. ctx sw/s | RSS MiB | PSS MiB | X server CPU % | start-up ms |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  read -r n c v iv r p x s <"$work/${programs[i]}/result"
  echo "| $n | $c | $v | $iv | $r | $p | $x | $s |"
done
echo
echo "Every round (RSS MiB):"
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  echo "  ${programs[i]}: $(cat "$work/${programs[i]}"/result.* | awk '{ printf "%s ", $5 }')"
done
echo "Every start-up (ms):"
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  echo "  ${programs[i]}: $(tr '\n' ' ' <"$work/${programs[i]}/starts")"
done
read -r _ cm _ _ rm _ _ sm <"$work/murel/result"
read -r _ cb _ _ rb _ _ _ <"$work/baseline/result"
awk -v cm="$cm" -v cb="$cb" -v rm="$rm" -v rb="$rb" 'BEGIN {
  if (cb > 0) printf "\nmurel / baseline CPU: %.3f\n", cm / cb
  printf "murel / baseline RSS: %.2f\n", rm / rb }'
for peer in pnmixer volumeicon; do
  [ -f "$work/$peer/result" ] || continue
  read -r _ _ _ _ rp _ _ sp <"$work/$peer/result"
  awk -v p="$peer" -v rm="$rm" -v rp="$rp" -v sm="$sm" -v sp="$sp" \
    'BEGIN { printf "murel / %s: RSS %.2f, start-up %.2f\n", p, rm / rp, sm / sp }'
done
