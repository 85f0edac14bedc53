# shellcheck shell=bash
# Two Syncthing instances on this machine, "a" and "b", sharing one folder between them: the real
# synchroniser for the tests of a notes folder kept in step on two machines (sourced, not run).
# Everything stays on 127.0.0.1: no discovery, no relays, no NAT, no reports, no upgrades.
#
#   sync_start <folder a> <folder b> <uid>   homes beside the folders, both run as <uid>
#   sync_pause_link / sync_resume_link       the two devices stop / start talking
#   sync_scan <a|b>                          a scan now, returning when it is done
#   sync_wait_in_sync [seconds]              both folders idle, nothing left to send or pull
#   sync_stop                                ends both (call it from the script's EXIT trap)
# sync_start sets SYNC_FOLDER_ID, SYNC_KEY and, per instance x in a b, SYNC_x_ID (device),
# SYNC_x_GUI (REST address), SYNC_x_PID, SYNC_x_HOME, SYNC_x_FOLDER.

# A script that runs part of itself as another user passes these on through its environment.
SYNC_FOLDER_ID="${SYNC_FOLDER_ID:-tavel-notes}"
SYNC_KEY="${SYNC_KEY:-}"
SYNC_A_PID="${SYNC_A_PID:-}"
SYNC_B_PID="${SYNC_B_PID:-}"

sync_fail() {
  if declare -F fail >/dev/null; then fail "$*"; fi
  echo "FAIL sync: $*" >&2
  exit 1
}

sync_check_tools() {
  local tool
  for tool in syncthing curl jq setpriv; do
    command -v "$tool" >/dev/null || sync_fail "$tool is not installed (bash scripts/setup.sh installs it)"
  done
}

# Ports nobody listens on now, all different; the kernel picks them, so that two runs side by
# side do not collide.
sync_free_ports() { # count
  /usr/bin/python3 -c '
import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

# Every setting that would reach beyond this machine is off, and the folder is watched with a
# delay of 1 s so that a change travels at once. Not at low priority: on a test machine's shared
# processors that would measure the others' load.
sync_write_config() { # home, own id, other id, own port, other port, gui port, folder
  cat >"$1/config.xml" <<XML
<configuration version="36">
  <folder id="$SYNC_FOLDER_ID" label="notes" path="$7" type="sendreceive" rescanIntervalS="10"
      fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="$2"></device>
    <device id="$3"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <maxConflicts>10</maxConflicts>
  </folder>
  <device id="$2" compression="metadata" introducer="false">
    <address>tcp://127.0.0.1:$4</address>
  </device>
  <device id="$3" compression="metadata" introducer="false">
    <address>tcp://127.0.0.1:$5</address>
  </device>
  <gui enabled="true" tls="false">
    <address>127.0.0.1:$6</address>
    <apikey>$SYNC_KEY</apikey>
  </gui>
  <options>
    <listenAddress>tcp://127.0.0.1:$4</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <stunKeepaliveStartS>0</stunKeepaliveStartS>
    <urAccepted>-1</urAccepted>
    <crashReportingEnabled>false</crashReportingEnabled>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <startBrowser>false</startBrowser>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <setLowPriority>false</setLowPriority>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
  </options>
</configuration>
XML
}

sync_api() { # a|b, method, path (with its query), [JSON body] → the answer on stdout
  local gui body=()
  [ "$1" = a ] && gui="$SYNC_A_GUI" || gui="$SYNC_B_GUI"
  [ -n "${4:-}" ] && body=(-H 'Content-Type: application/json' -d "$4")
  curl -sS --fail-with-body --max-time 60 -X "$2" -H "X-API-Key: $SYNC_KEY" "${body[@]}" "http://$gui$3"
}

sync_start() { # folder a, folder b, uid that runs them
  sync_check_tools
  local uid="$3" x home folder ports
  SYNC_KEY="tavel-test-$RANDOM$RANDOM$RANDOM"
  SYNC_A_FOLDER="$1" SYNC_B_FOLDER="$2"
  SYNC_A_HOME="$(dirname "$1")/syncthing-a" SYNC_B_HOME="$(dirname "$2")/syncthing-b"
  for x in A B; do
    home="SYNC_${x}_HOME" folder="SYNC_${x}_FOLDER"
    mkdir -p "${!home}" "${!folder}/.stfolder"
    local id
    id="$(syncthing generate --home="${!home}" --no-default-folder --skip-port-probing 2>&1 |
      sed -n 's/.*Device ID: *\([A-Z0-9-]*\).*/\1/p')"
    [ -n "$id" ] || sync_fail "syncthing generate gave no device ID for ${!home}"
    printf -v "SYNC_${x}_ID" '%s' "$id"
  done
  read -ra ports <<<"$(sync_free_ports 4)"
  SYNC_A_PORT="${ports[0]}" SYNC_B_PORT="${ports[1]}"
  SYNC_A_GUI="127.0.0.1:${ports[2]}" SYNC_B_GUI="127.0.0.1:${ports[3]}"
  sync_write_config "$SYNC_A_HOME" "$SYNC_A_ID" "$SYNC_B_ID" "$SYNC_A_PORT" "$SYNC_B_PORT" "${SYNC_A_GUI#*:}" \
    "$SYNC_A_FOLDER"
  sync_write_config "$SYNC_B_HOME" "$SYNC_B_ID" "$SYNC_A_ID" "$SYNC_B_PORT" "$SYNC_A_PORT" "${SYNC_B_GUI#*:}" \
    "$SYNC_B_FOLDER"
  chown -R "$uid:$uid" "$SYNC_A_HOME" "$SYNC_B_HOME" "$SYNC_A_FOLDER" "$SYNC_B_FOLDER"
  for x in A B; do
    home="SYNC_${x}_HOME"
    # --no-restart: one process, no monitor that would start it again after the trap.
    env -i PATH="$PATH" HOME="${!home}" STNOUPGRADE=1 STNODEFAULTFOLDER=1 \
      setpriv --reuid="$uid" --regid="$uid" --clear-groups \
      syncthing serve --home="${!home}" --no-browser --no-restart --logflags=3 >"${!home}/log" 2>&1 &
    printf -v "SYNC_${x}_PID" '%s' "$!"
  done
  for x in a b; do
    local up=""
    for _ in $(seq 300); do
      [ "$(sync_api "$x" GET /rest/system/ping 2>/dev/null | jq -r .ping 2>/dev/null)" = pong ] && {
        up=1
        break
      }
      sync_alive || break
      sleep 0.1
    done
    [ -n "$up" ] || sync_fail "Syncthing $x did not answer within 30 s: $(tail -n 5 "$(sync_home "$x")/log")"
  done
  sync_wait_connected
}

sync_home() { [ "$1" = a ] && echo "$SYNC_A_HOME" || echo "$SYNC_B_HOME"; }

sync_alive() {
  kill -0 "$SYNC_A_PID" 2>/dev/null && kill -0 "$SYNC_B_PID" 2>/dev/null
}

sync_connected() { # a|b → whether it is connected to the other
  local other
  [ "$1" = a ] && other="$SYNC_B_ID" || other="$SYNC_A_ID"
  [ "$(sync_api "$1" GET /rest/system/connections 2>/dev/null | jq -r ".connections[\"$other\"].connected")" = true ]
}

sync_wait_connected() { # within 60 s
  for _ in $(seq 300); do
    sync_connected a && sync_connected b && return 0
    sync_alive || break
    sleep 0.2
  done
  sync_fail "the two Syncthing instances did not connect: $(tail -n 5 "$SYNC_A_HOME/log")"
}

# Pausing the other device on both sides: neither dials the other until it is resumed.
sync_set_paused() { # true|false
  if ! sync_api a PATCH "/rest/config/devices/$SYNC_B_ID" "{\"paused\": $1}" >/dev/null \
    || ! sync_api b PATCH "/rest/config/devices/$SYNC_A_ID" "{\"paused\": $1}" >/dev/null; then
    sync_fail "Syncthing did not take paused=$1"
  fi
}

sync_pause_link() {
  sync_set_paused true
  for _ in $(seq 150); do
    sync_connected a || sync_connected b || return 0
    sleep 0.2
  done
  sync_fail "the link was still up 30 s after the pause"
}

sync_resume_link() {
  sync_set_paused false
  sync_wait_connected
}

sync_scan() { # a|b: the folder is scanned now; returns when the scan is done
  sync_api "$1" POST "/rest/db/scan?folder=$SYNC_FOLDER_ID" >/dev/null || sync_fail "Syncthing $1 could not scan"
}

# Idle on both sides, nothing needed by either, and each sees the other complete.
sync_in_sync() {
  local x other status
  for x in a b; do
    [ "$x" = a ] && other="$SYNC_B_ID" || other="$SYNC_A_ID"
    status="$(sync_api "$x" GET "/rest/db/status?folder=$SYNC_FOLDER_ID")" || return 1
    [ "$(jq -r '"\(.state) \(.needTotalItems)"' <<<"$status")" = "idle 0" ] || return 1
    [ "$(sync_api "$x" GET "/rest/db/completion?folder=$SYNC_FOLDER_ID&device=$other" | jq -r .completion)" = 100 ] \
      || return 1
  done
}

sync_wait_in_sync() { # [seconds]
  for _ in $(seq $((${1:-60} * 5))); do
    sync_in_sync && return 0
    sync_alive || break
    sleep 0.2
  done
  sync_fail "the folders were not in sync within ${1:-60} s: $(sync_api a GET "/rest/db/status?folder=$SYNC_FOLDER_ID")"
}

sync_stop() {
  local pid
  for pid in "$SYNC_A_PID" "$SYNC_B_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$SYNC_A_PID" "$SYNC_B_PID"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  SYNC_A_PID="" SYNC_B_PID=""
  return 0
}
