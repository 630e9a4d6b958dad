#!/usr/bin/env bash
# Installs the Debian packages (and npm packages) the project needs, by named
# set. The single source of truth for the machine's set-up: non-interactive,
# uses sudo only when not root, silent when all is present.
#
#   bash scripts/install-deps.sh             every set (what the tests need)
#   bash scripts/install-deps.sh demo        only building and playing the demo
#                                            (scripts/demo.sh)
#   bash scripts/install-deps.sh demo web    several sets
#
# Sets:
#   demo     compiler, CMake and Ninja, the demo's libraries, the picture and
#            music generators' libraries and fonts
#   capture  the capture tool and demo-tool (LINDORIA_CAPTURE): libmikmod
#            renders their music, ffmpeg encodes the videos, lld links
#            demo-tool's rebuilds; also the music analysis' libmikmod
#   test     test and benchmark libraries, the music analysis' FFTW, the music
#            checkers, the virtual X server, the package's checks, a fresh
#            Debian root for its test, and the other tools the tests use
#   package  the Debian package (which holds the capture tool: with the
#            capture set): shlibs dependencies, manual pages
#   web      the browser build (emscripten, stb_image) and its headless
#            browser, with npm's packages of web/package-lock.json
#   windows  the Windows zip: MinGW-w64, the tools that build its libraries
#            from Debian's source packages, and Wine for its tests
#   all      every set above (the default)
set -euo pipefail

set_demo=(
  build-essential cmake ninja-build pkg-config
  libsdl1.2-compat-dev libsdl-mixer1.2-dev libpng-dev libgtk2.0-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-dejavu-extra fonts-lobster fonts-league-spartan
)
set_capture=(libmikmod-dev ffmpeg lld)
set_test=(
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libxmp-dev libopenmpt-dev openmpt123 libfftw3-dev
  xvfb xauth xdotool x11-utils imagemagick pngcheck sox openbox
  lintian desktop-file-utils debootstrap procps
)
set_package=(dpkg-dev help2man)
# stb_image is the browser build's PNG reader; its tests run natively too.
set_web=(emscripten chromium libstb-dev)
# The Windows zip (scripts/windows.sh, which also takes the package set's
# dpkg-dev for apt-get source): MinGW-w64, the tools that build the
# libraries from Debian's source packages (and the native programs their
# builds run), zlib built for Windows, ATK's headers for the ATK stand-in,
# zip, and Wine to test the result, with Wine's own fonts (Tahoma, which the
# zip's gtkrc names and Windows has; libwine recommends them, and recommends
# are not installed here). procps: ps, with which a stopped run finds the
# processes it started.
set_windows=(
  g++-mingw-w64-x86-64 patch xz-utils meson ninja-build autoconf automake libtool gettext procps
  python3 libglib2.0-dev-bin libgdk-pixbuf2.0-bin gtk-update-icon-cache libz-mingw-w64-dev libatk1.0-dev
  zip unzip wine wine64 fonts-wine
)

sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(all)
packages=()
web=0
for s in "${sets[@]}"; do
  case "$s" in
    all) packages+=("${set_demo[@]}" "${set_capture[@]}" "${set_test[@]}" "${set_package[@]}" "${set_web[@]}"
                    "${set_windows[@]}"); web=1 ;;
    demo) packages+=("${set_demo[@]}") ;;
    capture) packages+=("${set_capture[@]}") ;;
    test) packages+=("${set_test[@]}") ;;
    package) packages+=("${set_package[@]}") ;;
    web) packages+=("${set_web[@]}"); web=1 ;;
    windows) packages+=("${set_windows[@]}") ;;
    *) echo "install-deps.sh: no set named '$s' (demo, capture, test, package, web, windows, all)" >&2; exit 2 ;;
  esac
done
# Node.js and npm, unless the machine has them already (emscripten needs node).
[ $web -eq 0 ] || command -v npm >/dev/null || packages+=(nodejs npm)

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
if [ $web -eq 1 ]; then
  dir="$(dirname "$0")/../web"
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"; then
    echo "Installing npm packages of web/package-lock.json"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"
  fi
fi
