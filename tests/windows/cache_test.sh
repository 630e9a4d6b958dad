#!/usr/bin/env bash
# The Windows library cache under faults, in a scratch cache, with no network
# and no compiler: scripts/windows/cache.sh and stack.sh run with stand-ins
# for the build tools (make, meson, apt-get...) and, where a whole run is
# needed, stand-in steps.
#
#   bash tests/windows/cache_test.sh REPO CASE
#
# CASE is one of:
#   failing-commands  each build step of stack.sh, with each of its tool calls
#                     failing in turn: the step fails there, runs nothing
#                     after it, and is not marked done
#   half-unpacked     a source folder left half unpacked by an earlier run is
#                     unpacked again before its build
#   full-disk         the same, the first unpacking stopped by a full tmpfs
#                     (needs root to mount; else reported skipped)
#   signals           Ctrl-C (SIGINT to the process group, the script started
#                     with SIGINT ignored) and SIGTERM to the script alone end
#                     every process of the run, mark nothing done, and a
#                     rerun finishes
#   lock              a second run on one cache waits for the first, then
#                     uses its tree
set -uo pipefail
repo=$(cd "$1" && pwd)
case_name=$2
here=$repo/scripts/windows
scratch=$(mktemp -d)
mounted=
cleanup() {
  [ -n "${KEEP:-}" ] && { echo "kept $scratch"; return; }
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_for SECONDS COMMAND...: until the command succeeds (a bound for a
# condition, not a measure of speed).
wait_for() {
  local limit=$(($1 * 10)); shift
  while ! "$@"; do
    limit=$((limit - 1))
    [ $limit -gt 0 ] || return 1
    sleep 0.1
  done
}

# --- Stand-in tools ----------------------------------------------------------

# One script for every tool: it counts its calls in $calls, fails the call
# numbered $FAIL_AT, and otherwise does the little that the step needs of
# it. Real tools (dpkg-source, rm, find, cp...) are used where they are
# harmless.
bin=$scratch/bin
mkdir -p "$bin"
cat >"$bin/tool" <<'EOF'
#!/usr/bin/env bash
name=$(basename "$0")
n=$(($(wc -l <"$calls") + 1))
echo "$n $name $*" >>"$calls"
if [ "$n" = "${FAIL_AT:-0}" ]; then
  echo "$name: failing as told (call $n)" >&2
  exit 1
fi
case $name in
  dpkg-source)
    # -x DSC DIR: a tree whose configure scripts are stand-ins too.
    if [ "$1" = -x ]; then
      mkdir -p "$3/gettext-runtime"
      for d in "$3" "$3/gettext-runtime"; do
        printf '#!/bin/sh\nexec "%s" "$@"\n' "$TOOLS/configure" >"$d/configure"
        chmod +x "$d/configure"
      done
    fi ;;
  pkg-config) echo "-I/stand-in" ;;
esac
exit 0
EOF
chmod +x "$bin/tool"
for t in make ninja meson pkg-config dpkg-source dpkg-query patch configure x86_64-w64-mingw32-gcc; do
  ln -s tool "$bin/$t"
done

# The variables scripts/windows.sh sets before it sources the machinery.
setup_cache() {
  top=$scratch
  logs=$scratch/logs
  host=x86_64-w64-mingw32
  jobs=2
  win=$1/win64
  key=test-key
  mkdir -p "$logs"
  # shellcheck source=../../scripts/windows/cache.sh
  . "$here/cache.sh"
  # shellcheck source=../../scripts/windows/stack.sh
  . "$here/stack.sh"
  mkdir -p "$work" "$sysroot$prefix/lib/pkgconfig"
}

# --- Every failing command fails its step -------------------------------------

case_failing_commands() {
  setup_cache "$scratch/cache"
  export PATH="$bin:$PATH" TOOLS=$bin calls=$scratch/calls
  local fn steps=0 n k last status
  for fn in $(declare -F | sed -n 's/^declare -f \(build_[a-z]*\)$/\1/p'); do
    [ "$fn" = build_stack ] && continue
    steps=$((steps + 1))
    # How many tool calls the step makes when none fails.
    : >"$calls"
    # Not in a condition: step refuses to run there.
    (FAIL_AT=0 stack_step "$fn" "$fn") >/dev/null 2>&1
    n=$(wc -l <"$calls")
    [ "$n" -gt 0 ] || fail "$fn: calls none of the tools"
    rm -f "$work/.done-$fn"
    for ((k = 1; k <= n; k++)); do
      : >"$calls"
      (FAIL_AT=$k stack_step "$fn" "$fn") >/dev/null 2>&1
      status=$?
      if [ $status -ne 1 ]; then
        fail "$fn: status $status with call $k ($(sed -n "${k}p" "$calls" | cut -d' ' -f2-)) failing"
      fi
      last=$(tail -n1 "$calls" | cut -d' ' -f1)
      if [ "$last" != "$k" ]; then
        fail "$fn: went on after call $k failed: $(sed -n "$((k + 1))p" "$calls" | cut -d' ' -f2-)"
      fi
      if [ -f "$work/.done-$fn" ]; then
        fail "$fn: marked done with call $k failing"
        rm -f "$work/.done-$fn"
      fi
    done
  done
  [ $steps -ge 15 ] || fail "found $steps build steps in stack.sh, expected the 15 libraries"
}

# --- A half-unpacked source is unpacked again ---------------------------------

# A real source package (fribidi's name and version, tiny contents) made
# with dpkg-source, and an apt-get that serves it as apt does: apt-get source
# skips the unpacking when the folder exists, --download-only only copies.
make_source_package() {
  local pool=$scratch/pool tree=$scratch/pool/fribidi-1.0.8
  rm -f "$bin/dpkg-source" "$bin/meson" "$bin/ninja"
  mkdir -p "$tree/debian/source"
  echo "project('fribidi', 'c')" >"$tree/meson.build"
  head -c "${1:-1000}" /dev/urandom | base64 >"$tree/payload.txt"
  (cd "$pool" && tar czf fribidi_1.0.8.orig.tar.gz fribidi-1.0.8)
  echo '3.0 (quilt)' >"$tree/debian/source/format"
  printf 'Source: fribidi\nMaintainer: Test <test@example.org>\n\nPackage: fribidi\nArchitecture: any\nDescription: test\n test\n' \
    >"$tree/debian/control"
  printf 'fribidi (1.0.8-2.1) unstable; urgency=medium\n\n  * Test.\n\n -- Test <test@example.org>  Sat, 01 Jan 2022 00:00:00 +0000\n' \
    >"$tree/debian/changelog"
  (cd "$pool" && dpkg-source -b fribidi-1.0.8 >/dev/null 2>&1) || { fail "dpkg-source -b"; return 1; }
  rm -rf "$tree"
  cat >"$bin/apt-get" <<EOF
#!/usr/bin/env bash
[ "\$1" = source ] || exit 1
only=0; for a in "\$@"; do [ "\$a" = --download-only ] && only=1; done
cp "$pool"/fribidi_* .
[ \$only = 1 ] && exit 0
if [ -d fribidi-1.0.8 ]; then echo "Skipping unpack of already unpacked source in fribidi-1.0.8"; exit 0; fi
exec dpkg-source -x fribidi_1.0.8-2.1.dsc fribidi-1.0.8
EOF
  chmod +x "$bin/apt-get"
  # meson refuses a folder without meson.build, as the real one does.
  cat >"$bin/meson" <<'EOF'
#!/usr/bin/env bash
[ -f meson.build ] || { echo "ERROR: Neither directory contains a build file meson.build." >&2; exit 1; }
EOF
  chmod +x "$bin/meson"
  printf '#!/bin/sh\nexit 0\n' >"$bin/ninja"
  chmod +x "$bin/ninja"
}

run_fribidi() {
  (
    stack_step sources fetch_all
    stack_step fribidi build_fribidi
  )
}

# build_fribidi after the sources step, in a cache whose earlier run left
# fribidi's folder half made: the tree it builds is whole, and nothing of
# the half one is left.
check_rebuilt_tree() {
  local dir=$work/fribidi-1.0.8
  sources=(fribidi=1.0.8-2.1)
  run_fribidi >"$scratch/run.log" 2>&1
  if [ $? -ne 0 ]; then
    fail "$1: the run after it failed: $(grep -v '^ *$' "$scratch/run.log" | tail -n3 | tr '\n' ' ')"
  fi
  [ -f "$dir/meson.build" ] || fail "$1: meson.build missing from the tree"
  cmp -s "$dir/payload.txt" <(cd "$scratch" && tar xzf pool/fribidi_1.0.8.orig.tar.gz -O fribidi-1.0.8/payload.txt) ||
    fail "$1: payload.txt is not the source's"
  [ ! -e "$dir/stale" ] || fail "$1: the half tree's files are still there"
}

case_half_unpacked() {
  setup_cache "$scratch/cache"
  export PATH="$bin:$PATH"
  make_source_package
  # As a run stopped while unpacking leaves it: the folder, part of it.
  mkdir -p "$work/fribidi-1.0.8/debian"
  touch "$work/fribidi-1.0.8/stale"
  check_rebuilt_tree "after a stopped unpacking"
}

case_full_disk() {
  mkdir -p "$scratch/disk"
  if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=700k tmpfs "$scratch/disk" 2>/dev/null; then
    echo "cache_test: skipped: full-disk needs root to mount a tmpfs"
    return 0
  fi
  mounted=$scratch/disk
  setup_cache "$scratch/disk"
  export PATH="$bin:$PATH"
  # Bigger than the disk: the first unpacking runs out of space.
  make_source_package 400000
  sources=(fribidi=1.0.8-2.1)
  run_fribidi >"$scratch/full.log" 2>&1
  [ $? -ne 0 ] || fail "the run on a full disk ended well"
  grep -q 'No space left on device' "$scratch/full.log" || fail "the full disk's run did not say why it failed"
  [ ! -f "$work/.done-fribidi" ] || fail "fribidi marked done on a full disk"
  touch "$work/fribidi-1.0.8/stale" 2>/dev/null || true
  mount -o remount,size=8m "$scratch/disk" || { fail "remount"; return; }
  check_rebuilt_tree "after a full disk"
}

# --- Signals and the lock: whole runs with stand-in steps ---------------------

# A script built as scripts/windows.sh is: the machinery, a build_stack of
# two waves, ensure_libraries. Its steps note themselves in $journal and,
# while $scratch/hold exists, wait in a "compiler" (sleep) whose pid they note.
write_driver() {
  cat >"$scratch/driver.sh" <<EOF
set -euo pipefail
. "$here/cache.sh"
default_signals "\$0" "\$@"
trap_signals
top=$scratch logs=$scratch/logs-\$RUN win=$scratch/cache/win64 key=test-key
mkdir -p "\$logs"
compile() {
  echo "\$RUN \$1" >>"$scratch/journal"
  while [ -e "$scratch/hold" ]; do
    # Ended by the test once it lets the steps go on.
    sh -c 'echo \$\$ >"\$0"; exec sleep 300' "$scratch/pids/\$RUN-\$1" || [ ! -e "$scratch/hold" ]
  done
}
one() { compile one; }
two() { compile two; }
three() { compile three; }
build_stack() {
  mkdir -p "\$win.build" "\$win"
  echo "\$key" >"\$win.build/.key"
  wave one:one two:two
  wave three:three
  echo "\$key" >"\$win/.key"
}
ensure_libraries
EOF
  mkdir -p "$scratch/pids"
}

compilers_started() { [ "$(ls "$scratch/pids" | grep -c "^$1-")" -ge "$2" ]; }
all_gone() {
  local f
  for f in "$scratch"/pids/*; do
    kill -0 "$(cat "$f")" 2>/dev/null && return 1
  done
  return 0
}
ended() { ! kill -0 "$1" 2>/dev/null; }

case_signals() {
  write_driver
  local how pid status want
  for how in INT-group TERM-script; do
    rm -rf "$scratch/cache" "$scratch/journal" "$scratch"/pids/*
    touch "$scratch/hold"
    # In a session of its own, with SIGINT ignored as a background job of a
    # script has it.
    RUN=$how setsid env --ignore-signal=INT bash "$scratch/driver.sh" >"$scratch/$how.log" 2>&1 &
    pid=$!
    if ! wait_for 60 compilers_started "$how" 2; then
      fail "$how: the first wave did not start: $(cat "$scratch/$how.log")"
      kill -KILL -- -"$pid" 2>/dev/null
      continue
    fi
    case $how in
      INT-group) kill -INT -- -"$pid"; want=130 ;;
      TERM-script) kill -TERM "$pid"; want=143 ;;
    esac
    wait_for 60 ended "$pid" || fail "$how: the script is still running"
    wait "$pid"
    status=$?
    [ $status -eq $want ] || fail "$how: status $status, not $want"
    wait_for 60 all_gone || fail "$how: compilers still running after the script ended"
    grep -q "stopped by SIG${how%%-*}" "$scratch/$how.log" || fail "$how: no word of the signal: $(cat "$scratch/$how.log")"
    ls "$scratch"/cache/win64.build/.done-* >/dev/null 2>&1 && fail "$how: steps marked done"
    grep -q three "$scratch/journal" && fail "$how: the next wave started"
    [ ! -f "$scratch/cache/win64/.key" ] || fail "$how: the cache marked built"
    # All processes gone: let the rerun's steps end at once.
    for p in "$scratch"/pids/*; do kill -KILL "$(cat "$p")" 2>/dev/null; done
    rm -f "$scratch/hold"
    RUN=rerun bash "$scratch/driver.sh" >"$scratch/rerun.log" 2>&1 ||
      fail "$how: the rerun failed: $(cat "$scratch/rerun.log")"
    [ "$(cat "$scratch/cache/win64/.key" 2>/dev/null)" = test-key ] || fail "$how: the rerun did not finish the cache"
  done
}

case_lock() {
  write_driver
  touch "$scratch/hold"
  RUN=first bash "$scratch/driver.sh" >"$scratch/first.log" 2>&1 &
  local first=$! second status
  wait_for 60 compilers_started first 2 || fail "the first run did not start"
  RUN=second bash "$scratch/driver.sh" >"$scratch/second.log" 2>&1 &
  second=$!
  wait_for 60 grep -qs 'another run is using' "$scratch/second.log" ||
    fail "the second run did not say it waits: $(cat "$scratch/second.log")"
  grep -q '^second' "$scratch/journal" && fail "the second run built beside the first"
  rm -f "$scratch/hold"
  for p in "$scratch"/pids/*; do kill "$(cat "$p")" 2>/dev/null; done
  wait "$first" || fail "the first run failed: $(cat "$scratch/first.log")"
  wait "$second"
  status=$?
  [ $status -eq 0 ] || fail "the second run failed ($status): $(cat "$scratch/second.log")"
  grep -q 'cached, key test-key' "$scratch/second.log" || fail "the second run did not use the first's tree"
  grep -q '^second' "$scratch/journal" && fail "the second run built again"
}

case "$case_name" in
  failing-commands) case_failing_commands ;;
  half-unpacked) case_half_unpacked ;;
  full-disk) case_full_disk ;;
  signals) case_signals ;;
  lock) case_lock ;;
  *) echo "cache_test: no case $case_name" >&2; exit 2 ;;
esac
if [ $failures -gt 0 ]; then
  echo "cache_test $case_name: $failures failures"
  exit 1
fi
echo "cache_test $case_name: passed"
