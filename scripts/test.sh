#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build (build/, the CMake preset "everything": the tests,
#      the benchmarks, the capture tool and the music analysis, whatever
#      scripts/demo.sh left off), the browser build (build-web/, the preset
#      "web", from the pictures and music of build/), and the ctest suite,
#      the browser test included; the tests on a fresh Debian 12 root
#      (label "fresh-root") are left to CI (.ci/run);
#   2. the sanitizer build (build-asan/, the preset "sanitizers":
#      AddressSanitizer and UndefinedBehaviorSanitizer) and the suites
#      labelled "sanitize".
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/install-deps.sh

# The presets build with Ninja: a build directory that an older set-up
# configured for Make is configured anew (its objects are built again).
for dir in build build-asan; do
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
done
cmake --preset everything >/dev/null
cmake --build --preset everything -j"$jobs"
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
LINDORIA_REQUIRE_WEB_BUILD=1 ctest --test-dir build --output-on-failure -j"$jobs" -LE fresh-root

# The demo keeps its pictures and surfaces until the process ends by design,
# so leak reports would be noise: AddressSanitizer checks memory access only
# (the preset's build and the tests' environment turn leak detection off).
cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L sanitize
