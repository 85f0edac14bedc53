#!/usr/bin/env bash
# kill -9 at random moments while pages are turned and text typed: every day file stays whole,
# holding what it held before or a later save of it, never a mix, never empty once it had text.
# Each trial restarts the program in the same folder, so the lock of the killed one is taken
# over each time. TAVEL_KILL_TRIALS sets the number of trials (10 by default).
#   bash kill_trials.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=kill_trials
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: kill_trials.sh <program> <repo-root>}"
TRIALS="${TAVEL_KILL_TRIALS:-10}"

DIR="$WORK/start"
PREV="$WORK/prev"
mkdir -p "$DIR" "$PREV"
e2e_settings "$WORK/config" 1
e2e_ensure_wm
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

lines_of() { tr -d '\r' <"$1"; }

# One file against its copy from the previous check.
check_file() { # file
  local f="$1" base size cr lf
  base="$(basename "$f")"
  size="$(stat -c %s "$f")"
  if [ "$size" -gt 0 ]; then
    [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "trial $T: $base does not end with CR LF"
  fi
  cr="$(tr -cd '\r' <"$f" | wc -c)"
  lf="$(tr -cd '\n' <"$f" | wc -c)"
  [ "$cr" -eq "$lf" ] || fail "trial $T: $base has a line end without CR or LF"
  lines_of "$f" | grep -qv '^[a-z0-9 ]*$' && fail "trial $T: $base holds text never typed: $(head -c 200 "$f")"
  case "$base" in *T.tav) [ "$lf" -eq 17 ] || fail "trial $T: $base has $lf lines, not 17" ;; esac
  if [ -f "$PREV/$base" ]; then
    local -a old new
    mapfile -t old < <(lines_of "$PREV/$base")
    mapfile -t new < <(lines_of "$f")
    if grep -q '[a-z0-9]' "$PREV/$base"; then
      grep -q '[a-z0-9]' "$f" || fail "trial $T: $base lost its text"
    fi
    # Text only ever grows: each old line is the start of the new line in its place, and the
    # notes may have gained lines.
    [ "${#new[@]}" -ge "${#old[@]}" ] || fail "trial $T: $base lost lines"
    local i
    for i in "${!old[@]}"; do
      [[ "${new[$i]}" == "${old[$i]}"* ]] || fail "trial $T: $base line $((i + 1)) is '${new[$i]}', was '${old[$i]}'"
    done
  fi
  cp "$f" "$PREV/$base"
}

check_all() {
  local f
  for f in "$PREV"/*.tav; do
    [ -e "$f" ] || continue
    [ -e "$DIR/$(basename "$f")" ] || fail "trial $T: $(basename "$f") disappeared"
  done
  for f in "$DIR"/*; do
    [ -e "$f" ] || continue
    case "$(basename "$f")" in
      ??????[NT].tav) check_file "$f" ;;
      *) fail "trial $T: a stray file is left in the folder: $(basename "$f")" ;;
    esac
  done
}

# Types and turns pages until killed; every typed token is new, so a file that mixed two saves
# would show it.
actor() { # window, menu height, trial
  local w="$1" menu="$2" t="$3" step=0 offset=0
  while :; do
    step=$((step + 1))
    case $((RANDOM % 4)) in
      0 | 1)
        xdotool mousemove --window "$w" 90 $((170 + menu)) click 1 key ctrl+End type --delay 15 "t${t}s${step} abc"
        xdotool key Return
        ;;
      2)
        xdotool mousemove --window "$w" 300 $((14 * (1 + RANDOM % 3) + 14 + menu)) click 1 key End \
          type --delay 15 "t${t}s${step} "
        ;;
      3)
        # Stay within a few days of today, far from the purged ones.
        if [ "$offset" -gt -3 ] && { [ "$offset" -ge 3 ] || [ $((RANDOM % 2)) -eq 0 ]; }; then
          xdotool mousemove --window "$w" 360 $((259 + menu)) sleep 0.05 mousemove --window "$w" 365 $((260 + menu)) click 1
          offset=$((offset - 1))
        else
          xdotool mousemove --window "$w" 30 $((259 + menu)) sleep 0.05 mousemove --window "$w" 25 $((260 + menu)) click 1
          offset=$((offset + 1))
        fi
        ;;
    esac
  done
}

for T in $(seq "$TRIALS"); do
  # The page sound is absent and the lock of the killed copy looks new to a faked clock.
  e2e_start "$DIR" "$WORK/config" QT_LOGGING_RULES='tavel.warning=false;default.info=false'
  e2e_find_program_window "trial $T"
  wait_for_window_ready "$WINDOW"
  HEIGHT="$(xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^HEIGHT=//p')"
  actor "$WINDOW" $((HEIGHT - 278)) "$T" >/dev/null 2>&1 &
  ACTOR=$!
  # The kill's own moment, not a wait: from at once to well past a typing pause.
  sleep "$((RANDOM % 40 / 10)).$((RANDOM % 10))"
  kill -9 "$PID"
  kill "$ACTOR" 2>/dev/null
  wait "$ACTOR" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
  check_all
done

WITH_TEXT="$(grep -l '[a-z0-9]' "$DIR"/*.tav 2>/dev/null | wc -l)"
[ "$WITH_TEXT" -gt 0 ] || fail "nothing typed was ever saved: the trials tested nothing"
echo "PASS kill_trials: $TRIALS trials, $(ls "$DIR" | wc -l) day files whole, $WITH_TEXT with text"
