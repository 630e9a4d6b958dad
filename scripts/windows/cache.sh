# The machinery of the Windows library cache, sourced by scripts/windows.sh
# (and by tests/windows/cache_test.sh, with stand-in steps):
# - steps whose output goes to a log, and that count as done only when every
#   command in them succeeded;
# - waves of steps side by side;
# - a lock, so that two runs on one cache take turns;
# - SIGINT and SIGTERM, which end every process of the run at once.
# Expects logs (the folder of the step logs) and, for the cache, win (the
# cache's tree), key (what the tree must be built from) and a build_stack
# function that builds the tree (scripts/windows/stack.sh).

# --- Signals -------------------------------------------------------------------

# default_signals SCRIPT ARGS...: a script started as a background job of
# another (CI, a wrapper) ignores SIGINT, and so would every make and compiler
# it starts: this runs SCRIPT again with the default actions, once.
default_signals() {
  if [ -z "${LINDORIA_WIN_SIGNALS:-}" ]; then
    LINDORIA_WIN_SIGNALS=default exec env --default-signal=INT,QUIT,TERM bash "$@"
  fi
}

# The processes below this shell, from one listing of the system's; not the
# shell that lists them ($BASHPID, in a command substitution) nor its ps.
descendants() {
  # Taken here: in the pipeline each side is a process of its own.
  local self=$BASHPID
  ps -e -o pid=,ppid= | awk -v root=$$ -v self="$self" '
    { parent[$1] = $2 }
    END {
      found[root] = 1; skip[self] = 1
      do { more = 0
        for (p in parent) {
          if ((p in found) || (p in skip)) continue
          if (parent[p] in skip) { skip[p] = 1; more = 1 }
          else if (parent[p] in found) { found[p] = 1; more = 1; print p }
        }
      } while (more)
    }'
}

# end_run SIGNAL: the trap of INT and TERM. Every process of the run ends
# (a make that is told first may start one more compiler, so until none is
# left), and the steps they were in are not marked done.
end_run() {
  trap '' INT TERM
  echo "windows.sh: stopped by SIG$1: ending the build" >&2
  local pids tries=0
  while pids=$(descendants) && [ -n "$pids" ]; do
    # shellcheck disable=SC2086
    if [ $tries -lt 50 ]; then kill -TERM $pids 2>/dev/null; else kill -KILL $pids 2>/dev/null; fi
    tries=$((tries + 1))
    sleep 0.1
  done
  [ "$1" = INT ] && exit 130
  exit 143
}

trap_signals() {
  trap 'end_run INT' INT
  trap 'end_run TERM' TERM
}

# --- Steps ---------------------------------------------------------------------

# step NAME COMMAND...: runs the command with its output in logs/NAME.log and
# prints one line when it ends; on failure the end of the log, and stops.
# The command runs under errexit in a shell of its own, started in the
# background so that a signal reaches this shell's trap at once; a step's
# function must therefore put each command that may fail on a line of its
# own (set -e does not see a failure left of && or in a condition).
# Called in a condition (if, &&, ||, !), bash would not let errexit stop the
# step, even in its subshells: the step refuses to run.
step() {
  local name=$1; shift
  local log=$logs/$name.log start=$SECONDS status=0 probe
  probe=$(set +e; (set -e; false; echo ignored); exit 0)
  if [ -n "$probe" ]; then
    echo "windows.sh: step $name called in a condition, where a failing command would not stop it" >&2
    exit 2
  fi
  (
    trap - INT QUIT
    set -eE -o pipefail
    shopt -s inherit_errexit
    "$@"
  ) >"$log" 2>&1 </dev/null &
  wait $! || status=$?
  if [ $status -eq 0 ]; then
    printf '  %-14s ok (%d s)\n' "$name" $((SECONDS - start))
  else
    printf '  %-14s FAILED (log: %s)\n' "$name" "${log#"${top:-}/"}"
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# stack_step NAME FUNCTION: a step that a rerun after a failure skips once
# done. Its mark is written after the step ended well, and only then.
stack_step() {
  [ -f "$win.build/.done-$1" ] && return 0
  step "$@"
  touch "$win.build/.done-$1"
}

# wave NAME:FUNCTION...: the steps side by side; stops when one failed.
wave() {
  local pids=() job failed=0 pid
  for job in "$@"; do
    { trap - INT QUIT; stack_step "${job%%:*}" "${job#*:}"; } &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ $failed -eq 0 ] || exit 1
}

# --- The cache -------------------------------------------------------------------

# lock_cache: one run at a time on a cache; a second waits for the first.
# The lock is held by every process of the run (its descriptor is
# inherited), so a build left running by a killed script still holds it.
lock_cache() {
  mkdir -p "$(dirname "$win")"
  exec 9>"$win.lock"
  if ! flock -n 9; then
    echo "Windows libraries: another run is using $(dirname "$win"); waiting for it to end"
    flock 9
  fi
}

# ensure_libraries: the tree for this key, built when the cache has none.
# A tree counts as built only when its .key, written last, names the key.
ensure_libraries() {
  lock_cache
  local have
  have=$(cat "$win/.key" 2>/dev/null || true)
  if [ "$have" = "$key" ]; then
    echo "Windows libraries: $win (cached, key $key)"
    return 0
  fi
  if [ -n "$have" ]; then
    echo "Windows libraries: the cache holds key $have, not $key: building again"
  elif [ "$(cat "$win.build/.key" 2>/dev/null || true)" = "$key" ]; then
    echo "Windows libraries: going on with an unfinished build of key $key"
  fi
  local start=$SECONDS status=0
  # In a subshell: the libraries' compiler flags and pkg-config paths stay
  # in there. In the background, so that a signal reaches the trap at once.
  ( build_stack ) &
  wait $! || status=$?
  [ $status -eq 0 ] || exit $status
  echo "Windows libraries built in $((SECONDS - start)) s"
}
