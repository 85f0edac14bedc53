#!/usr/bin/env bash
# The real program under a window manager, started under locales outside the five languages
# (year first, month first, 12-hour clocks, the bare C locale): no error box comes, the page is
# today's, with the current hour marked, and the close saves today's files under their usual
# name. Then the windows as the window manager shows them: exact titles, frames centred on the
# screen, and only the title-bar buttons each window is meant to have.
#   bash locales_and_windows.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=locales_and_windows
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: locales_and_windows.sh <program> <repo-root>}"
e2e_ensure_wm

# Windows of this run of the program only: a copy left by another test may share a title.
app_windows() { # title → ids of the program's visible windows with this title
  local pid
  pid="$(pgrep -P "$APP_PID" -x tavel99)" || return 0
  xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null
}

app_window() { # title → id of the program's visible window with this title, waiting up to 30 s
  local id
  for _ in $(seq 60); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for '$1'"
    id="$(app_windows "$1" | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

# The share (percent) of red pixels in a rectangle of the pad (below the menu bar).
red_share() { # window menu-height x y w h → percent
  local shot="$WORK/shot.png"
  import -window "$1" "$shot" 2>/dev/null || fail "no screenshot"
  convert "$shot" -crop "$5x$6+$3+$(($4 + $2))" +repage \
    -fx '(r>0.6 && g<0.45 && b<0.45) ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}

hour_marked() { # window menu-height
  [ "$(red_share "$1" "$2" 216 118 32 11)" -ge 3 ] && [ "$(red_share "$1" "$2" 216 104 32 11)" -eq 0 ]
}

no_app_window() { [ -z "$(app_windows "$1")" ]; } # title

for LOCALE in C hu_HU.UTF-8 zh_CN.UTF-8 ko_KR.UTF-8 en_US.UTF-8; do
  START_DIR="$WORK/start-$LOCALE"
  mkdir -p "$START_DIR"
  e2e_settings "$WORK/config" 1
  e2e_start "$START_DIR" "$WORK/config" LANGUAGE= LC_ALL= LANG="$LOCALE"
  MAIN="$(app_window 'Tavel 99')" || fail "$LOCALE: the main window did not appear"
  wait_for_window_ready "$MAIN"
  [ "$(app_windows 'Tavel 99' | wc -l)" -eq 1 ] || fail "$LOCALE: an error box came at start"
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  [ "$WIDTH" -eq 387 ] || fail "$LOCALE: the window named 'Tavel 99' is $WIDTH wide, not the main window"
  MENU=$((HEIGHT - 278))
  # 14:35, the first hour 07:00: the eighth row is the current hour, the seventh is not.
  e2e_poll 10 hour_marked "$MAIN" "$MENU"
  MARKED="$(red_share "$MAIN" "$MENU" 216 118 32 11)"
  OTHER="$(red_share "$MAIN" "$MENU" 216 104 32 11)"
  [ "$MARKED" -ge 3 ] && [ "$OTHER" -eq 0 ] || fail "$LOCALE: 14:00 not marked ($MARKED%, 13:00 $OTHER%)"
  wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "$LOCALE: wmctrl could not ask the window to close"
  e2e_wait_exit "$LOCALE: the program did not end after the close request"
  [ -e "$START_DIR/010400N.tav" ] && [ -e "$START_DIR/010400T.tav" ] ||
    fail "$LOCALE: today's files were not saved: $(ls -A "$START_DIR")"
done

# The windows, in French.
START_DIR="$WORK/start"
mkdir -p "$START_DIR"
e2e_settings "$WORK/config" 1
e2e_start "$START_DIR" "$WORK/config" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
MAIN="$(app_window 'Tavel 99')" || fail "the main window did not appear"
wait_for_window_ready "$MAIN"

# A window: its exact title, its frame centred (or not checked), its title-bar buttons: no
# maximise button for these fixed windows, a minimise button only where one is meant. The dialogs
# declare no button at all in their Motif hints (functions: move and resize only); openbox keeps
# its own minimise and close on every dialog whatever the hints say, so only the hints and the
# missing maximise are checked there.
check_window() { # id title centred|placed minimise|bare
  local id="$1" title="$2" name actions offset hints
  name="$(e2e_wm_name "$id")"
  [ "$name" = "$title" ] || fail "the window manager shows '$name', not '$title'"
  if [ "$3" = centred ]; then
    offset="$(e2e_frame_offset "$id")"
    read -r dx dy <<<"$offset"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "'$title': the frame is off the centre by $offset"
  fi
  actions="$(e2e_allowed_actions "$id")"
  [[ "$actions" != *MAXIMIZE* ]] || fail "'$title' can be maximised: $actions"
  if [ "$4" = minimise ]; then
    [[ "$actions" == *MINIMIZE* ]] || fail "'$title' cannot be minimised: $actions"
    [[ "$actions" == *CLOSE* ]] || fail "'$title' has no close box: $actions"
  else
    hints="$(xprop -id "$id" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p')"
    [ "$hints" = "0x3, 0x6, 0xe, 0x0, 0x0" ] || fail "'$title' declares other buttons: _MOTIF_WM_HINTS $hints"
  fi
}

check_window "$MAIN" 'Tavel 99' centred minimise
xdotool windowactivate --sync "$MAIN" 2>/dev/null || xdotool windowfocus --sync "$MAIN"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
MENU=$((HEIGHT - 278))

# "&Aide", then "&A propos".
xdotool key --delay 200 alt+a a
ABOUT="$(app_window 'A propos')" || fail "the About window did not open from the menu"
wait_for_window_ready "$ABOUT"
check_window "$ABOUT" 'A propos' centred bare
xdotool mousemove --window "$ABOUT" 157 326 click 1
for _ in $(seq 50); do
  [ "$(app_windows 'A propos' | wc -l)" -eq 0 ] && break
  sleep 0.1
done
[ "$(app_windows 'A propos' | wc -l)" -eq 0 ] || fail "'Cliquez ici' did not close the About window"

# "&Aide", then "&Site web (téléchargement)": the confirmation box.
xdotool windowactivate --sync "$MAIN" 2>/dev/null || xdotool windowfocus --sync "$MAIN"
xdotool key --delay 200 alt+a s
BOX="$(app_window 'Confirmation')" || fail "the confirmation box did not open"
[ "$(e2e_wm_name "$BOX")" = Confirmation ] || fail "the window manager shows '$(e2e_wm_name "$BOX")', not 'Confirmation'"
xdotool key Escape
e2e_wait_until "the confirmation box closing on Escape" 10 no_app_window 'Confirmation'

# A double click on the date box: the perpetual calendar, 193 pixels wide, no buttons.
xdotool windowactivate --sync "$MAIN" 2>/dev/null || xdotool windowfocus --sync "$MAIN"
xdotool mousemove --window "$MAIN" 135 $((47 + MENU))
xdotool click --repeat 2 --delay 80 1
DIALOG="$(app_window 'Calendar')" || fail "the perpetual calendar did not open"
wait_for_window_ready "$DIALOG"
check_window "$DIALOG" 'Calendar' placed bare
xdotool key Escape
e2e_wait_until "the perpetual calendar closing on Escape" 10 no_app_window 'Calendar'

wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end after the close request"
echo "PASS locales_and_windows"
