#!/usr/bin/env bash
# Set up, build and start Tavel 99 in a ready start directory (its notes folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
START_DIR="${TAVEL_START_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tavel99/notes}"
mkdir -p "$START_DIR"
cp -f resources/sound/paper.wav resources/help/DOCFR.HLP "$START_DIR/"
BIN="$PWD/build/src/shell/tavel99"
cd "$START_DIR"
echo "Starting Tavel 99 in $START_DIR"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting on a virtual X server (:87)." >&2
  Xvfb :87 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  export DISPLAY=:87
  sleep 1
fi
exec "$BIN"
