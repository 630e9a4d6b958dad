#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and
# generate its data. The single source of truth for the machine's set-up:
# non-interactive, uses sudo only when not root, silent when all is present.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  # the demo's libraries
  libsdl1.2-compat-dev libsdl-mixer1.2-dev libpng-dev libgtk2.0-dev
  # data generation: pictures (cairo, pango, fonts) and music checks
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-dejavu-extra fonts-lobster fonts-league-spartan
  libmikmod-dev libxmp-dev libopenmpt-dev openmpt123 libfftw3-dev
  # stb_image: the PNG reader of the browser build (its tests run natively)
  libstb-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick pngcheck sox openbox
  # Windows headers check and video capture
  g++-mingw-w64-x86-64 ffmpeg
  # the Debian package: shlibs dependencies, checks, manual pages
  dpkg-dev lintian desktop-file-utils help2man
  # the browser build (emscripten) and its test in a headless browser
  emscripten chromium
)

# Node.js and npm, unless the machine has them already (emscripten needs node).
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm's packages of the browser build (web/package.json, pinned by its lock
# file): the page's music player and the browser test's driver. Installed
# again only when the lock file changes.
web="$(dirname "$0")/../web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
  echo "Installing npm packages of web/package-lock.json"
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$web/node_modules/.installed-lock.json"
fi
