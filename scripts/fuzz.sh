#!/usr/bin/env bash
# Runs every libFuzzer target in the given build folder for a short, bounded
# time, starting from its seed corpus in fuzz/corpus/<target>/ (read, never
# written: new inputs go to a scratch folder).
#   scripts/fuzz.sh [build/fuzz]
#   scripts/fuzz.sh --minimise [build/fuzz]   rebuild the seed corpora: fuzz each
#                                             target a while, keep a minimal set
set -euo pipefail
cd "$(dirname "$0")/.."
minimise=0
if [[ ${1:-} == --minimise ]]; then
  minimise=1
  shift
fi
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-20}
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [[ -x $target ]] || continue
  name=$(basename "$target")
  seeds=fuzz/corpus/$name
  mkdir -p "$seeds"
  scratch=$(mktemp -d)
  if ((minimise)); then
    echo "Growing the seed corpus of $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$scratch" "$seeds" 2>/dev/null
    fresh=$(mktemp -d)
    "$target" -merge=1 -max_len=4096 "$fresh" "$scratch" "$seeds" 2>/dev/null
    rm -rf "$seeds"
    mv "$fresh" "$seeds"
    echo "$name: $(find "$seeds" -type f | wc -l) seeds, $(du -sk "$seeds" | cut -f1) KiB"
  else
    echo "Fuzzing $name for ${seconds}s from $(find "$seeds" -type f | wc -l) seeds"
    "$target" -max_total_time="$seconds" -max_len=70000 -print_final_stats=0 "$scratch" "$seeds"
  fi
  rm -rf "$scratch"
done
