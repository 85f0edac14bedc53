#!/usr/bin/env bash
# Set up, build and run every test: logic and widget suites offscreen, the real-window suites on
# a virtual X server that this script starts and stops, then the logic and widget suites again in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, and every reader of outside bytes
# against libFuzzer for a short fixed number of runs (tests/fuzz).
# TAVEL_SKIP_SANITIZE=1 skips the sanitizer pass, TAVEL_SKIP_FUZZ=1 the fuzzing (quicker local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${TAVEL_BUILD_DIR:-build}"

# Without dpkg nothing was installed: name what is missing rather than fail on the first one.
MISSING=()
need() { command -v "$1" >/dev/null || MISSING+=("$1 (Debian package $2)"); }
need clang-format clang-format
need ctest cmake
need Xvfb xvfb
need xdpyinfo x11-utils
need xprop x11-utils
need openbox openbox
if ((${#MISSING[@]})); then
  printf 'test: missing %s\n' "${MISSING[@]}" >&2
  echo "test: install them (on Debian 12: bash scripts/setup.sh does), then run again." >&2
  exit 1
fi

# The tree keeps its own format, and its layers' order.
find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror
bash scripts/check-layers.sh

source scripts/xvfb.sh
# A window manager that already ended must not turn a passed run into a failed one.
cleanup() {
  if [ -n "${WM_PID:-}" ]; then kill "$WM_PID" 2>/dev/null || true; fi
  xvfb_stop
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
xvfb_start 90 1280x1024x24
# One window manager for every real-window test: closing through it is what they check.
WM_PID=""
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  sleep 0.5
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"

if [ "${TAVEL_SKIP_SANITIZE:-0}" != 1 ]; then
  SAN_DIR="${BUILD_DIR}-sanitize"
  TAVEL_BUILD_DIR="$SAN_DIR" TAVEL_BUILD_TYPE=Debug TAVEL_CMAKE_ARGS="-DTAVEL_SANITIZE=ON -DTAVEL_BUILD_BENCH=OFF" \
    bash scripts/setup.sh
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir "$SAN_DIR" --output-on-failure -j2 -L 'core|gui' "$@"
fi

if [ "${TAVEL_SKIP_FUZZ:-0}" != 1 ]; then
  FUZZ_DIR="${BUILD_DIR}-fuzz"
  TAVEL_BUILD_DIR="$FUZZ_DIR" TAVEL_BUILD_TYPE=RelWithDebInfo \
    TAVEL_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DTAVEL_FUZZ=ON -DTAVEL_BUILD_TESTS=OFF -DTAVEL_BUILD_BENCH=OFF" \
    bash scripts/setup.sh fuzz_targets
  bash tests/fuzz/run-fuzz.sh "$FUZZ_DIR" 2000
fi
