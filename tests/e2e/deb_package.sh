#!/usr/bin/env bash
# The Debian package as a user meets it: built once by scripts/package.sh (lintian without
# errors), installed with apt-get, the installed program started through its launcher as an
# unprivileged user in the test's X server, closed from the keyboard, then purged: nothing of the
# package remains, the user's notes and setting do.
# TAVEL_DEB_FILE takes a package built already instead of building one.
#   bash deb_package.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=deb_package
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: deb_package.sh <program> <repo-root>}"
SRC="$(realpath "${2:?usage: deb_package.sh <program> <repo-root>}")"

AS_ROOT=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "SKIP $NAME: installing a package needs root or sudo without a password"; exit "$E2E_SKIP"; }
  AS_ROOT=(sudo -n)
fi
APT=("${AS_ROOT[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600)

# One test at a time on this machine installs and purges the package.
exec 9>/tmp/tavel99-deb-package.lock
flock 9
installed() { dpkg-query -W -f='${Status}' tavel99 2>/dev/null | grep -q 'install ok installed'; }
if installed; then
  echo "SKIP $NAME: tavel99 is installed on this machine already; the test would purge it"
  exit "$E2E_SKIP"
fi
OURS=""
purge_ours() { [ -n "$OURS" ] && installed && "${APT[@]}" purge tavel99 >/dev/null 2>&1; OURS=""; }
trap 'purge_ours; e2e_cleanup' EXIT

# The package: given, or built beside the program's build folder.
DEB="${TAVEL_DEB_FILE:-}"
if [ -z "$DEB" ]; then
  BUILD="$(dirname "$PROGRAM")"
  while [ ! -f "$BUILD/CMakeCache.txt" ] && [ "$BUILD" != / ]; do BUILD="$(dirname "$BUILD")"; done
  TAVEL_BUILD_DIR="$BUILD" bash "$SRC/scripts/package.sh" >"$WORK/package.log" 2>&1 ||
    { tail -n 40 "$WORK/package.log" >&2; fail "scripts/package.sh failed"; }
  grep -E '^[EWI]: ' "$WORK/package.log" | sed 's/^/lintian: /'
  DEB="$(ls "$BUILD"-deb/tavel99_*.deb 2>/dev/null | head -n 1)"
fi
[ -f "$DEB" ] || fail "no package at '$DEB'"
DEB="$(realpath "$DEB")"

# Installed the way the README says.
OURS=1
"${APT[@]}" install "$DEB" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "apt-get install failed"; }
installed || fail "the package is not installed after apt-get install"
dpkg -L tavel99 >"$WORK/files" || fail "dpkg -L lists nothing"
for f in /usr/bin/tavel99 /usr/bin/tavel99-launch /usr/share/applications/tavel99.desktop \
  /usr/share/metainfo/io.tavel99.Tavel99.metainfo.xml /usr/share/tavel99/paper.wav \
  /usr/share/tavel99/DOCFR.HLP /usr/share/icons/hicolor/48x48/apps/tavel99.png \
  /usr/share/man/man1/tavel99.1.gz /usr/share/doc/tavel99/copyright; do
  grep -qx "$f" "$WORK/files" || fail "the package does not hold $f"
  [ -e "$f" ] || fail "$f is not on disk"
done
grep -q '/tavel99/libtavel_sound\.so$' "$WORK/files" || fail "the package does not hold the sound player"

# A user whose settings file was saved by another editor in UTF-8, with a byte-order mark.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/.config" && chmod 755 "$WORK" && chmod -R 777 "$HOME_DIR"
printf '\xef\xbb\xbf[Propri\xc3\xa9t\xc3\xa9s]\r\napropos=0\r\n' >"$HOME_DIR/.config/Tavel.ini"
chmod 666 "$HOME_DIR/.config/Tavel.ini"
NOTES="$HOME_DIR/.local/share/tavel99/notes"

start_installed() { # as the menu does: the launcher, from the home folder, as nobody
  (cd "$HOME_DIR" && exec env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
    HOME="$HOME_DIR" setsid setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/tavel99-launch) &
  APP_PID=$!
  MAIN="$(e2e_find_window 'Tavel 99')" || fail "the installed program's window did not appear"
}

start_installed
[ "$(readlink "/proc/$APP_PID/exe")" = /usr/bin/tavel99 ] || fail "the window is not the installed program's"
[ "$(readlink "/proc/$APP_PID/cwd")" = "$NOTES" ] || fail "the launcher did not start it in $NOTES"
[ -f "$NOTES/paper.wav" ] && [ -f "$NOTES/DOCFR.HLP" ] || fail "the launcher did not give $NOTES the sound and the help file"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
[ "$WIDTH" -eq 387 ] || fail "the installed program's window is $WIDTH wide, not 387"
MENU=$((HEIGHT - 278))
wait_for_window_ready "$MAIN"
xdotool mousemove --window "$MAIN" 90 $((170 + MENU)) click 1
xdotool type --delay 30 "paquet"

# The About window at exit, from the keyboard alone: Tab to the box, Space ticks it, Escape
# closes as "Cliquez ici" does.
wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "wmctrl could not ask the window to close"
ABOUT="$(e2e_find_window 'A propos')" || fail "the About window was not shown at exit"
wait_for_window_ready "$ABOUT"
xdotool key Tab space Escape
e2e_wait_exit "the About window did not close from the keyboard"
grep -q paquet "$NOTES"/*N.tav 2>/dev/null || fail "the typed note was not saved in $NOTES"
EXPECTED="$(printf '[Propri\xe9t\xe9s]\r\napropos=1\r\n' | od -An -tx1)"
[ "$(od -An -tx1 <"$HOME_DIR/.config/Tavel.ini")" = "$EXPECTED" ] ||
  fail "Tavel.ini is not the ticked setting in one section: $(od -c "$HOME_DIR/.config/Tavel.ini" | head -3)"

# Ticked: the next exit shows no About window and still writes the setting.
start_installed
wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the ticked setting did not let the program end without the About window"
[ "$(od -An -tx1 <"$HOME_DIR/.config/Tavel.ini")" = "$EXPECTED" ] || fail "Tavel.ini changed at the second exit"

# Purged: neither the package's files nor its record remain; the user's files do.
"${APT[@]}" purge tavel99 >"$WORK/purge.log" 2>&1 || { cat "$WORK/purge.log" >&2; fail "apt-get purge failed"; }
OURS=""
dpkg -L tavel99 >/dev/null 2>&1 && fail "dpkg still lists the package's files after the purge"
STATUS="$(dpkg-query -W -f='${Status}' tavel99 2>/dev/null)"
[ -z "$STATUS" ] || [ "$STATUS" = "unknown ok not-installed" ] || fail "the package's record remains: $STATUS"
while IFS= read -r f; do
  # Shared folders (/usr, /usr/share/icons/...) stay; whatever was the package's alone goes.
  [ -d "$f" ] && [ ! -L "$f" ] && continue
  [ -e "$f" ] || [ -L "$f" ] && fail "$f remains after the purge"
done <"$WORK/files"
for d in /usr/share/tavel99 /usr/share/doc/tavel99 /usr/lib/*/tavel99; do
  [ -e "$d" ] && fail "$d remains after the purge"
done
[ -f "$HOME_DIR/.config/Tavel.ini" ] || fail "the purge took the user's setting"
grep -q paquet "$NOTES"/*N.tav 2>/dev/null || fail "the purge took the user's notes"

echo "PASS deb_package"
