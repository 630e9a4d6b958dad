#!/usr/bin/env bash
# Installs what is missing and makes the Debian package,
# build/package/lindoria_<version>_<arch>.deb, then prints how to install it.
# Only the demo, capture and package sets of scripts/install-deps.sh are
# installed: a new build directory is configured for the programs and the
# package alone (no tests, benchmarks or music analysis); one that exists
# keeps its other options, with the capture tool, which the package holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo capture package
options=()
[ -f build/CMakeCache.txt ] || options=(-DLINDORIA_TESTS=OFF -DLINDORIA_BENCH=OFF -DLINDORIA_MUSIC_ANALYSIS=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLINDORIA_CAPTURE=ON "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target deb
deb=$(ls build/package/lindoria_*.deb)
echo "Install it with: sudo apt install ./$deb"
