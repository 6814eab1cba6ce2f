# Sourced by the window tests: starts Xvfb on a free display and exports
# DISPLAY, sets the sanitizer's leak suppressions for the window system's own
# libraries, and stops Xvfb on exit. Needs $work (a scratch directory) and a
# function fail.
xvfb=""
stop_xvfb() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; xvfb=""; }
# Xvfb picks a free display and writes its number when it accepts clients;
# -noreset keeps it from resetting when the last client leaves.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && grep -q '^[0-9][0-9]*$' "$work/display" && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended before it was ready"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not report its display"
export DISPLAY=":$(head -1 "$work/display")"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
# A sanitizer build: the window system's libraries keep caches to exit.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/lsan_window.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Sets wid to the first window of process $1; fails when the process ends
# first or none appears. A loaded machine (the other tests run beside this
# one) may take a while.
await_window() {
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --pid "$1" 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    kill -0 "$1" 2>/dev/null || fail "txemu ended before its window appeared"
    sleep 0.1
  done
  fail "no window appeared"
}
