#!/usr/bin/env bash
# Installs what is missing, builds the demo with its data and starts it.
# Arguments are passed to the program; DEMO=demo-direct picks another one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
program=${DEMO:-demo}
cmake --build build -j"$(nproc)" --target "$program"
cd build/bin
exec "./$program" "$@"
