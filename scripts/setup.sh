#!/usr/bin/env bash
# Installs what is missing (Debian 12; as root, or through sudo), configures the build directory
# and builds. Quick when everything is there already.
#   bash scripts/setup.sh [target...]    builds only the named targets; everything without one
# TAVEL_BUILD_DIR     build directory (build)
# TAVEL_BUILD_TYPE    CMake build type (RelWithDebInfo)
# TAVEL_CMAKE_ARGS    further arguments for cmake; a change of these or of the type reconfigures
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins libgl-dev libxcb1-dev libfontconfig-dev
  libbenchmark-dev fonts-liberation fonts-comic-neue
  xvfb xauth x11-utils xdotool faketime imagemagick openbox wmctrl
  desktop-file-utils appstream procps
  dbus-daemon at-spi2-core python3-pyatspi weston xwayland qt6-wayland
  syncthing curl jq iproute2)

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
    sudo=(sudo)
  fi
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # sudo starts from a clean environment: the variable has to travel on its command line.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The arguments of the last configure are kept beside the build, so a changed build type or a
# changed TAVEL_CMAKE_ARGS configures afresh instead of building with the old cache.
configure() {
  local extra=()
  read -ra extra <<<"${TAVEL_CMAKE_ARGS:-}"
  local args=(-S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${TAVEL_BUILD_TYPE:-RelWithDebInfo}"
    "${extra[@]}")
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
BUILD_DIR="${TAVEL_BUILD_DIR:-build}"
configure
TARGETS=()
(($#)) && TARGETS=(--target "$@")
cmake --build "$BUILD_DIR" -j"$(nproc)" "${TARGETS[@]}"
