#!/usr/bin/env bash
# The page as a screen reader finds it, on a real accessibility bus of its own: the date read in
# the page's language, the zones as buttons, the memo and the hour fields by name; the next
# corner's action turns the page, and the day left behind is saved.
#   bash screen_reader.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=screen_reader
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: screen_reader.sh <program> <repo-root>}"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "the accessibility bus is not installed (at-spi2-core)"
# The system's own Python, which has the AT-SPI bindings (python3-pyatspi).
PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

START_DIR="$WORK/start"
mkdir -p "$START_DIR"
e2e_settings "$WORK/config" 1
e2e_ensure_wm

# Everything inside one session bus, which starts the accessibility bus when the program asks.
e2e_session_script "$START_DIR"
cat >>"$WORK/session.sh" <<INNER
"$PYTHON" "$(dirname "$0")/read_page.py" tavel99 \
  "Samedi 1 Avril 2000, Jour 92 - Semaine 13" "Dimanche 2 Avril 2000, Jour 93 - Semaine 13" || exit 1
wmctrl -i -c "\$(printf '0x%08x' "\$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"
INNER
NAME="$NAME" dbus-run-session -- bash "$WORK/session.sh" || exit 1

[ -f "$START_DIR/010400N.tav" ] || fail "the day left by the action was not saved: $(ls -A "$START_DIR")"
[ -f "$START_DIR/020400N.tav" ] || fail "the day shown at the end was not saved: $(ls -A "$START_DIR")"
echo "PASS screen_reader"
