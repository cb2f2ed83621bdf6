#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in three
# build trees that each compile the code once:
#   build/test   clang with AddressSanitizer and UBSan, warnings as errors:
#                the program, every test program (run shuffled), the format
#                check and the libFuzzer targets, each run for a short while
#                from its seed corpus under fuzz/corpus/ (the logic libraries
#                carry the fuzzer's coverage)
#   build/tsan   clang, the integration tests with ThreadSanitizer
#   build/bench  GCC, the program in Release as a user builds it, warnings as
#                errors, and the benchmarks, each run for one short round so
#                that one that crashes fails the run (scripts/bench-smoke.sh;
#                their figures are measured apart, e.g. bench/idle_cpu.sh)
# Each phase prints its wall and CPU time, and a summary closes the run
# (scripts/ci-time.sh times the whole run on two cores).
# The test programs run in an order shuffled with one seed per run, printed
# first; GTEST_RANDOM_SEED=<seed> repeats a run's order.
# With QM_PRUNE_BUILDS=1 (CI sets it) each build tree but its test results
# and timing records is removed once its phases have passed, so a run needs
# the disk of one tree at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export TZ=Asia/Hong_Kong
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
# Every tree here is built once from scratch, where unity builds pay; line
# tables are all a sanitizer's report needs of the debug information.
debug=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQM_UNITY=ON)
clang=(env CC=clang-16 CXX=clang++-16)

summary=()
# phase <name> <command>...: runs the command and reports its times.
phase() {
  local name=$1 timing
  shift
  echo "=== $name"
  timing=$(mktemp)
  local TIMEFORMAT="%R %U %S"
  { time "$@" 2>&3 3>&-; } 3>&2 2>"$timing"
  local line
  line=$(awk -v name="$name" '{ printf "%-10s %8.1f s wall %8.1f s CPU (%.1f user, %.1f sys)", name, $1, $2 + $3, $2, $3 }' "$timing")
  rm -f "$timing"
  echo "=== $line"
  summary+=("$line")
}

configure_test() {
  "${clang[@]}" cmake -S . -B build/test "${debug[@]}" -DQM_SANITIZE=ON -DQM_WERROR=ON -DQM_FUZZ=ON
}
build_test() { cmake --build build/test -j "$jobs"; }
# The test programs spend most of their time waiting on sockets, timers and
# the browser engine's processes: two at a time per CPU keep the CPUs busy.
run_tests() { ctest --test-dir build/test --output-on-failure -j $((jobs * 2)) --timeout 300; }
fuzz() { FUZZ_JOBS=$jobs bash scripts/fuzz.sh build/test; }

# Its three shards wait on sockets as the other test programs do, so they all
# run at once.
tsan() {
  "${clang[@]}" cmake -S . -B build/tsan "${debug[@]}" -DQM_TSAN=ON -DQM_WERROR=ON -DQM_GUI=OFF
  cmake --build build/tsan -j "$jobs" --target qm_integration_tests
  ctest --test-dir build/tsan --output-on-failure -j $((jobs * 2)) --timeout 300 -L integration
}

release() {
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_UNITY=ON \
    -DQM_WERROR=ON
  cmake --build build/bench -j "$jobs"
  BENCH_JOBS=$jobs bash scripts/bench-smoke.sh build/bench
}

# prune <tree>: frees a finished tree when asked to; the test results and
# the records of where its time went (ninja's log, ctest's times, read by
# scripts/build-profile.sh) stay.
prune() {
  if [[ ${QM_PRUNE_BUILDS:-0} == 1 ]]; then
    find "build/$1" -mindepth 1 -maxdepth 1 ! -name test-results ! -name .ninja_log ! -name Testing -exec rm -rf {} +
  fi
}

echo "Test programs shuffled with GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED"
phase deps bash scripts/deps.sh
phase configure configure_test
phase build build_test
phase tests run_tests
phase fuzz fuzz
prune test
phase tsan tsan
prune tsan
phase release release
prune bench
printf '%s\n' "Phase times:" "${summary[@]}"
echo "All tests passed."
