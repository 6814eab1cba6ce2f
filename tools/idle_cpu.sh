#!/usr/bin/env bash
# The emulator's CPU cost beside a reference process that only takes a 1 ms
# timer signal and sleeps (tools/tick_reference.c), measured in one run under
# Xvfb from /proc/PID/task/*/schedstat: idle on the main screen with no
# protocol, with the shipped DEVO model sending, and with a stick moving (a key
# every 0.1 s); the X server's own cost beside it.
#   tools/idle_cpu.sh BUILD/txemu [SECONDS]
# With STATS=1 txemu runs with --stats and its tick statistics are printed.
set -u
exe=$(realpath "$1")
secs=${2:-20}
src=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/tick_reference" "$src/tools/tick_reference.c" -lrt || exit 1
fail() {
  echo "$*"
  exit 1
}
. "$src/tools/xvfb_session.sh"
pids+=($xvfb)

# CPU time of every thread of process $1 so far, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d", ns / 1000}'; }

# Starts txemu on a copy of the file system in $1; the model's protocol
# becomes $2. Sets pid.
start() {
  mkdir -p "$1/filesystem"
  cp -r "$src/filesystem/vevid12a-DOR" "$1/filesystem/"
  sed -i "s/^protocol=.*/protocol=$2/" "$1"/filesystem/vevid12a-DOR/models/*.ini
  (cd "$1" && exec "$exe" ${STATS:+--stats} 2>"$1/stderr.txt") &
  pid=$!
  pids+=($pid)
}

measure() {  # label dir protocol [moving]
  start "$work/$2" "$3"
  "$work/tick_reference" >"$work/reference.txt" &
  local ref=$!
  pids+=($ref)
  sleep 5  # start-up and the first screen
  kill -0 "$pid" 2>/dev/null || { echo "txemu ended early:"; cat "$work/$2/stderr.txt"; return 1; }
  local wid keys=""
  wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  if [ -n "${4:-}" ]; then
    (while :; do xdotool key --window "$wid" e; sleep 0.1; xdotool key --window "$wid" d; sleep 0.1; done) >/dev/null 2>&1 &
    keys=$!
  fi
  local e0 r0 x0 e1 r1 x1
  e0=$(cpu_us "$pid"); r0=$(cpu_us "$ref"); x0=$(cpu_us "$xvfb")
  sleep "$secs"
  e1=$(cpu_us "$pid"); r1=$(cpu_us "$ref"); x1=$(cpu_us "$xvfb")
  [ -n "$keys" ] && kill "$keys"
  kill "$ref"
  wait "$ref"
  kill -0 "$pid" 2>/dev/null || { echo "txemu ended early:"; cat "$work/$2/stderr.txt"; return 1; }
  awk -v l="$1" -v e=$((e1 - e0)) -v r=$((r1 - r0)) -v x=$((x1 - x0)) -v s="$secs" 'BEGIN {
    pe = e / s / 1e4; pr = r / s / 1e4; px = x / s / 1e4; ratio = pr > 0 ? pe / pr : 0;
    printf "%-28s txemu %5.2f %% of a core, reference %5.2f %%, ratio %.2f; Xvfb %5.2f %%\n", l, pe, pr, ratio, px }'
  cat "$work/reference.txt"
  if [ -n "${STATS:-}" ]; then
    xdotool key --window "$wid" apostrophe >/dev/null 2>&1
    wait "$pid"
    cat "$work/$2/stderr.txt"
  else
    kill "$pid"
  fi
}

measure "main screen, no protocol" idle None
measure "main screen, DEVO sending" devo DEVO
measure "a stick moving, DEVO sending" moving DEVO moving
