#!/usr/bin/env bash
# The menu launcher's notes folder, as the unprivileged user nobody: chosen once in a window
# (a folder inside a synced folder), kept for the next starts, made again when it is gone; a
# cancel starts nothing and keeps the earlier choice. Without a choice, the launcher's own folder.
#   bash launcher_folder.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=launcher_folder
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: launcher_folder.sh <program> <repo-root>}"
SRC="${2:?usage: launcher_folder.sh <program> <repo-root>}"
e2e_ensure_wm

# The launcher and the program side by side, as installed; everything of the user's under WORK.
chmod 755 "$WORK"
mkdir -p "$WORK/bin" "$WORK/home/Sync"
cp "$SRC/packaging/tavel99-launch" "$PROGRAM" "$WORK/bin/"
e2e_settings "$WORK/home/.config" 1
chown -R 65534:65534 "$WORK/home"
CHOICE="$WORK/home/.config/tavel99/notes-folder"
# The folder window speaks the page's language, English in the C locale.
FOLDER_WINDOW='Choose the notes folder'
# Not a name a shell or a file dialog takes as it is.
SYNCED="$WORK/home/Sync/Tavel d'été"

launch() { # launcher option...
  (cd / && exec env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    HOME="$WORK/home" LANGUAGE= LC_ALL=C.UTF-8 setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
    faketime -f '@2000-04-01 14:35:00' "$WORK/bin/tavel99-launch" "$@") &
  APP_PID=$!
}

# The calendar the launcher started: its window, and the folder it runs in.
calendar_folder() { # → the start folder of the program behind the window, waiting up to 30 s
  local window pid
  window="$(e2e_find_window 'Tavel 99')" || fail "no calendar window"
  pid="$(xdotool getwindowpid "$window")" || fail "the calendar window names no process"
  readlink "/proc/$pid/cwd"
}

end_calendar() {
  wmctrl -c 'Tavel 99' || fail "wmctrl could not close the calendar"
  e2e_wait_exit "the calendar did not close"
}

answer_dialog() { # folder → types it into the folder window and accepts
  local dialog
  dialog="$(e2e_find_window "$FOLDER_WINDOW")" || fail "the folder window did not come"
  wait_for_window_ready "$dialog"
  xdotool key ctrl+a
  e2e_type "$dialog" "$1" 20
  # The first Return may only take the name the field's completion offers: Return until the
  # window is gone, looking once the program has answered.
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    xdotool key Return
    e2e_settle "$dialog" || return 0
    [ "$(e2e_count_windows "$FOLDER_WINDOW")" -eq 0 ] && return 0
  done
}

# 1. No choice yet: the launcher's own folder.
launch
[ "$(calendar_folder)" = "$WORK/home/.local/share/tavel99/notes" ] || fail "without a choice: $(calendar_folder)"
end_calendar

# 2. The folder chosen from the menu's action: the calendar starts there, and so does the next.
mkdir -p "$SYNCED" && chown 65534:65534 "$SYNCED"
launch --choose-folder
answer_dialog "$SYNCED"
[ "$(calendar_folder)" = "$SYNCED" ] || fail "the chosen folder was not the start folder: $(calendar_folder)"
end_calendar
[ -f "$SYNCED/010400N.tav" ] || fail "the day was not saved in the chosen folder: $(ls -A "$SYNCED")"
[ "$(cat "$CHOICE")" = "$SYNCED" ] || fail "the choice was not kept: $(cat "$CHOICE" 2>&1)"
launch
[ "$(calendar_folder)" = "$SYNCED" ] || fail "the next start forgot the choice: $(calendar_folder)"
end_calendar

# 3. The chosen folder gone (the synced folder not set up yet): made again, and used.
rm -rf "$SYNCED"
launch
[ "$(calendar_folder)" = "$SYNCED" ] || fail "a chosen folder that was gone was not made again: $(calendar_folder)"
end_calendar

# 4. A cancel starts nothing and keeps the earlier choice.
launch --choose-folder
dialog="$(e2e_find_window "$FOLDER_WINDOW")" || fail "the folder window did not come"
wait_for_window_ready "$dialog"
xdotool key Escape
e2e_wait_exit "the cancelled folder window did not end the launcher"
[ "$(e2e_count_windows 'Tavel 99')" -eq 0 ] || fail "a cancelled choice started the calendar"
[ "$(cat "$CHOICE")" = "$SYNCED" ] || fail "a cancel changed the choice: $(cat "$CHOICE" 2>&1)"

# 5. A chosen folder that cannot be made (a file is in the way, which holds for root too): asked
# for again, not replaced without a word.
rm -rf "$SYNCED" && touch "$SYNCED"
launch
answer_dialog "$WORK/home/Sync"
[ "$(calendar_folder)" = "$WORK/home/Sync" ] || fail "the folder asked for again was not used: $(calendar_folder)"
end_calendar
[ "$(cat "$CHOICE")" = "$WORK/home/Sync" ] || fail "the folder asked for again was not kept: $(cat "$CHOICE" 2>&1)"

echo "PASS launcher_folder"
