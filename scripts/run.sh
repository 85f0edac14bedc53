#!/usr/bin/env bash
# Sets up and builds the program (the program only), then starts it in a ready start directory
# (its notes folder). Without a display it runs on a virtual X server of its own, which ends
# with it.
# TAVEL_BUILD_DIR     build directory (build), as for setup.sh and test.sh
# TAVEL_START_DIR     start directory (~/.local/share/tavel99/notes)
set -euo pipefail
cd "$(dirname "$0")/.."
TAVEL_PACKAGES=run bash scripts/setup.sh tavel99
BIN="$(realpath "${TAVEL_BUILD_DIR:-build}")/src/shell/tavel99"
START_DIR="${TAVEL_START_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tavel99/notes}"
mkdir -p "$START_DIR"
# Only when missing: a sound or help file the user put there stays.
for f in resources/sound/paper.wav resources/help/DOCFR.HLP; do
  [ -e "$START_DIR/${f##*/}" ] || [ -L "$START_DIR/${f##*/}" ] || cp "$f" "$START_DIR/"
done

source scripts/xvfb.sh
trap xvfb_stop EXIT
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  xvfb_start 87 1024x768x24
  echo "No display found: running on a virtual X server ($DISPLAY)." >&2
fi

cd "$START_DIR"
echo "Starting Tavel 99 in $START_DIR"
STATUS=0
"$BIN" || STATUS=$?
exit "$STATUS"
