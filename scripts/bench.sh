#!/usr/bin/env bash
# Runs every Google Benchmark binary of the release build; with --smoke only briefly, to keep
# them working. Without --smoke the batch comparison scripts under bench/ run as well.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
for binary in build-release/bench/*/bench_*; do
  [ -x "$binary" ] || continue
  echo "== $binary"
  if [ $smoke = 1 ]; then
    "$binary" --benchmark_min_time=0.01
  else
    "$binary"
  fi
done
for script in bench/*/*.sh; do
  # The peers are what the batch script compares with, not benchmarks of their own.
  [ -f "$script" ] && [ "$(dirname "$script")" != bench/peers ] || continue
  echo "== $script"
  if [ $smoke = 1 ]; then
    bash "$script" --smoke
  else
    bash "$script"
  fi
done
