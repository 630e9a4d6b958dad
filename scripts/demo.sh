#!/usr/bin/env bash
# Installs what is missing, builds the demo with its data and starts it.
# Arguments are passed to the program; DEMO=demo-direct picks another one.
# Only what building and playing the demo needs is installed (the demo set of
# scripts/install-deps.sh), and a new build directory is configured for the
# demo alone: no tests, benchmarks, capture tool or music analysis. A build
# directory that exists keeps its options.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
options=()
[ -f build/CMakeCache.txt ] || options=(-DLINDORIA_TESTS=OFF -DLINDORIA_BENCH=OFF -DLINDORIA_CAPTURE=OFF
                                        -DLINDORIA_MUSIC_ANALYSIS=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
program=${DEMO:-demo}
cmake --build build -j"$(nproc)" --target "$program"
cd build/bin
exec "./$program" "$@"
