#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test, the
# quick stages first, stopping at the first that fails:
#
#   build   the program, its tests and benchmarks (build/)
#   format  scripts/format.sh --check: the sources as .clang-format has them
#   unit    ctest -L unit: the tests without a desktop or a sound server
#   alsa    ctest -L alsa: the mixer on private PulseAudio and PipeWire
#           servers, and on a coarse test control device
#   e2e     ctest -L e2e: the real build/murel on a private X desktop
#   soak    ctest -L soak: what the unit stage ran only in part
#   asan    scripts/asan.sh: unit and alsa again under AddressSanitizer and
#           UndefinedBehaviorSanitizer (build-asan/). The tree is compiled
#           in the background from the end of the build stage, at the lowest
#           priority, on the cores the desktops of the e2e stage leave idle;
#           this stage waits for it and shows its output
#   fuzz    scripts/fuzz.sh: each libFuzzer target for MUREL_FUZZ_SECONDS
#           (default 30), built in build-asan/ on the libraries asan built
#
#   scripts/test.sh [--quick]
#
# --quick stops after e2e. Each stage prints a banner and its duration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

quick=false
for arg in "$@"; do
  case $arg in
    --quick) quick=true ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
  esac
done

run_start=$SECONDS
timings=()

# stage NAME COMMAND...: runs COMMAND under a banner; on failure says which
# stage failed and ends the run with its status.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  printf '\n==== %s: %s\n' "$name" "$*"
  "$@" || status=$?
  local took=$((SECONDS - start))
  timings+=("$(printf '%-7s %4d s' "$name" "$took")")
  if [ "$status" -ne 0 ]; then
    printf '==== %s FAILED (status %d) after %d s\n' "$name" "$status" "$took"
    summary
    exit "$status"
  fi
  printf '==== %s passed in %d s\n' "$name" "$took"
}

summary() {
  printf '\n==== stages\n'
  printf '  %s\n' "${timings[@]}"
  printf '  %-7s %4d s\n' total $((SECONDS - run_start))
}

tests() {
  (cd "$build" && ctest --output-on-failure --no-tests=error "$@" </dev/null)
}

# The build goes through ccache where it is installed, so that the
# packagers' builds of the e2e stage (tests/package) find its objects
# rather than compile the program again. The key holds paths relative to
# the source root and not the build folder, as tests/package/test_builds.py
# has it too; the precompiled headers need the sloppiness, and the RPM
# build's LANG=C the locale left out.
# (set -e does not reach into a stage's commands: chain them with &&.)
build_all() {
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=ON -DMUREL_LLD=ON "${launcher[@]}" >/dev/null &&
    env CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true \
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale \
      cmake --build "$build"
}

sanitizer_pid=
sanitizer_log="$root/build-asan/background-build.log"

# The sanitizer tests' and the fuzz targets' build, started now, waited for
# by the asan stage. Its own process group (set -m), so that a run that
# ends early ends the compilers too, but not its own session: with the
# kernel's autogroups a session is scheduled as a whole, and nice would no
# longer rank it below the tests.
start_sanitizer_build() {
  mkdir -p "$(dirname "$sanitizer_log")"
  set -m
  nice -n 19 "$root/scripts/sanitizer-build.sh" murel_tests murel_fuzz >"$sanitizer_log" 2>&1 &
  sanitizer_pid=$!
  set +m
}

stop_sanitizer_build() {
  [ -z "$sanitizer_pid" ] || kill -- "-$sanitizer_pid" 2>/dev/null || true
}
trap stop_sanitizer_build EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

sanitizer_tests() {
  local status=0
  if [ -n "$sanitizer_pid" ]; then
    wait "$sanitizer_pid" || status=$?
    sanitizer_pid=
    cat "$sanitizer_log"
    [ "$status" -eq 0 ] || return "$status"
  fi
  "$root/scripts/asan.sh"
}

stage deps "$root/scripts/install-deps.sh" test
stage build build_all
$quick || start_sanitizer_build
stage format "$root/scripts/format.sh" --check
stage unit tests -j "$(nproc)" -L '^unit$'
stage alsa tests -j "$(nproc)" -L '^alsa$'
# The private desktops mostly wait for each other's windows and sound
# servers: twice as many as cores keeps both busy. Timing-sensitive modules
# run alone (RUN_SERIAL in tests/e2e/CMakeLists.txt).
stage e2e tests -j $((2 * $(nproc))) -L '^e2e$'
if $quick; then
  summary
  echo "--quick: soak, sanitizers and fuzzing left out"
  exit 0
fi
stage soak tests -j "$(nproc)" -L '^soak$' -LE '^unit$'
stage asan sanitizer_tests
stage fuzz "$root/scripts/fuzz.sh" "${MUREL_FUZZ_SECONDS:-30}"
summary
