#!/usr/bin/env bash
# Runs the window and program test programs of a built tree again and again
# with the machine at twice its CPUs in load, as the busiest CI machine would
# be: one spinning process per CPU, and a parallel build beside them (the
# tree's own compile units compiled again, to nowhere, one a CPU). Each run
# shuffles the cases with a seed of its own; every failed case is reported
# with its program and the seed that repeats its order:
#   GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=<seed> ctest --test-dir <tree> -R <program>
#   scripts/load-tests.sh [--runs N] [--tests REGEX] [build/dev]
#     --runs N       how many runs (default 10)
#     --tests REGEX  ctest's -R for the programs to run (default: the window
#                    folders' programs and the whole-program tests)
# Logs of the runs stay in <tree>/test-results/load/. Exits non-zero when a
# run failed. The load ends with the script, also when it is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
tests='^qm_(gui|app|wiring|traderapi_app|orderrelay_app|platform_(chart|web|basic)|[a-z]+_ui)_tests'
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --tests) tests=$2; shift 2 ;;
    -*) echo "usage: $0 [--runs N] [--tests REGEX] [build tree]" >&2; exit 2 ;;
    *) break ;;
  esac
done
tree=${1:-build/dev}
if [[ ! -f $tree/CTestTestfile.cmake ]]; then
  echo "$tree is not a built tree with tests" >&2
  exit 2
fi
cpus=$(nproc)
logs=$tree/test-results/load
mkdir -p "$logs"
export TZ=Asia/Hong_Kong QT_QPA_PLATFORM=offscreen GTEST_SHUFFLE=1

# The load: process groups of their own, ended (each by its id) on exit.
load=()
stop_load() {
  local pid
  for pid in "${load[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
}
trap stop_load EXIT
# The build: the tree's compile commands with their output sent nowhere,
# without the compiler cache, run over and over.
commands=$(mktemp)
commands=$(realpath "$commands")
ninja -C "$tree" -t commands | grep -E -- ' -c [^ ]+\.(cpp|cxx)$' |
  sed -E 's/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+/ -o \/dev\/null/' >"$commands"
if [[ ! -s $commands ]]; then
  echo "no compile commands found in $tree" >&2
  exit 2
fi
for ((i = 0; i < cpus; i++)); do
  setsid bash -c 'while :; do :; done' &
  load+=($!)
done
# build_load <tree> <commands> <cpus>: the parallel build, endlessly.
build_load() {
  cd "$1"
  while :; do
    CCACHE_DISABLE=1 xargs -d '\n' -P "$3" -n 1 sh -c 'eval "$0"' <"$2" >/dev/null 2>&1 || true
  done
}
setsid bash -c "$(declare -f build_load); build_load \"\$@\"" build_load "$tree" "$commands" "$cpus" &
load+=($!)
sleep 20
echo "Load: $cpus spinning processes and a $cpus-way build; load average now $(cut -d' ' -f1 /proc/loadavg) on $cpus CPUs"

failed_runs=0
for ((run = 1; run <= runs; run++)); do
  seed=$((RANDOM % 99999 + 1))
  log=$logs/run-$run-seed-$seed.log
  start=$SECONDS
  status=0
  GTEST_RANDOM_SEED=$seed ctest --test-dir "$tree" -R "$tests" --output-on-failure -j $((cpus * 2)) --timeout 900 \
    >"$log" 2>&1 || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no ctest summary")
  echo "run $run (GTEST_RANDOM_SEED=$seed): $summary, $((SECONDS - start)) s, load $(cut -d' ' -f1 /proc/loadavg)"
  if ((status != 0)); then
    failed_runs=$((failed_runs + 1))
    # The failed cases as GoogleTest names them, and the programs as ctest does.
    grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u | sed "s/^/  seed $seed: /" || true
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed "s/^\s*/  seed $seed: program /" || true
    echo "  log: $log"
  fi
done
rm -f "$commands"
echo "$((runs - failed_runs)) of $runs runs clean"
((failed_runs == 0))
