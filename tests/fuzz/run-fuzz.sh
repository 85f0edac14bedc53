#!/usr/bin/env bash
# Runs the fuzz targets of a build (-DTAVEL_FUZZ=ON): each first over every file of its corpus,
# whole, then for a number of runs of new inputs grown from that corpus. One line of figures per
# target; fails when any target finds a crash, a hang, a leak or a sanitizer report, and names
# the input, kept in the output folder.
#   tests/fuzz/run-fuzz.sh <build dir> <runs> [target...]     (all targets without one)
# fuzz_day_page_at_bound reads and writes a megabyte a run: it takes a hundredth of the runs.
# FUZZ_OUT     where new inputs and findings go (a temporary folder, removed when nothing was found)
# FUZZ_SECONDS stop each target after this long even before its runs (0: no limit)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="${1:?build folder}"
RUNS="${2:?number of runs}"
shift 2
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=(text_lines day_page conflict_copies ini stored_form sync_names
  instance_message command_line day_page_at_bound)

# The longest input each target is given: past what its reader meets, and short enough to stay
# quick (the day files' bound is reached by fuzz_day_page's own growing of its input).
max_len() {
  case "$1" in
    sync_names) echo 300 ;;
    instance_message | command_line) echo 1024 ;;
    stored_form) echo 16384 ;;
    day_page_at_bound) echo 512 ;;
    *) echo 4096 ;;
  esac
}

OUT="${FUZZ_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/tavel-fuzz-run.XXXXXX")}"
mkdir -p "$OUT"
# Saves are flushed to disk: a folder in memory keeps the runs quick.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_LOGGING_RULES="tavel.*=false"

failed=0
printf '%-24s %12s %8s %10s %7s %7s %7s  %s\n' target runs seconds exec/s cov ft corpus findings
for t in "${TARGETS[@]}"; do
  name="fuzz_${t#fuzz_}"
  bin="$BUILD/tests/fuzz/$name"
  corpus="$HERE/corpus/$name"
  work="$OUT/$name"
  mkdir -p "$work"
  log="$OUT/$name.log"
  status=0
  # Every seed and regression whole, as they were written.
  "$bin" -rss_limit_mb=4096 "$corpus"/* >"$log" 2>&1 || status=$?
  runs="$RUNS"
  [ "$name" = fuzz_day_page_at_bound ] && runs=$(((RUNS + 99) / 100))
  start=$(date +%s.%N)
  if [ "$status" = 0 ]; then
    "$bin" -runs="$runs" -max_len="$(max_len "${t#fuzz_}")" -timeout=20 -rss_limit_mb=4096 \
      -max_total_time="${FUZZ_SECONDS:-0}" -print_final_stats=1 -artifact_prefix="$OUT/$name-" \
      "$work" "$corpus" >>"$log" 2>&1 || status=$?
  fi
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d" " -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d" " -f2 || true)
  units=$(find "$work" -type f | wc -l)
  findings=$(find "$OUT" -maxdepth 1 -name "$name-*" -type f | wc -l)
  printf '%-24s %12s %8s %10s %7s %7s %7s  %s\n' "$name" "${runs:-?}" "$seconds" "${speed:-?}" \
    "${cov:-?}" "${ft:-?}" "$units" "$findings"
  if [ "$status" != 0 ] || [ "$findings" != 0 ]; then
    failed=1
    echo "fuzz: $name failed (status $status); its log: $log" >&2
    grep -E 'property broken|ERROR|SUMMARY|Test unit written' "$log" | head -8 >&2 || true
  fi
done
if [ "$failed" = 0 ] && [ -z "${FUZZ_OUT:-}" ]; then
  rm -rf "$OUT"
elif [ "$failed" != 0 ]; then
  echo "fuzz: keep each finding as tests/fuzz/corpus/<target>/regression-<what it shows>" >&2
fi
exit "$failed"
