# Shared plumbing of the real-window scripts in tests/e2e (sourced, not run).
# The sourcing script sets NAME before sourcing; the helpers fill WORK, APP_PID and WM_PID.

fail() { echo "FAIL $NAME: $*" >&2; exit 1; }

# The screen-reader scripts import a module of their own: no cache of it in the source tree.
export PYTHONDONTWRITEBYTECODE=1
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Exit status of a test that could not run here: CTest reports it as skipped, not passed.
E2E_SKIP=77

e2e_begin() { # program → sets PROGRAM (absolute) and WORK; skips without a display
  if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP $NAME: DISPLAY is not set"
    exit "$E2E_SKIP"
  fi
  local tool
  for tool in xdotool wmctrl faketime xprop xwininfo import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (bash scripts/setup.sh installs it)"
  done
  /usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is not installed (bash scripts/setup.sh installs it)"
  # Typed text and file names are UTF-8 whatever the caller's environment; a test of another
  # language gives the program its own.
  export LC_ALL=C.UTF-8
  unset LANGUAGE
  [ -x "$1" ] || fail "no program at $1"
  PROGRAM="$(realpath "$1")"
  WORK="$(mktemp -d)"
  APP_PID=""
  WM_PID=""
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [ -n "$APP_PID" ] && kill -- "-$APP_PID" 2>/dev/null
  # Wait for it, so the next test does not meet a window manager on its way out.
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  rm -rf "$WORK"
  e2e_clear_faketime_leftovers
}

# The program started last by e2e_start and its own main window, found by its process (another
# copy's window has the same title); sets PID and WINDOW.
e2e_find_program_window() { # label for the failure messages
  PID=""
  for _ in $(seq 100); do
    PID="$(pgrep -P "$APP_PID" -x tavel99)" && break
    sleep 0.1
  done
  [ -n "$PID" ] || fail "$1: the program did not start"
  WINDOW=""
  for _ in $(seq 60); do
    kill -0 "$PID" 2>/dev/null || fail "$1: the program ended before its window appeared"
    WINDOW="$(timeout 0.5 xdotool search --all --onlyvisible --pid "$PID" --name '^Tavel 99$' 2>/dev/null | head -n 1)"
    [ -n "$WINDOW" ] && break
  done
  [ -n "$WINDOW" ] || fail "$1: the window did not appear within 30 s"
}

# A program killed under faketime leaves its shared-memory names behind; a later program given
# the same process number then fails to start ("sem_open: File exists").
e2e_clear_faketime_leftovers() {
  local f
  for f in /dev/shm/sem.faketime_sem_* /dev/shm/faketime_shm_*; do
    [ -e "$f" ] || continue
    kill -0 "${f##*_}" 2>/dev/null || rm -f "$f"
  done
}

# The root window's mark of a window manager outlives it, so the window it names must still exist.
e2e_wm_running() {
  local check
  check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')"
  [ -n "$check" ] && xprop -id "$check" >/dev/null 2>&1
}

e2e_wm_answers() { /usr/bin/python3 "$E2E_DIR/x_round_trip.py" 0 1 2>/dev/null; }

e2e_ensure_wm() { # closing through the window manager needs one
  e2e_wm_running && return 0
  command -v openbox >/dev/null || fail "no window manager running and openbox is not installed"
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    e2e_wm_running && break
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox did not start"
    sleep 0.1
  done
  e2e_wm_running || fail "openbox did not take over the display within 10 s"
  # Its check window comes before it takes new windows; an answer to a request comes after.
  e2e_wait_until "openbox answering requests" 10 e2e_wm_answers
}

# "Propriétés" in the settings file's single-byte character set.
e2e_settings() { # config dir, value of apropos
  mkdir -p "$1"
  printf '[Propri\xe9t\xe9s]\r\napropos=%s\r\n' "$2" >"$1/Tavel.ini"
}

# Starts the program in a start directory with the clock at 1 April 2000 14:35, or at E2E_CLOCK
# (the leading @ keeps it running), in its own process group so the cleanup reaches it behind
# faketime.
e2e_start() { # start dir, config dir, extra VAR=value...
  local start="$1" config="$2"
  shift 2
  (cd "$start" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$config" "$@" \
    setsid faketime -f "@${E2E_CLOCK:-2000-04-01 14:35:00}" "$PROGRAM") &
  APP_PID=$!
}

# Waiting for a state, never for a time: polls until the command succeeds, and fails naming what
# did not come.
e2e_wait_until() { # what, seconds, command...
  local what="$1" seconds="$2"
  shift 2
  e2e_poll "$seconds" "$@" || fail "$what: not within $seconds s"
}

# As e2e_wait_until, for a check that follows and says itself what is wrong.
e2e_poll() { # seconds, command... → whether the command succeeded in time
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

e2e_no_window() { [ "$(e2e_count_windows "$1")" -eq 0 ]; }
e2e_unviewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; } # id

# A window whose picture differs from a screenshot taken before by more than a blinking caret.
e2e_redrawn() { # window id, earlier screenshot (png)
  import -window "$1" "$WORK/redrawn.png" 2>/dev/null || return 1
  local changed
  changed="$(compare -metric AE "$2" "$WORK/redrawn.png" null: 2>&1)"
  [ "${changed%%[!0-9]*}" -gt 100 ] 2>/dev/null
}

# The program has handled every event sent to the window so far, and the window manager has
# shown the windows that came of them: what has not appeared by then did not happen. Returns 1
# when the window went away meanwhile, for the caller's own check to tell.
e2e_settle() { # window id
  /usr/bin/python3 "$E2E_DIR/x_round_trip.py" "$1" 30
  case $? in
    0) return 0 ;;
    2) return 1 ;;
    *) fail "the program or the window manager stopped answering" ;;
  esac
}

# Types into a window. A character missing from the keyboard map is bound to a key first, and the
# program has taken the new map in before the keys come (see x_keymap.py).
e2e_type() { # window id, text, [delay in ms]
  /usr/bin/python3 "$E2E_DIR/x_keymap.py" "$2" || fail "no free key to type '$2'"
  e2e_settle "$1"
  xdotool type --delay "${3:-30}" "$2"
}

e2e_managed() { # window id → viewable, and framed when a window manager runs
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
  e2e_wm_running || return 0
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '
}

# A window placed by the window manager, active, and its program past its first events: clicks
# land where they aim.
wait_for_window_ready() { # window id
  e2e_wait_until "the window manager's frame around window $1" 10 e2e_managed "$1"
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  e2e_settle "$1"
}

e2e_find_window() { # title → id of the visible window, waiting up to 30 s
  local id=""
  for _ in $(seq 60); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for '$1'"
    id="$(timeout 0.5 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}

e2e_wait_exit() { # waits up to 10 s for the program to end; fails unless it ended with 0
  for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    local titles w
    titles="$(for w in $(xdotool search --onlyvisible --class tavel99 2>/dev/null); do
      printf '"%s" ' "$(xdotool getwindowname "$w")"; done)"
    fail "$1; its windows: ${titles:-none}"
  fi
  wait "$APP_PID"
  local status=$?
  APP_PID=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# As e2e_start, but as the unprivileged user nobody, for the tests where permissions matter
# (root ignores them). Everything the program is to read must be open to others.
e2e_start_unprivileged() { # start dir, config dir, extra VAR=value...
  local start="$1" config="$2"
  shift 2
  chmod 755 "$WORK"
  mkdir -p "$WORK/home" && chmod 777 "$WORK/home"
  (cd "$start" && exec env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR XDG_CONFIG_HOME="$config" HOME="$WORK/home" \
    "$@" setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
    faketime -f '@2000-04-01 14:35:00' "$PROGRAM") &
  APP_PID=$!
}

# What the window manager shows and allows, read from the window's properties.
e2e_wm_name() { # id → the title as the window manager sees it
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

e2e_allowed_actions() { # id → the actions the window manager allows, one line
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null
}

e2e_frame_offset() { # id → how far the frame's centre lies from the screen's centre, "dx dy"
  local extents x y w h sw sh
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')"
  [ -n "$extents" ] || extents="0,0,0,0"
  IFS=, read -r left right top bottom <<<"$extents"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  read -r sw sh < <(xdotool getdisplaygeometry)
  echo $(((x - left) * 2 + w + left + right - sw)) $(((y - top) * 2 + h + top + bottom - sh)) |
    awk '{print int($1 / 2), int($2 / 2)}'
}

e2e_count_windows() { # title → how many visible windows carry it
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

# Starts $WORK/session.sh, a script for dbus-run-session (whose session bus starts the
# accessibility bus when the program asks): it starts the program in start dir, in French with
# accessibility on, and sets WINDOW; the caller appends what follows, escaping what the session
# itself expands.
e2e_session_script() { # start dir
  cat >"$WORK/session.sh" <<INNER
source "$(dirname "$0")/support.sh"
PROGRAM="$PROGRAM"
WORK="$WORK"
APP_PID=""
trap '[ -n "\$APP_PID" ] && kill -- "-\$APP_PID" 2>/dev/null' EXIT
e2e_start "$1" "$WORK/config" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
WINDOW="\$(e2e_find_window 'Tavel 99')" || fail "the window 'Tavel 99' did not appear within 30 s"
INNER
}
