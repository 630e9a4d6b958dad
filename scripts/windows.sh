#!/usr/bin/env bash
# Makes the Windows demo as a zip: build-win/lindoria-<version>-win64.zip.
#
#   bash scripts/windows.sh
#
# 1. Installs the Debian packages it needs (scripts/install-deps.sh, sets
#    demo, package and windows).
# 2. Cross-builds the libraries demo-win32.exe needs with MinGW-w64, from
#    Debian's source packages (apt-get source, pinned versions below) and the
#    small fixes in scripts/windows/patches. The built libraries are kept in a
#    cache outside the work tree, ~/.cache/lindoria/win64 (or
#    $LINDORIA_WIN_CACHE/win64, its key in .key); the key covers
#    scripts/windows/stack.sh (with the source versions) and cache.sh, the
#    patches, the ATK stand-in and the compilers' versions, so a second run
#    reuses them and only builds the demo. Runs on one cache take turns
#    (a lock beside it); Ctrl-C or SIGTERM ends every make and compiler of
#    the run, and a rerun goes on from the steps that had finished.
# 3. Builds the pictures and the music natively (build/, target data) and
#    demo-win32.exe with cmake/mingw-w64-x86_64.cmake against the cache.
# 4. Puts the exe, every DLL it loads, the data, a readme and the licences
#    into the zip.
# Each library's build output goes to build-win/logs/; only a line per step
# is printed, and the end of the log when a step fails.
set -euo pipefail
# shellcheck source=windows/cache.sh
. "$(dirname "$0")/windows/cache.sh"
default_signals "$0" "$@"
trap_signals
cd "$(dirname "$0")/.."
top=$PWD
here=$top/scripts/windows
jobs=$(nproc)


bash scripts/install-deps.sh demo package windows

host=x86_64-w64-mingw32
mkdir -p build-win/logs
logs=$top/build-win/logs

# --- The cache ---------------------------------------------------------------

compilers() {
  "$host-gcc" --version | head -n1
  "$host-g++" --version | head -n1
  dpkg-query -W -f='${Package} ${Version}\n' mingw-w64-x86-64-dev libz-mingw-w64-dev libatk1.0-dev
}
key=$( {
  compilers
  cat scripts/windows/stack.sh scripts/windows/cache.sh
  find scripts/windows/patches scripts/windows/atk -type f | LC_ALL=C sort | xargs cat
} | sha256sum | cut -c1-16)
# One tree per cache, built again in the same place for a new key. What it
# holds names none of its own paths (stack.sh): the tree can move.
cache=${LINDORIA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lindoria}
win=$cache/win64

# shellcheck source=windows/stack.sh
. "$here/stack.sh"
ensure_libraries
libs=$sysroot$prefix

# --- The pictures and the music: the native build's data ---------------------

# build/ is the native build; a new one is configured for the demo alone (the
# CMake preset "demo", as scripts/demo.sh does), and an existing one keeps its
# options.
native_data() {
  [ -f build/CMakeCache.txt ] || cmake --preset demo
  cmake --build build -j"$jobs" --target data
}
step data native_data

# --- demo-win32.exe ----------------------------------------------------------

# One time for the whole zip, the last commit's: the linker and strip write it
# into the exe's and DLLs' headers instead of the time of the build, and the
# zip's entries carry it, so that the same sources and libraries give the
# same zip.
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
export SOURCE_DATE_EPOCH=$epoch

demo_build() {
  cmake -S . -B build-win/demo -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DLINDORIA_MINGW_PREFIX="$libs" \
    -DLINDORIA_TESTS=OFF -DLINDORIA_BENCH=OFF -DLINDORIA_DATA=OFF
  # Every source again, so that a warning cannot hide in an older build.
  cmake --build build-win/demo --target clean
  cmake --build build-win/demo -j"$jobs" --target demo-win32
}
step demo-win32 demo_build
if grep -n 'warning:' "$logs/demo-win32.log" >&2; then
  echo "windows.sh: demo-win32.exe built with warnings (above)" >&2
  exit 1
fi
exe=build-win/demo/bin/demo-win32.exe

# --- The zip -------------------------------------------------------------------

version=$(sed -n 's/^project(lindoria VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build-win/stage
zip=build-win/lindoria-$version-win64.zip
rm -rf "$stage" "$zip"
mkdir -p "$stage/lindoria/bin" "$stage/lindoria/licenses"

# The DLLs a Windows system has (the exe may import nothing else that the zip
# does not bring): kernel, user interface, graphics, sound, shell, sockets,
# the C runtime.
windows_dll() {
  case "${1,,}" in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|comdlg32.dll|\
    comctl32.dll|winmm.dll|ws2_32.dll|msvcrt.dll|imm32.dll|dnsapi.dll|iphlpapi.dll|shlwapi.dll|\
    usp10.dll|msimg32.dll|winspool.drv|dsound.dll|ddraw.dll|dinput.dll|version.dll|setupapi.dll|\
    bcrypt.dll|crypt32.dll|rpcrt4.dll|uxtheme.dll|dwmapi.dll|gdiplus.dll|dwrite.dll|api-ms-win-*) return 0 ;;
  esac
  return 1
}

# Where a DLL named in an import table comes from: the libraries' prefix, the
# compiler's runtime, MinGW-w64's sysroot (zlib).
find_dll() {
  local f
  for f in "$libs/bin/$1" "$("$host-g++" -print-file-name="$1")" "/usr/$host/lib/$1" "/usr/$host/bin/$1"; do
    [ -f "$f" ] && { echo "$f"; return 0; }
  done
  return 1
}

imports() {
  "$host-objdump" -p "$1" | sed -n 's/^[ \t]*DLL Name: //p'
}

# Every DLL the exe loads, and the DLLs those load, breadth first.
copy_dlls() {
  local queue=("$exe") seen=" " file dll path
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}; queue=("${queue[@]:1}")
    for dll in $(imports "$file"); do
      case "$seen" in *" ${dll,,} "*) continue ;; esac
      seen="$seen${dll,,} "
      if path=$(find_dll "$dll"); then
        cp "$path" "$stage/lindoria/bin/$dll"
        queue+=("$path")
      elif ! windows_dll "$dll"; then
        echo "windows.sh: $file imports $dll, which is neither built nor a Windows DLL" >&2
        return 1
      fi
    done
  done
}
cp "$exe" "$stage/lindoria/bin/"
copy_dlls
"$host-strip" --strip-unneeded "$stage"/lindoria/bin/*.exe "$stage"/lindoria/bin/*.dll

cp -r build/data "$stage/lindoria/data"

# GTK's settings: it reads etc/gtk-2.0/gtkrc beside bin/.
install -D -m644 "$here/gtkrc" "$stage/lindoria/etc/gtk-2.0/gtkrc"

# The readme, with Windows line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/readme.txt" >"$stage/lindoria/readme.txt"

# Licences: each library's, the runtime's, and what each was built from.
licences() {
  local d=$stage/lindoria/licenses
  cp -r "$win/licenses/." "$d/"
  mkdir -p "$d/zlib" "$d/gcc-runtime" "$d/mingw-w64" "$d/atk"
  cp /usr/share/doc/libz-mingw-w64/copyright "$d/zlib/copyright"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$d/gcc-runtime/copyright"
  cp /usr/share/doc/mingw-w64-common/copyright "$d/mingw-w64/copyright"
  cp /usr/share/doc/libatk1.0-0/copyright "$d/atk/copyright"
  {
    echo "Where the libraries in bin/ come from"
    echo
    echo "Each DLL was cross-built with MinGW-w64 from the Debian source package"
    echo "named below (Debian 12, \"bookworm\"; apt-get source NAME=VERSION), with"
    echo "the changes listed after it. The same sources are available from any"
    echo "Debian mirror and from the Lindoria project on request."
    echo
    sed 's/=/ /' "$win/sources.txt"
    echo
    echo "Changes made for Windows:"
    local p
    for p in "$here"/patches/*.patch; do
      echo
      echo "$(basename "$p"):"
      sed -n '1,/^$/p' "$p" | sed '/^$/d; s/^Why: //; s/^/  /'
    done
    echo
    echo "zlib1.dll is Debian's libz-mingw-w64 $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)."
    echo "libstdc++-6.dll and libgcc_s_seh-1.dll are GCC's runtime, from Debian's"
    echo "gcc-mingw-w64 $(dpkg-query -W -f='${Version}' gcc-mingw-w64-base) (GPL with the GCC Runtime Library Exception)."
    echo "libatk-1.0-0.dll is not ATK: it is a stand-in of this project, built"
    echo "against the headers of Debian's libatk1.0-dev $(dpkg-query -W -f='${Version}' libatk1.0-dev); it offers no accessibility."
    echo "demo-win32.exe is built from this project's own sources."
  } | sed 's/$/\r/' >"$d/SOURCES.txt"
}
licences

# The same zip for the same files: sorted names, one time for all.
find "$stage" -exec touch -h -d "@$epoch" {} +
(cd "$stage" && find lindoria -type f | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$top/$zip")
echo "Made $zip ($(du -k "$zip" | cut -f1) KiB)"
