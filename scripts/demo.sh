#!/usr/bin/env bash
# Installs what is missing, builds the demo with its data and starts it.
# Arguments are passed to the program; DEMO=demo-direct picks another one.
# Only what building and playing the demo needs is installed (the demo set of
# scripts/install-deps.sh), and a new build directory is configured for the
# demo alone (the CMake preset "demo": no tests, benchmarks, capture tool or
# music analysis). A build directory that exists keeps its options.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
if [ -f build/CMakeCache.txt ]; then cmake -S . -B build >/dev/null; else cmake --preset demo >/dev/null; fi
program=${DEMO:-demo}
cmake --build build -j"$(nproc)" --target "$program"
cd build/bin
exec "./$program" "$@"
