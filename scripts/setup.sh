#!/usr/bin/env bash
# Installs what is missing (Debian 12; as root, or through sudo), configures the build directory
# and builds. Quick when everything is there already.
#   bash scripts/setup.sh [target...]    builds only the named targets; everything without one
#   bash scripts/setup.sh --install-only  installs what is missing, nothing more
# TAVEL_BUILD_DIR     build directory (build)
# TAVEL_BUILD_TYPE    CMake build type (RelWithDebInfo)
# TAVEL_CMAKE_ARGS    further arguments for cmake; a change of these or of the type reconfigures
# TAVEL_PACKAGES      "run": only what building and running the program needs (run.sh), without
#                     the benchmarks; "deb": that and what building the package needs
#                     (package.sh); anything else: all of it, and what the tests need
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the program (a virtual X server when there is no display, the fonts that
# stand in for the window descriptions' fonts, the Wayland platform, Qt's own translations).
RUN_PACKAGES=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins qt6-wayland qt6-translations-l10n
  libgl-dev libxcb1-dev libfontconfig-dev libical-dev fonts-liberation fonts-comic-neue
  xvfb xauth x11-utils)
# Building the Debian package and checking it.
DEB_PACKAGES=(dpkg-dev debhelper lintian)
# Testing and benchmarking.
TEST_PACKAGES=(clang-format libbenchmark-dev
  xdotool faketime imagemagick openbox wmctrl desktop-file-utils appstream procps
  dbus-daemon dbus-bin dunst at-spi2-core python3-pyatspi weston xwayland
  python3-icalendar gir1.2-ical-3.0 python3-gi
  syncthing curl jq iproute2 strace python3-xlib radicale vdirsyncer khal
  qt6-gtk-platformtheme gnome-themes-extra qt6ct tesseract-ocr
  clang libfuzzer-14-dev libclang-rt-14-dev)
case "${TAVEL_PACKAGES:-}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  deb) PACKAGES=("${RUN_PACKAGES[@]}" "${DEB_PACKAGES[@]}") ;;
  *) PACKAGES=("${RUN_PACKAGES[@]}" "${DEB_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
esac

install_missing() {
  if ! command -v dpkg-query >/dev/null; then
    echo "setup: no dpkg on this machine, so nothing is installed: only configuring and building." >&2
    echo "setup: building and testing need these (Debian 12 names): ${PACKAGES[*]}" >&2
    return 0
  fi
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "setup: missing ${missing[*]}; run as root, or install sudo, to install them" >&2
      exit 1
    }
    # Never wait for a password nobody will type: an unattended run fails at once instead.
    sudo -n true 2>/dev/null || {
      echo "setup: missing ${missing[*]}; sudo wants a password: run 'sudo -v' first, or run as root" >&2
      exit 1
    }
    sudo=(sudo -n)
  fi
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # sudo starts from a clean environment: the variable has to travel on its command line.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The arguments of the last configure are kept beside the build, so a changed build type, a
# changed TAVEL_CMAKE_ARGS or another source folder (a copied checkout, whose build folder came
# along) configures afresh instead of building with the old cache.
configure() {
  local extra=()
  read -ra extra <<<"${TAVEL_CMAKE_ARGS:-}"
  [ "${TAVEL_PACKAGES:-}" = run ] && extra=(-DTAVEL_BUILD_BENCH=OFF "${extra[@]}")
  mkdir -p "$BUILD_DIR"
  local args=(-S "$(pwd -P)" -B "$(cd "$BUILD_DIR" && pwd -P)" -G Ninja
    -DCMAKE_BUILD_TYPE="${TAVEL_BUILD_TYPE:-RelWithDebInfo}" "${extra[@]}")
  local stamp="$BUILD_DIR/tavel-configure-args" wanted
  wanted="$(printf '%s\n' "${args[@]}")"
  if [ -f "$BUILD_DIR/build.ninja" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" == "$wanted" ]; then
    return 0
  fi
  # Other arguments than last time: values they no longer set must not linger in the cache.
  if [ -f "$stamp" ]; then
    cmake --fresh "${args[@]}"
  else
    cmake "${args[@]}"
  fi
  printf '%s\n' "$wanted" >"$stamp"
}

install_missing
[ "${1:-}" = --install-only ] && exit 0
BUILD_DIR="${TAVEL_BUILD_DIR:-build}"
configure
TARGETS=()
(($#)) && TARGETS=(--target "$@")
cmake --build "$BUILD_DIR" -j"$(nproc)" "${TARGETS[@]}"
