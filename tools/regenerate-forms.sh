#!/usr/bin/env bash
# Rebuilds the About window's animation frames (resources/anim/*.frm) from tools/formgen.
# Usage: tools/regenerate-forms.sh [contact-sheet.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FORMGEN_BUILD_DIR:-$root/build-formgen}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVEL_BUILD_TOOLS=ON \
  -DTAVEL_BUILD_TESTS=OFF -DTAVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tavel_formgen -j2
mkdir -p "$root/resources/anim"
args=("$root/resources/anim")
if [[ $# -ge 1 ]]; then args+=(--sheet "$1"); fi
QT_QPA_PLATFORM=offscreen "$build/tools/formgen/tavel_formgen" "${args[@]}"
