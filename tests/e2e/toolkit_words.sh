#!/usr/bin/env bash
# Qt's own words follow the page's language, read over a real accessibility bus in French and in
# German: the notes-folder window's buttons, the notes' right-click menu and the key names in a
# corner's description.
#   bash toolkit_words.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=toolkit_words
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: toolkit_words.sh <program> <repo-root>}"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
ls /usr/share/qt6/translations/qtbase_de.qm >/dev/null || fail "qt6-translations-l10n is not installed"

START_DIR="$WORK/start"
mkdir -p "$START_DIR"
e2e_settings "$WORK/config" 1
e2e_ensure_wm
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# One session bus per language; the values reach the session script through its environment.
speaks() { # locale, folder window: accept cancel "look in", page: memo keys undo cut copy paste
  cat >"$WORK/session.sh" <<'INNER'
source "$E2E_DIR/support.sh"
APP_PID=""
trap '[ -n "$APP_PID" ] && kill -- "-$APP_PID" 2>/dev/null' EXIT
run_python() { "$PYTHON" "$E2E_DIR/toolkit_words.py" "$@"; }
(cd "$START_DIR" && exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME LANGUAGE= LC_ALL= LANG="$LOCALE" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 setsid "$PROGRAM" --choose-notes-folder "$START_DIR") &
APP_PID=$!
run_python folder tavel99 "${WORDS[@]:0:3}" || exit 1
wait "$APP_PID"
status=$?
APP_PID=""
[ "$status" -eq 1 ] || fail "the folder window's cancel button ended it with $status, not 1"
e2e_start "$START_DIR" "$WORK/config" LANGUAGE= LC_ALL= LANG="$LOCALE" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
WINDOW="$(e2e_find_window 'Tavel 99')" || fail "the window 'Tavel 99' did not appear within 30 s"
run_python page tavel99 "${WORDS[@]:3}" || exit 1
wmctrl -i -c "$(printf '0x%08x' "$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"
INNER
  local locale="$1"
  shift
  E2E_DIR="$(dirname "$0")" PYTHON="$PYTHON" PROGRAM="$PROGRAM" WORK="$WORK" START_DIR="$START_DIR" \
    LOCALE="$locale" NAME="$NAME ($locale)" \
    dbus-run-session -- bash -c 'WORDS=("$@"); source "$WORK/session.sh"' session "$@" || exit 1
}

speaks fr_FR.UTF-8 Choisir Annuler "Voir dans :" \
  Notes "Alt+Gauche, Ctrl+Page préc" Annuler Couper Copier Coller
speaks de_DE.UTF-8 Auswählen Abbrechen "Suchen in:" \
  Notizen "Alt+Links, Strg+Bild aufwärts" Rückgängig Ausschneiden Kopieren Einfügen
echo "PASS $NAME"
