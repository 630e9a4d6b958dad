#!/usr/bin/env bash
# Installs what is missing and makes the Debian package,
# build/package/lindoria_<version>_<arch>.deb, then prints how to install it.
# Only the demo, capture and package sets of scripts/install-deps.sh are
# installed: a new build directory is configured for the programs and the
# package alone (the CMake preset "package": no tests, benchmarks or music
# analysis); one that exists keeps its other options, with the capture tool
# turned on, which the package holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo capture package
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DLINDORIA_CAPTURE=ON >/dev/null
else
  cmake --preset package >/dev/null
fi
cmake --build build -j"$(nproc)" --target deb
deb=$(ls build/package/lindoria_*.deb)
echo "Install it with: sudo apt install ./$deb"
