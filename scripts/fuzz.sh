#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-asan, beside the sanitizer tests whose libraries they
# share (scripts/sanitizer-build.sh), and runs each for SECONDS (default 60)
# on a copy of its seed corpus, so the repository stays as it is. Fails when
# any target finds a crash, a leak, a sanitizer report, a failed check or an
# allocation above 512 MB; the input that did it is kept in
# build-asan/artifacts/<target>/.
# All targets run at once (MUREL_FUZZ_JOBS at most); each is one process,
# and where there are more than cores they share them for longer, so each
# still gets its SECONDS of a core (its CPU time is printed), and five
# targets on two cores take two and a half rounds instead of three (six
# take three).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_ini fuzz_settings_panel fuzz_skin_description fuzz_skin_bitmap fuzz_digit_strip
  fuzz_recording)

"$root/scripts/sanitizer-build.sh" "${targets[@]}"

# The targets write a file or more per input: memory-backed when possible.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
scratch=$(mktemp -d "$base/murel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

fuzz() {
  local target=$1
  local corpus="$scratch/corpus/$target" artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts" "$scratch/tmp/$target"
  cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
  local status=0
  TMPDIR="$scratch/tmp/$target" "$build/tests/fuzz/$target" "$corpus" \
    -max_total_time="$wall" -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$scratch/$target.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$target.status"
  # This subshell's children: the target alone.
  times >"$scratch/$target.cpu"
}

cores=$(nproc)
jobs=${MUREL_FUZZ_JOBS:-${#targets[@]}}
[ "$jobs" -le "${#targets[@]}" ] || jobs=${#targets[@]}
wall=$seconds
[ "$jobs" -le "$cores" ] || wall=$(((seconds * jobs + cores - 1) / cores))
echo "== ${#targets[@]} targets, ${seconds} s of a core each: $jobs at a time for ${wall} s"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "$scratch/$target.status" 2>/dev/null)" = 0 ]; then
    echo "== $target: ${wall} s, CPU (user, system) $(tail -n 1 "$scratch/$target.cpu")"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$scratch/$target.log" || true
    echo "   corpus: $(ls "$scratch/corpus/$target" | wc -l) inputs"
  else
    tail -n 60 "$scratch/$target.log"
    echo "== $target FAILED; input kept in $build/artifacts/$target/"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
