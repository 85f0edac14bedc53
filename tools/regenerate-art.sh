#!/usr/bin/env bash
# Rebuilds the art generator and rewrites every picture and the page sound in resources/.
# The outputs are committed; run this only after changing tools/artgen/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVEL_ART_BUILD_DIR:-$root/build-artgen}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVEL_BUILD_TOOLS=ON -DTAVEL_BUILD_TESTS=OFF -DTAVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tavel_artgen -j2

QT_QPA_PLATFORM=offscreen "$build/tools/artgen/tavel_artgen" "$root/resources"
