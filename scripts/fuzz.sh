#!/usr/bin/env bash
# Runs every libFuzzer target in the given build folder for a short, bounded
# time, starting from its seed corpus in fuzz/corpus/<target>/ (read, never
# written: new inputs go to a scratch folder). FUZZ_SECONDS (default 20) is
# each target's time; FUZZ_JOBS targets (default: one a core) run at once,
# each on one core, so the phase takes about the targets' time divided by
# the cores. A target that fails has its output printed and fails the run,
# after the others finished; its crashing input is kept in
# <build>/test-results/fuzz-artifacts/ (which a pruned tree keeps). Each
# target's line tells how many inputs it ran. The targets' settings and data
# homes (fuzz/Fuzzkit.h) go to memory (/dev/shm) where the machine has it:
# the settings are written through to the disk, which a busy disk turns into
# most of an input's time.
#   scripts/fuzz.sh [build/test]
#   scripts/fuzz.sh --minimise [build/test]   rebuild the seed corpora: fuzz each
#                                             target a while, keep a minimal set
set -euo pipefail
cd "$(dirname "$0")/.."
minimise=0
if [[ ${1:-} == --minimise ]]; then
  minimise=1
  shift
fi
build=${1:-build/test}
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
artifacts=$build/test-results/fuzz-artifacts
shopt -s nullglob
fuzz_tmp=
if [[ -d /dev/shm && -w /dev/shm ]]; then
  fuzz_tmp=$(mktemp -d /dev/shm/qm-fuzz-XXXXXX)
  export TMPDIR=$fuzz_tmp
  trap 'rm -rf "$fuzz_tmp"' EXIT
fi

# run_target <target> <log>: one bounded run from the target's seeds.
run_target() {
  local target=$1 log=$2 name seeds scratch status=0
  name=$(basename "$target")
  seeds=fuzz/corpus/$name
  mkdir -p "$seeds" "$artifacts"
  scratch=$(mktemp -d)
  echo "Fuzzing $name for ${seconds}s from $(find "$seeds" -type f | wc -l) seeds" >"$log"
  "$target" -max_total_time="$seconds" -max_len=70000 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$scratch" "$seeds" >>"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  return "$status"
}

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [[ -x $target ]] && targets+=("$target")
done

if ((minimise)); then
  for target in "${targets[@]}"; do
    name=$(basename "$target")
    seeds=fuzz/corpus/$name
    mkdir -p "$seeds"
    scratch=$(mktemp -d)
    echo "Growing the seed corpus of $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$scratch" "$seeds" 2>/dev/null
    fresh=$(mktemp -d)
    "$target" -merge=1 -max_len=4096 "$fresh" "$scratch" "$seeds" 2>/dev/null
    rm -rf "$seeds" "$scratch"
    mv "$fresh" "$seeds"
    echo "$name: $(find "$seeds" -type f | wc -l) seeds, $(du -sk "$seeds" | cut -f1) KiB"
  done
  exit 0
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs" ${fuzz_tmp:+"$fuzz_tmp"}' EXIT
declare -A running=()
failed=()
# finish <pid> <status>: reports the target that ran as that process.
finish() {
  local pid=$1 status=$2 name=${running[$1]}
  unset "running[$pid]"
  if ((status == 0)); then
    head -n1 "$logs/$name"
    echo "$name: clean, $(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name") inputs"
  else
    cat "$logs/$name"
    echo "$name: FAILED"
    failed+=("$name")
  fi
}
for target in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do
    status=0
    wait -n -p done_pid "${!running[@]}" || status=$?
    finish "$done_pid" "$status"
  done
  name=$(basename "$target")
  run_target "$target" "$logs/$name" &
  running[$!]=$name
done
while ((${#running[@]} > 0)); do
  status=0
  wait -n -p done_pid "${!running[@]}" || status=$?
  finish "$done_pid" "$status"
done
if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
