#!/usr/bin/env bash
# Installs what is missing, builds the browser build (and the native tools
# that make its pictures and music) and serves it on http://localhost:PORT/
# (8000 unless PORT is set) until interrupted. build-web/site is the folder
# to put on any static web host. Installs only the demo and web sets of
# scripts/install-deps.sh: a new native build directory is configured for the
# demo and its data alone (the CMake preset "demo": no tests, benchmarks,
# capture tool or music analysis); one that exists keeps its options.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo web
if [ -f build/CMakeCache.txt ]; then cmake -S . -B build >/dev/null; else cmake --preset demo >/dev/null; fi
cmake --build build -j"$(nproc)" --target data
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" --target lindoria-web lindoria-web_page
port=${PORT:-8000}
echo "Serving build-web/site on http://localhost:$port/ (Ctrl+C ends it)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
