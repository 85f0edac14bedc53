#!/usr/bin/env bash
# Set up, build and run every test: logic and widget suites offscreen, then the real-window
# suites on a virtual X server that this script starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${TAVEL_BUILD_DIR:-build}"

XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 90 120); do
  [ -e "/tmp/.X${n}-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
  if kill -0 "$XVFB_PID" 2>/dev/null; then export DISPLAY=":$n"; break; fi
  XVFB_PID=""
done
[ -n "${DISPLAY:-}" ] || { echo "could not start Xvfb" >&2; exit 1; }

ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"
