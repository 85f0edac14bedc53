#!/usr/bin/env bash
# The command line as a process, with no display at all: its exit statuses, a folder left as it
# was, and an export read back by two independent iCalendar readers (tests/cli/read_ics.py).
set -uo pipefail
PROGRAM="$(realpath "$1")"
HERE="$(cd "$(dirname "$0")" && pwd)"
NAME=export_readers
fail() { echo "FAIL $NAME: $*" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/notes" && cd "$WORK/notes" || exit 1

crlf() { printf '%s\r\n' "$@"; }
hours() { # field=text...: the 17 hour lines
  local -a lines=()
  local i pair
  for i in $(seq 17); do lines[i]=""; done
  for pair in "$@"; do lines[${pair%%=*}]="${pair#*=}"; done
  for i in $(seq 17); do printf '%s\r\n' "${lines[i]}"; done
}
LONG="Soirée : $(for _ in 1 2 3; do printf 'très longue entrée avec des accents éèêà, '; done)"
crlf 'Réveillon : acheter huîtres, citrons; champagne' 'chemin C:\maison' '' >301299N.tav
printf 'F\xeate \xe0 la maison\r\n' >311299N.tav # the older single-byte set
hours "1=Réveil" "14=$LONG" >311299T.tav
hours "3=Brunch, café; thé" >010100T.tav
: >020100N.tav
hours >020100T.tav
crlf 'hors de la plage' >030100N.tav
before="$(ls -lA --time-style=full-iso; md5sum ./*)"

# No display, no session bus: the window's toolkit must never be started.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS "$PROGRAM" "$@"; }
expect_status() { # status, arguments...
  local want="$1"
  shift
  run "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "tavel99 $* ended with $got, not $want: $(cat "$WORK/err")"
}
expect_status 0 --version
grep -qx 'tavel99 [0-9.]*' "$WORK/out" || fail "--version printed: $(cat "$WORK/out")"
expect_status 0 --help
expect_status 2 --bogus
grep -q bogus "$WORK/err" || fail "an unknown option is not named: $(cat "$WORK/err")"
expect_status 1 --find introuvable
expect_status 0 --find ETE MAISON
grep -q '^1999-12-31  Fête à la maison$' "$WORK/out" || fail "--find printed: $(cat "$WORK/out")"
expect_status 2 --export ics --from 2000-01-02 --to 1999-12-30

expect_status 0 --export ics --from 1999-12-30 --to 2000-01-02 -o "$WORK/out.ics"
/usr/bin/python3 "$HERE/read_ics.py" "$WORK/out.ics" || fail "the export is not read as written"
expect_status 0 --export ics --from 1999-12-30 --to 2000-01-02
cmp -s <(grep -v '^DTSTAMP' "$WORK/out") <(grep -v '^DTSTAMP' "$WORK/out.ics") ||
  fail "standard output and -o differ"

after="$(ls -lA --time-style=full-iso; md5sum ./*)"
[ "$before" == "$after" ] || fail "the folder was changed: $(diff <(echo "$before") <(echo "$after"))"
echo "PASS $NAME"
