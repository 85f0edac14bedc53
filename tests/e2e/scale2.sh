#!/usr/bin/env bash
# The page at the screen's density, at QT_SCALE_FACTOR 2, 1.5 and 1.25: the window grows by the
# factor, the page's words and every hour row read back by OCR (no row clipped, no text over
# another), and a click on each lower corner turns the page. At 2 the page is drawn from the
# picture made for 2x, not from the 1x one scaled up: a text-free piece of the window (a ring and
# the wood around it) matches the 2x picture closely and the scaled 1x picture clearly less.
#   bash scale2.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=scale2
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: scale2.sh <program> <repo-root>}"
SRC="${2:?usage: scale2.sh <program> <repo-root>}"
command -v tesseract >/dev/null || fail "tesseract is not installed (tesseract-ocr)"
MEASURE="$(dirname "$0")/contrast.py"

# Waits up to 20 s for OCR to read the words on the window.
read_words() { # what, word...
  local what="$1" out=""
  shift
  for _ in $(seq 12); do
    import -window "$WINDOW" "$WORK/words.png" 2>/dev/null || continue
    out="$(python3 "$MEASURE" words "$WORK/words.png" 3 "$@")" && return 0
    sleep 0.3
  done
  fail "scale $SCALE: $what: $(echo "$out" | grep 'not read' | head -n 3 | tr '\n' ' ')"
}

corner() { # x y in pad pixels → a click there, in device pixels
  xdotool mousemove --window "$WINDOW" "$(awk -v v="$1" -v s="$SCALE" 'BEGIN { printf "%d", v * s }')" \
    $(($(awk -v v="$2" -v s="$SCALE" 'BEGIN { printf "%d", v * s }') + MENU)) click 1
}

for SCALE in 2 1.5 1.25; do
  rm -rf "$WORK/start" "$WORK/config"
  mkdir -p "$WORK/start"
  e2e_settings "$WORK/config" 1
  e2e_start "$WORK/start" "$WORK/config" QT_SCALE_FACTOR="$SCALE" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
  WINDOW="$(e2e_find_window 'Tavel 99')" || fail "scale $SCALE: the window did not appear"
  wait_for_window_ready "$WINDOW"
  read -r WIDTH HEIGHT < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
  WANT="$(awk -v s="$SCALE" 'BEGIN { printf "%d", 387 * s + 0.5 }')"
  [ "$((WIDTH - WANT))" -ge -1 ] && [ "$((WIDTH - WANT))" -le 1 ] ||
    fail "scale $SCALE: client area is $WIDTH device pixels wide, not $WANT"
  MENU=$((HEIGHT - $(awk -v s="$SCALE" 'BEGIN { printf "%d", 278 * s + 0.5 }')))
  [ "$MENU" -gt 0 ] || fail "scale $SCALE: no menu bar above the pad (height $HEIGHT)"

  # Saturday 1 April 2000; the hour column from 07:00 to 23:00.
  read_words "the page" 2000 Avril Samedi Jour 92 Semaine 13 07:00 12:00 14:00 18:00 23:00
  corner 17 257
  read_words "the prior corner" Mars Vendredi 91
  corner 366 257
  read_words "the next corner" Avril Samedi 92

  if [ "$SCALE" = 2 ]; then
    import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || fail "no screenshot"
    # Pad rectangle 176,20 36x40 (between the pages: a ring, the hinge, the wood), in device pixels.
    convert "$WORK/shot.png" -crop "72x80+352+$((40 + MENU))" +repage "$WORK/got.png"
    convert "$SRC/resources/art/CalendarPad_@2x.png" -crop 72x80+352+40 +repage "$WORK/crisp.png"
    convert "$SRC/resources/art/CalendarPad_.png" -crop 36x40+176+20 +repage -filter point -resize 200% "$WORK/scaled.png"
    diff_to() { compare -metric RMSE "$WORK/got.png" "$1" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/'; }
    CRISP="$(diff_to "$WORK/crisp.png")"
    SCALED="$(diff_to "$WORK/scaled.png")"
    awk -v c="$CRISP" -v s="$SCALED" 'BEGIN { exit !(c < 0.02 && c * 2 < s) }' ||
      fail "the page is not drawn from the 2x picture (difference to it $CRISP, to the scaled 1x one $SCALED)"
    echo "scale 2: difference to the 2x picture $CRISP, to the scaled 1x picture $SCALED"
  fi
  echo "scale $SCALE: the page reads back and both corners turn it"
  kill -- "-$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
done
echo "PASS $NAME"
