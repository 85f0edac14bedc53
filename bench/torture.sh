#!/usr/bin/env bash
# The torture run over many seeds: each seed's verdict, its time and, for a failure, the first
# problems and the command that replays it. Needs a display with a window manager, as the e2e
# scripts do, and root (the programs and synchronisers run as nobody).
#   DISPLAY=:0 bash bench/torture.sh <path-to-tavel99> [first seed (1)] [seeds (20)] [operations (300)]
# A failed seed's record stays in ${TAVEL_TORTURE_KEEP:-/tmp}/tavel-torture-<seed>.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PROGRAM="${1:?usage: torture.sh <path-to-tavel99> [first seed] [seeds] [operations]}"
FIRST="${2:-1}" SEEDS="${3:-20}" OPS="${4:-300}"
passed=0 failed=0 skipped=0
for seed in $(seq "$FIRST" $((FIRST + SEEDS - 1))); do
  started="$(date +%s)"
  out="$(bash "$ROOT/tests/e2e/torture.sh" "$PROGRAM" "$ROOT" --seed "$seed" --ops "$OPS" 2>&1)"
  status=$?
  took=$(($(date +%s) - started))
  case "$status" in
    0)
      passed=$((passed + 1))
      echo "seed $seed: pass in $took s ($(grep -o '[0-9]* markers kept' <<<"$out"))"
      ;;
    77)
      skipped=$((skipped + 1))
      echo "seed $seed: skipped: $(tail -n 1 <<<"$out")"
      ;;
    *)
      failed=$((failed + 1))
      echo "seed $seed: FAIL in $took s"
      { grep -E '^FAIL' <<<"$out" || tail -n 3 <<<"$out"; } | head -n 12 | sed 's/^/  /'
      ;;
  esac
done
echo "torture bench: $SEEDS seeds of $OPS operations: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
