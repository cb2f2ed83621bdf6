#!/usr/bin/env bash
# Runs every libFuzzer target in the given build folder for a short, bounded time.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-20}
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [[ -x $target ]] || continue
  corpus=$(mktemp -d)
  echo "Fuzzing $(basename "$target") for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=70000 -print_final_stats=0 "$corpus"
  rm -rf "$corpus"
done
