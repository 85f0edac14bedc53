#!/usr/bin/env bash
# The long fuzzing run: builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs each for RUNS inputs (ten
# million unless told), then prints runs, time, executions per second, coverage and findings
# per target. The goal: no crash, hang, leak or sanitizer report.
#   bash bench/fuzz/run.sh [runs] [target...]
# FUZZ_SECONDS caps each target's time; FUZZ_OUT keeps the grown corpus and any findings there
# (default <build dir>-fuzz-out), to be read, reduced and kept as regressions.
set -euo pipefail
cd "$(dirname "$0")/../.."
RUNS="${1:-10000000}"
(($#)) && shift
BUILD_DIR="${TAVEL_BUILD_DIR:-build}-fuzz"
TAVEL_BUILD_DIR="$BUILD_DIR" TAVEL_BUILD_TYPE=RelWithDebInfo \
  TAVEL_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DTAVEL_FUZZ=ON -DTAVEL_BUILD_TESTS=OFF -DTAVEL_BUILD_BENCH=OFF" \
  bash scripts/setup.sh fuzz_targets
export FUZZ_OUT="${FUZZ_OUT:-$BUILD_DIR-out}"
exec bash tests/fuzz/run-fuzz.sh "$BUILD_DIR" "$RUNS" "$@"
