#!/usr/bin/env bash
# Where the export may write, and the dates it takes, as a process: a link, a day file, a copy of
# one or a special file at the output is refused with status 2 and the notes stay as they were;
# a regular file is replaced whole, and a file a synchroniser moves in during the export's own
# rename is kept beside it, never lost (the rename held back with strace's fault injection).
set -uo pipefail
PROGRAM="$(realpath "$1")"
NAME=export_output
fail() { echo "FAIL $NAME: $*" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/notes" && cd "$WORK/notes" || exit 1

# No display; a run that hangs (a pipe opened for writing waits for a reader) ends with 124.
run() { timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS "$PROGRAM" "$@"; }
days() { md5sum 131226N.tav 131226T.tav 010100N.tav; }

printf 'secret du jour\r\n' >131226N.tav
printf '\r\nRendez-vous\r\n' >131226T.tav
printf 'le premier janvier 2000\r\n' >010100N.tav
notes="$(days)"

# case | what to plant | output | status | what the output must be afterwards
while IFS='|' read -r case plant output status after; do
  [ -n "$case" ] || continue
  rm -rf "$WORK/plant" && mkdir "$WORK/plant" && cd "$WORK/plant" || exit 1
  ln -s ../notes/131226N.tav day-link.md # the same files, seen from the output's folder
  cp ../notes/*.tav .
  eval "$plant"
  run --export md --from 2026-12-13 --to 2026-12-13 -o "$output" >"$WORK/out" 2>"$WORK/err"
  got=$?
  [ "$got" -eq "$status" ] || fail "$case: status $got, not $status: $(cat "$WORK/err")"
  [ "$status" -eq 0 ] || grep -q "$output" "$WORK/err" || fail "$case: the message does not name $output"
  [ "$(days)" == "$notes" ] && [ "$(cd ../notes && days)" == "$notes" ] || fail "$case: the notes were changed"
  case "$after" in
    link) [ -L "$output" ] || fail "$case: the link was replaced" ;;
    export) [ ! -L "$output" ] && grep -q '^secret du jour$' "$output" || fail "$case: no export in $output" ;;
    absent) [ ! -e "$output" ] || fail "$case: $output was created" ;;
    *) [ "$(stat -c %F "$output")" == "$after" ] || fail "$case: $output is now $(stat -c %F "$output")" ;;
  esac
  [ -z "$(find . -name '.tavel-save-*')" ] || fail "$case: a temporary stayed"
  cd "$WORK/notes" || exit 1
done <<'CASES'
link to the notes|ln -s 131226N.tav link.md|link.md|2|link
link to the hours|ln -s 131226T.tav link.md|link.md|2|link
link through another folder|:|day-link.md|2|link
dangling link|ln -s nowhere.md link.md|link.md|2|link
link to a plain file|echo old >plain.md; ln -s plain.md link.md|link.md|2|link
day file by name|:|131226N.tav|2|regular file
day file in another case|:|131226n.TAV|2|absent
conflict copy|cp 131226N.tav 131226N.sync-conflict-20261213-101530-ABCDEFG.tav|131226N.sync-conflict-20261213-101530-ABCDEFG.tav|2|regular file
conflict copy, another synchroniser|:|131226N (conflicted copy 2026-12-13 101530).tav|2|absent
recovered copy|:|131226N.tav.recovered|2|absent
recovered copy, numbered|:|131226N.tav.recovered-2|2|absent
recovered copy of something else|:|notes.md.recovered|0|export
save temporary|:|.tavel-save-131226N.tav~k3x9|2|absent
folder|mkdir out.md|out.md|2|directory
named pipe|mkfifo out.md|out.md|2|fifo
second name of the notes|ln 131226N.tav hard.md|hard.md|0|export
plain file|echo old >out.md|out.md|0|export
new file|:|out.md|0|export
CASES

# The file names hold two-digit years: 2100 and 1900 would read 2000's notes.
while IFS='|' read -r from to status; do
  run --export md --from "$from" --to "$to" >"$WORK/out" 2>"$WORK/err"
  got=$?
  [ "$got" -eq "$status" ] || fail "$from to $to: status $got, not $status: $(cat "$WORK/err")"
  [ "$status" -eq 0 ] || { grep -q 1981 "$WORK/err" && [ ! -s "$WORK/out" ]; } ||
    fail "$from to $to: $(cat "$WORK/err") $(cat "$WORK/out")"
done <<'DATES'
2100-01-01|2100-01-02|2
1900-01-01|1900-01-01|2
1980-12-31|1981-01-01|2
2099-12-31|2100-01-01|2
1981-01-01|1981-01-01|0
2099-12-31|2099-12-31|0
DATES
run --find janvier >/dev/null || fail "--find lost its way"

# A synchroniser's file moved in while the export is being swapped in is kept, as is the export.
command -v strace >/dev/null || { echo "SKIP $NAME: no strace"; exit 77; }
echo 'old export' >race.md
traced() { # strace options, then the program's arguments
  local -a options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  # The leak checker cannot work under ptrace: the untraced runs above check for leaks.
  strace -f "${options[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    -u DBUS_SESSION_BUS_ADDRESS ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$PROGRAM" --export md --from 2026-12-13 --to 2026-12-13 "$@"
}
# Whichever call does the rename, the first is held back.
renames=rename,renameat,renameat2
traced -o /dev/null -e trace=$renames -e inject=$renames:delay_enter=4000000:when=1 -- -o race.md \
  >"$WORK/out" 2>"$WORK/err" &
pid=$!
# The temporary is named only for the swap, which strace now holds back.
for _ in $(seq 1000); do
  [ -n "$(find . -maxdepth 1 -name '.tavel-save-race.md~*')" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
[ -n "$(find . -maxdepth 1 -name '.tavel-save-race.md~*')" ] || fail "the export's temporary never appeared"
printf 'from the other machine\n' >.syncthing.race.md.tmp
mv -f .syncthing.race.md.tmp race.md
wait "$pid" || fail "the export failed: $(cat "$WORK/err")"
grep -q '^secret du jour$' race.md || fail "the export is not in race.md: $(cat race.md)"
[ "$(cat race.md.recovered 2>/dev/null)" == 'from the other machine' ] ||
  fail "the synchroniser's file is lost: $(ls -A)"
grep -q 'race.md.recovered' "$WORK/err" || fail "the kept file is not told: $(cat "$WORK/err")"
[ -z "$(find . -name '.tavel-save-*')" ] || fail "a temporary stayed: $(ls -A)"
[ "$(days)" == "$notes" ] || fail "the notes were changed"

# Killed once its file is written, before it is named: nothing is left for a synchroniser to carry
# to the other machines, and the old file is whole.
traced -o /dev/null -e trace=fdatasync -e inject=fdatasync:signal=SIGKILL -- -o race.md >/dev/null 2>&1
[ -z "$(find . -name '.tavel-save-*')" ] || fail "a killed export left a temporary: $(ls -A)"
grep -q '^secret du jour$' race.md || fail "a killed export damaged its file"

# The rename is made durable: the folder is flushed after it; a file system that cannot flush a
# folder fails no export.
traced -o "$WORK/calls" -e trace=$renames,fsync,openat -- -o durable.md || fail "the traced export failed"
awk '/rename/ { renamed = 1; next }
  renamed && fd == "" && /O_DIRECTORY/ && /= [0-9]+$/ { fd = $NF; next }
  fd != "" && $0 ~ ("fsync[(]" fd "[)] += 0$") { ok = 1 }
  END { exit !ok }' "$WORK/calls" ||
  fail "the folder is not flushed after the rename: $(grep -E 'rename|fsync|DIRECTORY' "$WORK/calls")"
traced -o /dev/null -e trace=fsync -e inject=fsync:error=EINVAL -- -o refused.md >/dev/null 2>"$WORK/err" ||
  fail "a folder that cannot be flushed failed the export: $(cat "$WORK/err")"
grep -q '^secret du jour$' refused.md || fail "no export where the folder cannot be flushed"
echo "PASS $NAME"
