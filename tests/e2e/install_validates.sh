#!/usr/bin/env bash
# Installs the build into a scratch prefix, validates the desktop entry and the AppStream
# metadata, and checks that the menu launcher starts the program in the user's notes folder.
set -euo pipefail
BIN="$1"; SRC="$2"
BUILD="$(dirname "$(realpath "$BIN")")"
while [ ! -f "$BUILD/CMakeCache.txt" ] && [ "$BUILD" != / ]; do BUILD="$(dirname "$BUILD")"; done
WORK="$(mktemp -d)"
PID=""
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
SHARE="$PREFIX/share"
for f in bin/tavel99 bin/tavel99-launch share/applications/tavel99.desktop \
         share/metainfo/io.tavel99.Tavel99.metainfo.xml share/tavel99/paper.wav share/tavel99/DOCFR.HLP; do
  [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
# The sound player lies where the installed program looks for it: next to it, ../lib*/tavel99.
ls "$PREFIX"/bin/../lib*/tavel99/libtavel_sound.so >/dev/null 2>&1 || fail "sound player not installed beside the program"
# No program looks for libraries in its start folder, where the notes live: an empty run-path
# entry would mean just that, so none carries a run path at all.
for f in "$BIN" "$PREFIX/bin/tavel99" "$PREFIX"/lib*/tavel99/libtavel_sound.so; do
  if readelf -d "$f" | grep -qE '\((RUNPATH|RPATH)\)'; then fail "$f carries a run path"; fi
done
for size in 16 32 48 64 128 256; do
  icon="$SHARE/icons/hicolor/${size}x${size}/apps/tavel99.png"
  [ -f "$icon" ] || fail "icon missing at ${size}x${size}"
  got="$(identify -format '%wx%h' "$icon")"
  [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done
desktop-file-validate "$SHARE/applications/tavel99.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$SHARE/metainfo/io.tavel99.Tavel99.metainfo.xml" || fail "metainfo invalid"

# The launcher: a fresh user, started from the home folder as a menu would.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.data" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME"
cd "$HOME"
QT_QPA_PLATFORM=offscreen "$PREFIX/bin/tavel99-launch" >/dev/null 2>&1 &
PID=$!
NOTES="$XDG_DATA_HOME/tavel99/notes"
for _ in $(seq 1 50); do
  [ -f "$NOTES/paper.wav" ] && [ -f "$NOTES/DOCFR.HLP" ] && break
  sleep 0.1
done
[ -f "$NOTES/paper.wav" ] && [ -f "$NOTES/DOCFR.HLP" ] || fail "launcher did not prepare $NOTES"
# Started and at rest: the program itself, waiting in its event loop.
for _ in $(seq 1 300); do
  [ "$(cat "/proc/$PID/comm" 2>/dev/null)" = tavel99 ] && grep -q poll "/proc/$PID/wchan" 2>/dev/null && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null || fail "program did not keep running when started by the launcher"
[ "$(readlink "/proc/$PID/cwd")" = "$NOTES" ] || fail "program not started in the notes folder"
[ -z "$(ls -A "$HOME" | grep -v '^\.')" ] || fail "launcher left files in the home folder"
echo "install and launcher OK"
