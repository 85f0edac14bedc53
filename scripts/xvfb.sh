# shellcheck shell=bash
# A virtual X server of our own, for the scripts that need a display (sourced, not run).
# xvfb_start sets DISPLAY and XVFB_PID; xvfb_stop ends the server and waits for it.

XVFB_PID=""

# A number is taken while a live server holds its lock. A server killed with -9 leaves its lock
# and socket behind: the X server takes over both when the process the lock names is gone, so
# such a number is free again (otherwise the numbers run out on a machine that runs the tests
# often).
xvfb_free_number() { # first number to try → a free number
  local n holder
  for n in $(seq "$1" $(($1 + 40))); do
    if [ -e "/tmp/.X${n}-lock" ]; then
      holder="$(tr -d ' \n' <"/tmp/.X${n}-lock" 2>/dev/null)"
      [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null && continue
    elif [ -e "/tmp/.X11-unix/X${n}" ]; then
      # A socket without a lock: some other server's, not ours to take.
      continue
    fi
    echo "$n"
    return 0
  done
  return 1
}

xvfb_start() { # first number to try, screen (e.g. 1024x768x24) → exports DISPLAY
  local n
  # Another server may take the number between the check and the start: then try the next.
  for _ in 1 2 3; do
    n="$(xvfb_free_number "$1")" || break
    Xvfb ":$n" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    xvfb_stop
  done
  echo "could not start Xvfb" >&2
  return 1
}

xvfb_stop() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
  return 0
}
