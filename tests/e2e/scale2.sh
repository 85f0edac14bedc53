#!/usr/bin/env bash
# On a 2x screen (QT_SCALE_FACTOR=2) the page is drawn from the picture made for 2x, not from the
# 1x one scaled up: a text-free piece of the window (a ring and the wood around it) matches the
# 2x picture closely and the scaled 1x picture clearly less.
#   bash scale2.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=scale2
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: scale2.sh <program> <repo-root>}"
SRC="${2:?usage: scale2.sh <program> <repo-root>}"

mkdir -p "$WORK/start"
e2e_settings "$WORK/config" 1
e2e_start "$WORK/start" "$WORK/config" QT_SCALE_FACTOR=2
WINDOW="$(e2e_find_window 'Tavel 99')" || fail "the window did not appear"
wait_for_window_ready "$WINDOW"

read -r WIDTH HEIGHT < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
[ "$WIDTH" -eq 774 ] || fail "client area is $WIDTH device pixels wide, not 774"
MENU=$((HEIGHT - 556))
[ "$MENU" -gt 0 ] || fail "no menu bar above the 2x pad (height $HEIGHT)"

import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || fail "no screenshot"
# Pad rectangle 176,20 36x40 (between the pages: a ring, the hinge, the wood), in device pixels.
convert "$WORK/shot.png" -crop "72x80+352+$((40 + MENU))" +repage "$WORK/got.png"
convert "$SRC/resources/art/CalendarPad_@2x.png" -crop 72x80+352+40 +repage "$WORK/crisp.png"
convert "$SRC/resources/art/CalendarPad_.png" -crop 36x40+176+20 +repage -filter point -resize 200% "$WORK/scaled.png"
diff_to() { compare -metric RMSE "$WORK/got.png" "$1" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/'; }
CRISP="$(diff_to "$WORK/crisp.png")"
SCALED="$(diff_to "$WORK/scaled.png")"
awk -v c="$CRISP" -v s="$SCALED" 'BEGIN { exit !(c < 0.02 && c * 2 < s) }' \
  || fail "the page is not drawn from the 2x picture (difference to it $CRISP, to the scaled 1x one $SCALED)"
echo "PASS scale2 (difference to the 2x picture $CRISP, to the scaled 1x picture $SCALED)"
