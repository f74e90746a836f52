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
# and then the same program on Debian 13, in a root of its own kept outside
# the clone (scripts/debian-root.sh: made on the first run, its packages
# brought up to install-deps.sh's lists whenever they change):
#
#   root13  scripts/debian-root.sh ensure
#   build13 the build there (build-13/), warnings as errors too
#   unit13  ctest -L unit there
#   alsa13  ctest -L alsa there: PipeWire 1.4, PulseAudio 17
#   e2e13   the desktops that differ there: GNOME Shell 48, KWin and
#           Plasma 6 on X11 and Wayland, sway 1.10 and its bars, labwc,
#           Weston, Qt 6.8 on X11, and the packages
#
#   scripts/test.sh [--quick] [--release 12|13]
#
# --quick stops after e2e on each release. --release runs one release alone
# (12: this machine's own; 13: the root). Each stage prints a banner and its
# duration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

quick=false
releases="12 13"
usage() { echo "usage: scripts/test.sh [--quick] [--release 12|13]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=true ;;
    --release)
      [ $# -gt 1 ] || usage
      case $2 in 12 | 13) releases=$2 ;; *) usage ;; esac
      shift
      ;;
    *) usage ;;
  esac
  shift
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
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=ON -DMUREL_LLD=ON -DMUREL_WERROR=ON \
    "${launcher[@]}" >/dev/null &&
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

# Debian 13: the root's own build of this clone, and the tests of what
# differs there. The root sees the clone at the same path.
build13=$root/build-13
in13() { "$root/scripts/debian-root.sh" run "$@"; }
build_13() {
  in13 env CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true \
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale \
    bash -c 'cmake -S "$1" -B "$2" -G Ninja -DBUILD_TESTING=ON -DMUREL_LLD=ON -DMUREL_WERROR=ON \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null &&
      cmake --build "$2"' build_13 "$root" "$build13"
}
tests13() {
  in13 bash -c 'cd "$1" && shift && ctest --output-on-failure --no-tests=error "$@" </dev/null' \
    tests13 "$build13" "$@"
}
# What runs on Debian 13 beyond unit and alsa: the desktops whose versions
# differ from Debian 12's, and one X11 desktop for Qt 6.8 there.
E2E13='^(e2e_gnome|e2e_gnome_extension|e2e_kwin|e2e_kwin_pipewire|e2e_plasma|wayland_.*|e2e_panel_volume_pipewire|e2e_sound_pipewire|package.*)$'

release_12() {
  stage build build_all
  $quick || start_sanitizer_build
  stage format "$root/scripts/format.sh" --check
  stage unit tests -j "$(nproc)" -L '^unit$'
  stage alsa tests -j "$(nproc)" -L '^alsa$'
  # The private desktops mostly wait for each other's windows and sound
  # servers: twice as many as cores keeps both busy. Timing-sensitive modules
  # run alone (RUN_SERIAL in tests/e2e/CMakeLists.txt).
  stage e2e tests -j $((2 * $(nproc))) -L '^e2e$'
  $quick && return
  stage soak tests -j "$(nproc)" -L '^soak$' -LE '^unit$'
  stage asan sanitizer_tests
  stage fuzz "$root/scripts/fuzz.sh" "${MUREL_FUZZ_SECONDS:-30}"
}

release_13() {
  stage root13 "$root/scripts/debian-root.sh" ensure
  stage build13 build_13
  stage unit13 tests13 -j "$(nproc)" -L '^unit$'
  stage alsa13 tests13 -j "$(nproc)" -L '^alsa$'
  stage e2e13 tests13 -j $((2 * $(nproc))) -R "$E2E13"
}

stage deps "$root/scripts/install-deps.sh" test
for release in $releases; do
  "release_$release"
done
summary
! $quick || echo "--quick: soak, sanitizers and fuzzing left out"
