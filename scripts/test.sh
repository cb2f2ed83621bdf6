#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/test   the program and its tests with AddressSanitizer and UBSan,
#                warnings as errors, plus the format check
#   build/tsan   the integration tests with ThreadSanitizer
#   build/bench  the benchmarks and the program in Release (built, not run;
#                bench/idle_cpu.sh measures the program there)
#   build/fuzz   the libFuzzer targets (clang), each run for a short while
#                from its seed corpus under fuzz/corpus/
# Each phase prints its wall and CPU time, and a summary closes the run.
# With QM_PRUNE_BUILDS=1 (CI sets it) each build tree but its test results
# is removed once its phase has passed, so a run needs the disk of one tree
# at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export TZ=Asia/Hong_Kong
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Every tree here is built once from scratch, where unity builds pay.
debug=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQM_UNITY=ON)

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

configure_test() { cmake -S . -B build/test "${debug[@]}" -DQM_SANITIZE=ON -DQM_WERROR=ON; }
build_test() { cmake --build build/test -j "$jobs"; }
run_tests() { ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300; }

tsan() {
  cmake -S . -B build/tsan "${debug[@]}" -DQM_TSAN=ON -DQM_WERROR=ON -DQM_GUI=OFF
  cmake --build build/tsan -j "$jobs" --target qm_integration_tests
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 300 -L integration
}

bench() {
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_UNITY=ON
  cmake --build build/bench -j "$jobs"
}

fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_TESTS=OFF -DQM_GUI=OFF -DQM_FUZZ=ON -DQM_UNITY=ON
  cmake --build build/fuzz -j "$jobs"
  bash scripts/fuzz.sh build/fuzz
}

# prune <tree>: frees a finished phase's build tree when asked to; the test
# results stay.
prune() {
  if [[ ${QM_PRUNE_BUILDS:-0} == 1 ]]; then
    find "build/$1" -mindepth 1 -maxdepth 1 ! -name test-results -exec rm -rf {} +
  fi
}

phase deps bash scripts/deps.sh
phase configure configure_test
phase build build_test
phase tests run_tests
prune test
phase tsan tsan
prune tsan
phase bench bench
prune bench
if [[ -f fuzz/CMakeLists.txt ]]; then
  phase fuzz fuzz
  prune fuzz
fi
printf '%s\n' "Phase times:" "${summary[@]}"
echo "All tests passed."
