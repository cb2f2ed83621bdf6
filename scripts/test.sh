#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/test   the program and its tests with AddressSanitizer and UBSan
#   build/bench  the benchmarks in Release (built, not run)
#   build/fuzz   the libFuzzer targets (clang), each run for a short while
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh

jobs=$(nproc)
export TZ=Asia/Hong_Kong
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_GUI=OFF -DQM_BENCH=ON
cmake --build build/bench -j "$jobs"

if [[ -f fuzz/CMakeLists.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_TESTS=OFF -DQM_GUI=OFF -DQM_FUZZ=ON
  cmake --build build/fuzz -j "$jobs"
  bash scripts/fuzz.sh build/fuzz
fi
echo "All tests passed."
