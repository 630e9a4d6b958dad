#!/usr/bin/env bash
# A fresh Debian 12 as a new user meets it: a minimal root made by
# debootstrap from the mirror of this machine's apt sources, with nothing of
# the project in it, and a test run in a throw-away copy of it:
#
#   fresh_root_test.sh package DEB
#       `apt-get install ./lindoria_<version>_<arch>.deb` in the root: apt
#       must choose sdl12-compat (libsdl1.2-compat-shim) for SDL 1.2, the
#       installed program must load it, and lindoria-direct must play the
#       whole demo headless and end by itself.
#   fresh_root_test.sh demo-set SOURCE_DIR
#       the demo command on a copy of the sources: `scripts/install-deps.sh
#       demo` must bring everything the demo's build needs and none of the
#       test libraries, and `scripts/demo.sh` must build the demo and play it
#       to its end. Prints how long the installation and the build took.
#
# The root is made once and kept outside the work tree, in
# $LINDORIA_ROOT_CACHE (default ~/.cache/lindoria/fresh-root), under a key of
# how it is made (debootstrap's version and arguments: variant, architecture,
# suite, mirror) and the mirror's current release file: when the mirror
# publishes a new release the key changes and the root is made again; roots
# under other keys are removed.
# Downloaded packages are kept beside it (apt checks each against the mirror's
# index; one apt at a time uses them). Needs root (debootstrap, chroot, a mount namespace), debootstrap and
# the network; without root it reports itself skipped (status 77).
set -euo pipefail

suite=bookworm
mode=${1:-}
arg=${2:-}
case "$mode" in
  package | demo-set) [ -n "$arg" ] || { echo "usage: $0 package DEB | demo-set SOURCE_DIR" >&2; exit 2; } ;;
  *) echo "usage: $0 package DEB | demo-set SOURCE_DIR" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a fresh root needs root (debootstrap, chroot)"
  exit 77
fi
command -v debootstrap >/dev/null || { echo "debootstrap is missing: run scripts/install-deps.sh" >&2; exit 1; }

fail() { echo "FAILED: $*" >&2; exit 1; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

# Debian's archive as this machine's apt sources name it: every source of the
# suite and its updates and security suites, main component.
arch=$(dpkg --print-architecture)
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' "Architecture: $arch" |
          awk -v s="$suite" '$2 == s || index($2, s "-") == 1' | sort -u)
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || fail "no source of Debian's $suite in this machine's apt sources"

release=$(wget -qO- "${mirror%/}/dists/$suite/InRelease") || fail "cannot read $suite's release file from the mirror"
recipe=(--variant=minbase --arch="$arch" "$suite")
key=$( { debootstrap --version; echo "${recipe[*]} $mirror"; echo "$release"; } | sha256sum | cut -c1-16)
cache=${LINDORIA_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lindoria/fresh-root}
mkdir -p "$cache/archives/partial"

# The root under this key, made when missing; one maker at a time.
exec 9>"$cache/lock"
flock 9
if [ ! -d "$cache/debian-12-$key" ]; then
  for old in "$cache"/debian-12-*; do
    [ -d "$old" ] && rm -rf --one-file-system "$old"
  done
  echo "Making a fresh Debian 12 root (debootstrap, minbase) from $mirror"
  start=$(now)
  rm -rf --one-file-system "$cache/debian-12-$key.new"
  debootstrap "${recipe[@]}" "$cache/debian-12-$key.new" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
  mv "$cache/debian-12-$key.new" "$cache/debian-12-$key"
  echo "Made in $(seconds "$start" "$(now)") s"
fi
flock -u 9

# A throw-away copy of the root, with this machine's sources and name server.
work=$(mktemp -d "${TMPDIR:-/tmp}/lindoria-fresh-root.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
start=$(now)
cp -a "$cache/debian-12-$key" "$work/root"
root=$work/root
awk '{ print "deb " $1 " " $2 " main" }' <<<"$sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "Copied the root in $(seconds "$start" "$(now)") s"

# Runs a shell script inside the root, with /proc and the package cache
# mounted in a mount namespace of its own (the mounts end with it).
in_root() {
  unshare --mount --propagation private bash -c '
    set -e
    mount -t proc proc "$1/proc"
    mount --bind "$2" "$1/var/cache/apt/archives"
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive /bin/bash -c "$3"' in_root "$root" "$cache/archives" "$1"
}
# The same, holding the lock of the kept packages, for apt's installations.
in_root_apt() {
  (flock 8 && in_root "$1") 8>"$cache/archives.lock"
}
installed() { in_root "dpkg-query -W -f='\${Status}' $1 2>/dev/null | grep -q 'install ok installed'"; }

for p in libsdl1.2-compat libsdl1.2-compat-shim libsdl1.2debian; do
  ! installed "$p" || fail "$p is installed before the test: the root is not fresh"
done

if [ "$mode" = package ]; then
  deb=$arg
  [ -f "$deb" ] || fail "no package $deb"
  cp "$deb" "$root/tmp/"
  start=$(now)
  # Recommends (ffmpeg, for videos) take no part in which SDL apt chooses.
  in_root_apt "apt-get update -qq && cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" \
    >"$work/install.log" 2>&1 || { tail -30 "$work/install.log" >&2; fail "apt-get install ./$(basename "$deb")"; }
  echo "Installed the package and its dependencies in $(seconds "$start" "$(now)") s"

  # sdl12-compat is what apt chose, not classic SDL 1.2.
  for p in libsdl1.2-compat-shim libsdl1.2-compat; do
    installed "$p" || fail "$p is not installed"
  done
  ! installed libsdl1.2debian || fail "classic SDL 1.2 (libsdl1.2debian) is installed"
  # ... and what the installed program loads.
  library=$(in_root 'ldd /usr/lib/lindoria/bin/demo-direct' | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
  [ -n "$library" ] || fail "demo-direct does not load libSDL-1.2.so.0"
  owner=$(in_root "dpkg -S \"\$(readlink -f $library)\"" | cut -d: -f1)
  [ "$owner" = libsdl1.2-compat ] || fail "libSDL-1.2.so.0 comes from $owner, not libsdl1.2-compat"
  echo "demo-direct loads $library from $owner"

  # The installed command plays the whole demo and ends by itself; the time
  # limit only guards against a hang.
  start=$(now)
  status=0
  in_root 'cd /tmp && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL12COMPAT_DEBUG_LOGGING=1 \
           timeout -k 30 900 lindoria-direct' >"$work/run.log" 2>&1 || status=$?
  cat "$work/run.log"
  [ $status -eq 0 ] || fail "lindoria-direct ended with status $status"
  grep -q '^INFO: sdl12-compat' "$work/run.log" || fail "lindoria-direct did not run on sdl12-compat"
  ! grep -q -e '^Error' -e '^Warning' "$work/run.log" || fail "lindoria-direct printed errors or warnings"
  echo "lindoria-direct played the demo to its end in $(seconds "$start" "$(now)") s"
else
  # The sources without build output, as a clone would have them.
  mkdir "$root/root/lindoria"
  tar -C "$arg" --exclude='./build*' --exclude=./web/node_modules --exclude=./.git -cf - . |
    tar -C "$root/root/lindoria" -xf -
  start=$(now)
  in_root_apt 'cd /root/lindoria && bash scripts/install-deps.sh demo' >"$work/install.log" 2>&1 ||
    { tail -30 "$work/install.log" >&2; fail "scripts/install-deps.sh demo"; }
  installed=$(now)
  size=$(in_root "dpkg-query -W -f='\${Installed-Size}\n' | awk '{ s += \$1 } END { printf \"%.0f\", s / 1024 }'")
  count=$(in_root "dpkg-query -W -f='\${Status}\n' | grep -c 'install ok installed'")
  echo "scripts/install-deps.sh demo: $(seconds "$start" "$installed") s; the root now holds $count packages, $size MB"

  # None of the test and benchmark libraries, nor the capture tool's ffmpeg
  # and the music analysis' FFTW, nor the other sets' tools came with it
  # (libmikmod-dev does: SDL_mixer's development package depends on it).
  for p in libgtest-dev libbenchmark-dev libfftw3-dev libxmp-dev libopenmpt-dev ffmpeg \
           emscripten chromium g++-mingw-w64-x86-64 lintian libstb-dev; do
    ! installed "$p" || fail "the demo set installed $p"
  done

  # Each line of the output with the time it came, to tell the build from the
  # demo's run.
  status=0
  in_root 'cd /root/lindoria && DEMO=demo-direct SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
           timeout -k 30 3000 bash scripts/demo.sh' 2>&1 |
    while IFS= read -r line; do echo "$(now) $line"; done >"$work/demo.log" || status=$?
  ended=$(now)
  [ $status -eq 0 ] || { tail -40 "$work/demo.log" >&2; fail "scripts/demo.sh ended with status $status"; }
  ! grep -q -e '^[0-9.]* Error' -e '^[0-9.]* Warning' "$work/demo.log" || { cat "$work/demo.log" >&2; fail "errors or warnings"; }
  # The build's last line: Ninja's link of the program (make's "Built
  # target" in a build directory configured for make).
  built=$(awk '/ bin\/demo-direct$|Built target demo-direct$/ { t = $1 } END { print t }' "$work/demo.log")
  [ -n "$built" ] || fail "scripts/demo.sh did not build demo-direct"
  echo "scripts/demo.sh after the installation: configured and built in $(seconds "$installed" "$built") s," \
       "then played the demo to its end in $(seconds "$built" "$ended") s"
fi
echo "PASSED"
