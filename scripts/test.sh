#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build (build/) and its whole ctest suite;
#   2. the sanitizer build (build-asan/, AddressSanitizer and
#      UndefinedBehaviorSanitizer) and the suites labelled "sanitize".
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The demo keeps its pictures and surfaces until the process ends by design,
# so leak reports would be noise: AddressSanitizer checks memory access only.
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINDORIA_ASAN=ON -DLINDORIA_UBSAN=ON \
  -DLINDORIA_BENCH=OFF -DLINDORIA_LAUNCHER=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L sanitize
