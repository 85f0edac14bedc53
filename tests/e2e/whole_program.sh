#!/usr/bin/env bash
# A day with the program as a person uses it, in a real X server under a window manager, driven
# by xdotool, the clock fixed at 1 April 2000 14:35 (and running on), French regional settings:
# the purge at start, typing into the notes and an hour field, turning the page with a click on
# the curled corner, going to a date through the perpetual calendar, closing through the window
# manager, the About window at exit with its box ticked and "Cliquez ici", then the files.
# Screens are checked by the colours of named regions, not by exact pixels.
#   bash whole_program.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=whole_program
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: whole_program.sh <program> <repo-root>}"
START_DIR="$WORK/start"
CONFIG_DIR="$WORK/config"
mkdir -p "$START_DIR" "$CONFIG_DIR"

# Day files around the purge window (DestroyDelay 30, today 1 April 2000).
printf 'trente et un jours\r\n' >"$START_DIR/010300N.tav"   # 31 days back: purged
printf '\r\n%.0s' $(seq 17) >"$START_DIR/010300T.tav"
printf 'trente jours\r\n' >"$START_DIR/020300N.tav"         # 30 days back: kept
printf 'plus tard\r\n' >"$START_DIR/050400N.tav"            # later: kept

e2e_ensure_wm
e2e_start "$START_DIR" "$CONFIG_DIR" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
MAIN="$(e2e_find_window 'Tavel 99')" || fail "the main window did not appear"
wait_for_window_ready "$MAIN"

# The pad fills the client area below the menu bar.
read -r WIDTH HEIGHT < <(xdotool getwindowgeometry --shell "$MAIN" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
[ "$WIDTH" -eq 387 ] || fail "client area is $WIDTH wide, not 387"
MENU=$((HEIGHT - 278))
[ "$MENU" -gt 0 ] || fail "no room for the menu bar above the pad (height $HEIGHT)"
pad() { xdotool mousemove --window "$MAIN" "$1" $(($2 + MENU)); }

# Purge at start.
[ ! -e "$START_DIR/010300N.tav" ] && [ ! -e "$START_DIR/010300T.tav" ] || fail "31-day-old notes not purged"
[ -e "$START_DIR/020300N.tav" ] || fail "30-day-old notes purged"
[ -e "$START_DIR/050400N.tav" ] || fail "notes of a later day purged"

# Colours of named regions: the share (percent) of red pixels in a rectangle of the pad.
red_share() { # x y w h → percent
  local shot="$WORK/shot.png"
  import -window "$MAIN" "$shot" 2>/dev/null || fail "no screenshot"
  convert "$shot" -crop "$3x$4+$1+$(($2 + MENU))" +repage \
    -fx '(r>0.6 && g<0.45 && b<0.45) ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}
date_box_red() { [ "$(red_share 107 22 56 52)" -ge 40 ]; }
hour_marked() { [ "$(red_share 216 118 32 11)" -ge 3 ] && [ "$(red_share 216 104 32 11)" -eq 0 ]; }
e2e_poll 10 date_box_red
RED="$(red_share 107 22 56 52)"
[ "$RED" -ge 40 ] || fail "the date box is not red ($RED% red)"
# Hour rows are 14 px apart, the first (07:00) from y 19; 14:00 is the eighth.
e2e_poll 10 hour_marked
MARKED="$(red_share 216 118 32 11)"
OTHER="$(red_share 216 104 32 11)"
[ "$MARKED" -ge 3 ] && [ "$OTHER" -eq 0 ] || fail "current hour row not marked (14:00 $MARKED%, 13:00 $OTHER%)"

# Type into the notes and into the 14:00 field.
NOTE="Reunion a 10h"
HOUR_TEXT="Dentiste"
pad 90 170; xdotool click 1
xdotool type --delay 30 "$NOTE"
pad 300 126; xdotool click 1
xdotool type --delay 30 "$HOUR_TEXT"

# Turn the page with the lower right curl: today's files are written, 2 April shows. The
# pointer's last move before the release picks the corner.
pad 366 259; xdotool click 1
e2e_settle "$MAIN"
grep -q "$NOTE" "$START_DIR/010400N.tav" 2>/dev/null || fail "the page turn did not save the notes"
[ "$(sed -n 8p "$START_DIR/010400T.tav" | tr -d '\r')" = "$HOUR_TEXT" ] || fail "the 14:00 field was not saved on line 8"
[ "$(wc -l <"$START_DIR/010400T.tav")" -eq 17 ] || fail "the hour file does not hold 17 lines"

# Double-click the date box, move the grid two days on and accept: 4 April 2000.
pad 135 47; xdotool click --repeat 2 --delay 80 1
DIALOG="$(e2e_find_window 'Calendar')" || fail "the perpetual calendar did not open"
wait_for_window_ready "$DIALOG"
xdotool key Right Right Return
e2e_poll 10 e2e_no_window 'Calendar'
xdotool search --onlyvisible --name '^Calendar$' >/dev/null 2>&1 && fail "the dialog stayed open"
[ -e "$START_DIR/020400T.tav" ] || fail "going to a date did not save 2 April first"
e2e_poll 10 date_box_red
RED="$(red_share 107 22 56 52)"
[ "$RED" -ge 40 ] || fail "the date box is not red after the dialog ($RED% red)"

# Close through the window manager: the About window comes, its box is ticked, "Cliquez ici".
wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "wmctrl could not ask the window to close"
ABOUT="$(e2e_find_window 'A propos')" || fail "the About window was not shown at exit"
wait_for_window_ready "$ABOUT"
xdotool mousemove --window "$ABOUT" 14 368 click 1
xdotool mousemove --window "$ABOUT" 157 326 click 1
e2e_wait_exit "the program did not end after 'Cliquez ici'"

[ -e "$START_DIR/040400N.tav" ] && [ -e "$START_DIR/040400T.tav" ] || fail "the day shown at exit (4 April) was not saved"
EXPECTED="$(printf '[Propri\xe9t\xe9s]\r\napropos=1\r\n' | od -An -tx1)"
[ "$(od -An -tx1 <"$CONFIG_DIR/Tavel.ini" 2>/dev/null)" = "$EXPECTED" ] || fail "Tavel.ini is not the ticked setting: $(od -c "$CONFIG_DIR/Tavel.ini" 2>&1 | head -3)"
echo "PASS whole_program"
