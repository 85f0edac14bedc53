# shellcheck shell=bash
# A CalDAV server, a synchroniser and a phone on this machine: Radicale on 127.0.0.1, vdirsyncer
# keeping a calendar folder ("vdir") in step with it, curl playing the phone and khal reading and
# writing the folder (sourced, not run). Nothing reaches beyond 127.0.0.1.
#
#   cal_start <work folder>       Radicale on a free port, its own storage, no authentication
#   cal_make_calendar <name>      MKCALENDAR; sets CAL_URL (the calendar's collection)
#   cal_pair <vdir>               vdirsyncer's configuration (caldav <-> filesystem, ".ics"),
#                                 then `vdirsyncer discover`
#   cal_sync                      `vdirsyncer sync`; sets CAL_UPLOADS, CAL_DOWNLOADS, CAL_DELETIONS
#   cal_put <name> <file>         the phone writes an event (PUT <name>.ics)
#   cal_delete <name>             the phone deletes one
#   cal_get <name>                the event as the server holds it, on standard output
#   cal_report                    every event on the server (REPORT calendar-query), one
#                                 calendar-data block after the other, on standard output
#   cal_count                     how many events the server holds
#   cal_khal <arguments...>       khal on the vdir (its own configuration, Europe/Paris)
#   cal_stop                      ends Radicale (call it from the script's EXIT trap)

CAL_PID="${CAL_PID:-}"
CAL_USER="phone"

cal_fail() {
  if declare -F fail >/dev/null; then fail "$*"; fi
  echo "FAIL calendar: $*" >&2
  exit 1
}

cal_check_tools() {
  local tool
  for tool in radicale vdirsyncer khal curl; do
    command -v "$tool" >/dev/null || return 1
  done
}

cal_free_port() {
  /usr/bin/python3 -c '
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

cal_start() { # work folder
  CAL_HOME="$1/caldav"
  mkdir -p "$CAL_HOME/storage"
  CAL_PORT="$(cal_free_port)"
  CAL_BASE="http://127.0.0.1:$CAL_PORT"
  cat >"$CAL_HOME/config" <<CONF
[server]
hosts = 127.0.0.1:$CAL_PORT
[auth]
type = none
[rights]
type = owner_only
[storage]
filesystem_folder = $CAL_HOME/storage
[web]
type = none
[logging]
level = warning
CONF
  radicale --config "$CAL_HOME/config" >"$CAL_HOME/radicale.log" 2>&1 &
  CAL_PID=$!
  local tries=0
  until curl -s -o /dev/null -u "$CAL_USER:x" "$CAL_BASE/"; do
    kill -0 "$CAL_PID" 2>/dev/null || cal_fail "Radicale ended: $(cat "$CAL_HOME/radicale.log")"
    ((++tries < 300)) || cal_fail "Radicale does not answer on $CAL_BASE"
    sleep 0.1
  done
}

cal_make_calendar() { # name
  CAL_URL="$CAL_BASE/$CAL_USER/$1/"
  local status
  status="$(curl -s -o "$CAL_HOME/mkcalendar.out" -w '%{http_code}' -u "$CAL_USER:x" -X MKCALENDAR \
    -H 'Content-Type: application/xml; charset=utf-8' --data-binary @- "$CAL_URL" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <D:set><D:prop>
    <D:displayname>Tavel</D:displayname>
    <C:supported-calendar-component-set><C:comp name="VEVENT"/></C:supported-calendar-component-set>
  </D:prop></D:set>
</C:mkcalendar>
XML
)"
  [ "$status" = 201 ] || cal_fail "MKCALENDAR $CAL_URL answered $status: $(cat "$CAL_HOME/mkcalendar.out")"
}

cal_pair() { # vdir
  CAL_VDIR="$1"
  mkdir -p "$CAL_VDIR" "$CAL_HOME/vdirsyncer-status"
  CAL_VDIRSYNCER="$CAL_HOME/vdirsyncer.conf"
  # The storages name the collection itself: discover has nothing to ask.
  cat >"$CAL_VDIRSYNCER" <<CONF
[general]
status_path = "$CAL_HOME/vdirsyncer-status"

[pair tavel]
a = "server"
b = "pad"
collections = null
conflict_resolution = "b wins"

[storage server]
type = "caldav"
url = "$CAL_URL"
username = "$CAL_USER"
password = "x"

[storage pad]
type = "filesystem"
path = "$CAL_VDIR"
fileext = ".ics"
CONF
  vdirsyncer -c "$CAL_VDIRSYNCER" discover </dev/null >"$CAL_HOME/discover.log" 2>&1 ||
    cal_fail "vdirsyncer discover: $(cat "$CAL_HOME/discover.log")"
}

# vdirsyncer says what it copies and deletes, one line per item, on its log (standard error).
cal_sync() {
  vdirsyncer -c "$CAL_VDIRSYNCER" -v INFO sync >"$CAL_HOME/sync.log" 2>&1 ||
    cal_fail "vdirsyncer sync: $(cat "$CAL_HOME/sync.log")"
  CAL_UPLOADS="$(grep -c 'Copying (uploading) item .* to server' "$CAL_HOME/sync.log" || true)"
  CAL_UPDATES="$(grep -c 'Copying (updating) item .* to server' "$CAL_HOME/sync.log" || true)"
  CAL_DOWNLOADS="$(grep -c 'Copying (uploading) item .* to pad' "$CAL_HOME/sync.log" || true)"
  CAL_DELETIONS="$(grep -c 'Deleting item' "$CAL_HOME/sync.log" || true)"
}

cal_put() { # name, file
  local status
  status="$(curl -s -o /dev/null -w '%{http_code}' -u "$CAL_USER:x" -X PUT \
    -H 'Content-Type: text/calendar; charset=utf-8' --data-binary "@$2" "$CAL_URL$1.ics")"
  [[ "$status" == 20[14] ]] || cal_fail "PUT $1 answered $status"
}

cal_delete() { # name
  local status
  status="$(curl -s -o /dev/null -w '%{http_code}' -u "$CAL_USER:x" -X DELETE "$CAL_URL$1.ics")"
  [[ "$status" == 20[04] ]] || cal_fail "DELETE $1 answered $status"
}

cal_get() { # name
  curl -sf -u "$CAL_USER:x" "$CAL_URL$1.ics" || cal_fail "GET $1 failed"
}

cal_report() {
  curl -sf -u "$CAL_USER:x" -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml; charset=utf-8' \
    --data-binary @- "$CAL_URL" <<'XML' | /usr/bin/python3 -c '
import sys, xml.etree.ElementTree as ET
for data in ET.parse(sys.stdin).getroot().iter("{urn:ietf:params:xml:ns:caldav}calendar-data"):
    sys.stdout.write(data.text or "")'
<?xml version="1.0" encoding="utf-8"?>
<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <D:prop><C:calendar-data/></D:prop>
  <C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT"/></C:comp-filter></C:filter>
</C:calendar-query>
XML
}

cal_count() {
  cal_report | grep -c '^BEGIN:VEVENT' || true
}

cal_khal() { # arguments
  local config="$CAL_HOME/khal.conf"
  [ -f "$config" ] || cat >"$config" <<CONF
[calendars]
[[pad]]
path = $CAL_VDIR
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
default_timezone = Europe/Paris
local_timezone = Europe/Paris
[default]
default_calendar = pad
CONF
  XDG_DATA_HOME="$CAL_HOME/khal-data" TZ=Europe/Paris khal -c "$config" "$@"
}

cal_stop() {
  [ -n "$CAL_PID" ] && kill "$CAL_PID" 2>/dev/null && wait "$CAL_PID" 2>/dev/null
  CAL_PID=""
}
