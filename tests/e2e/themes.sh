#!/usr/bin/env bash
# Every text reads in every desktop theme: light and dark Adwaita and the two high-contrast themes
# through the GTK platform theme, and a dark Fusion palette as a KDE-like desktop sets it (through
# qt6ct's colour scheme). The page stays paper: what is typed into the notes and the hour fields
# reads at 4.5:1 or better (the current hour's specified red at 4:1), and so do the perpetual
# calendar, the find window, the About window and the page bar. Measured on screenshots by
# contrast.py; the program runs as nobody.
#   bash themes.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=themes
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: themes.sh <program> <repo-root>}"
command -v tesseract >/dev/null || fail "tesseract is not installed (tesseract-ocr)"
for plugin in libqgtk3.so libqt6ct.so; do
  ls /usr/lib/*/qt6/plugins/platformthemes/"$plugin" >/dev/null 2>&1 ||
    fail "the platform theme $plugin is not installed (qt6-gtk-platformtheme, qt6ct)"
done
[ -d /usr/share/themes/HighContrast ] || fail "the high-contrast themes are not installed (gnome-themes-extra)"
MEASURE="$(dirname "$0")/contrast.py"
e2e_ensure_wm

# A box's ratio on a fresh screenshot, waiting up to 10 s for text to appear in it at all.
box_ratio() { # x y width height (in window pixels) → ratio
  local r=1
  for _ in $(seq 40); do
    import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || continue
    r="$(python3 "$MEASURE" box "$WORK/shot.png" "$1" "$2" "$3" "$4")"
    awk -v r="$r" 'BEGIN { exit !(r > 1.5) }' && break
    sleep 0.25
  done
  echo "$r"
}

# The words as OCR reads them on a window, waiting up to 20 s for them to show.
words_read() { # window, minimum ratio, word...
  local window="$1" out
  shift
  for _ in $(seq 15); do
    import -window "$window" "$WORK/words.png" 2>/dev/null || continue
    out="$(python3 "$MEASURE" words "$WORK/words.png" "$@")" && { echo "$out" | tr '\n' ' '; return 0; }
    sleep 0.3
  done
  echo "$out" | tr '\n' ' '
  return 1
}

new_window() { # title → id of the program's visible window of that title, waiting up to 20 s
  local id
  for _ in $(seq 80); do
    id="$(xdotool search --all --onlyvisible --pid "$PID" --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

gone() { # title → whether the program's window of that title goes within 10 s
  for _ in $(seq 40); do
    xdotool search --all --onlyvisible --pid "$PID" --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}

click_page() { # x y on the pad
  xdotool mousemove --window "$WINDOW" "$1" $(($2 + MENU)) click 1
}

theme_run() { # name, VAR=value...
  local theme="$1"
  shift
  rm -rf "$WORK/start" "$WORK/config"
  mkdir -p "$WORK/start"
  printf 'Plage du matin\r\n' >"$WORK/start/150300N.tav"
  chmod 777 "$WORK/start"
  e2e_settings "$WORK/config" 1
  mkdir -p "$WORK/config/qt6ct"
  cat >"$WORK/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
  chmod -R a+rwX "$WORK/config"
  e2e_start_unprivileged "$WORK/start" "$WORK/config" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8 "$@"
  e2e_find_program_window "$theme"
  local height
  height="$(xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^HEIGHT=//p')"
  MENU=$((height - 278))

  # The page: the notes, an hour field and the current hour's field (14:00, the eighth from 07:00).
  # The notes last: the hour fields are measured without their caret.
  click_page 300 27 && xdotool type --delay 20 "Mardi soir"
  click_page 300 125 && xdotool type --delay 20 "Mardi midi"
  click_page 60 120 && xdotool type --delay 20 "Mardi plage"
  local memo field field7
  memo="$(box_ratio 18 $((85 + MENU)) 100 16)"
  field="$(box_ratio 246 $((20 + MENU)) 100 16)"
  field7="$(box_ratio 246 $((118 + MENU)) 100 16)"
  echo "$theme: notes $memo:1, hour field $field:1, current hour $field7:1"
  awk -v a="$memo" -v b="$field" -v c="$field7" 'BEGIN { exit !(a >= 4.5 && b >= 4.5 && c >= 3.9) }' ||
    fail "$theme: the page's typing reads at notes $memo:1, hour field $field:1, current hour $field7:1"

  # The perpetual calendar (a double click on the date box saves the day first).
  xdotool mousemove --window "$WINDOW" 133 $((47 + MENU)) click --repeat 2 --delay 80 1
  local dialog
  dialog="$(new_window Calendar)" || fail "$theme: the perpetual calendar did not open"
  words_read "$dialog" 4.5 Lun Dim 2000 15 Annuler || fail "$theme: the perpetual calendar does not read"
  echo "$theme: perpetual calendar"
  wmctrl -i -c "$(printf '0x%08x' "$dialog")"
  gone Calendar || fail "$theme: the perpetual calendar did not close"

  # The find window: a day found (the hint in the field is the theme's own placeholder grey).
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null
  xdotool key ctrl+f
  local find
  find="$(new_window Rechercher)" || fail "$theme: the find window did not open"
  xdotool type --delay 20 plage
  words_read "$find" 4.5 Mars 2000 || fail "$theme: the days found do not read"
  echo "$theme: find window"
  wmctrl -i -c "$(printf '0x%08x' "$find")"

  # The About window.
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null
  xdotool key alt+a a
  local about
  about="$(new_window 'A propos')" || fail "$theme: the About window did not open"
  words_read "$about" 4.5 Atelier Tavel || fail "$theme: the About window does not read"
  echo "$theme: About window"
  xdotool windowactivate --sync "$about" 2>/dev/null
  xdotool key Escape # its "Cliquez ici"
  gone 'A propos' || fail "$theme: the About window did not close"

  # The page bar: the day's file changes on disk while the notes hold typing. Its question is
  # measured; its buttons are the theme's own, which OCR reads only now and then. The year reads
  # back beside it: the bar leaves the date in sight.
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null
  click_page 60 140 && xdotool type --delay 20 "encore"
  printf 'Autre texte\r\n' >"$WORK/start/010400N.tav"
  words_read "$WINDOW" 4.5 disque programme quel texte garder || fail "$theme: the page bar does not read"
  words_read "$WINDOW" 4.5 2000 || fail "$theme: the page bar hides the date"
  echo "$theme: page bar"

  # It saves on its way out (SIGTERM): the next round's folder waits for it to end.
  kill -- "-$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  APP_PID=""
}

theme_run "light Adwaita" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita
theme_run "Adwaita dark" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
theme_run "high contrast" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=HighContrast
# GTK 3 knows the inverse high-contrast theme as the dark variant of HighContrast.
theme_run "high contrast inverse" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=HighContrast:dark
theme_run "dark Fusion" QT_QPA_PLATFORMTHEME=qt6ct
echo "PASS $NAME"
