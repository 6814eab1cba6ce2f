#!/usr/bin/env bash
# The real window under Xvfb: start txemu on a copy of the file system, check
# the display area shows what txemu-headless's screenshot of the same start
# shows, press keys (a navigation button, a stick, a switch, a held trim) and
# see an input read-out move, take a screenshot, power off with the apostrophe
# key, check the exit status. Then the close question, twice: "Exit" (Return)
# writes nothing, "Save & Exit" (Escape) writes the changed model.
#   tools/smoke_test.sh BUILD/txemu [BUILD/window_tool]
# With SMOKE_SCREENSHOT=FILE.png the window's screenshot is kept there.
set -u
exe=$(realpath "$1")
# The screenshot's place is taken before the test changes directory.
shot_out=${SMOKE_SCREENSHOT:+$(realpath -m "$SMOKE_SCREENSHOT")}
headless="$(dirname "$exe")/txemu-headless"
src=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "smoke: $*"
  [ -s "$work/stderr.txt" ] && cat "$work/stderr.txt"
  exit 1
}
mkdir -p "$work/filesystem" "$work/headless/filesystem"
cp -r "$src/filesystem/vevid12a-DOR" "$work/filesystem/"
cp -r "$src/filesystem/vevid12a-DOR" "$work/headless/filesystem/"

# Reads the window's pixels and closes it: built with the project (the
# window_tool target), or given as the second argument.
grab=$(realpath "${2:-$(dirname "$exe")/window_tool}")
[ -x "$grab" ] || fail "no window_tool at $grab"

. "$src/tools/xvfb_session.sh"

# The first screen as the scripted runner draws it.
if [ -x "$headless" ]; then
  printf 'wait 3000\nscreenshot %s\n' "$work/headless.png" >"$work/first_screen.txt"
  "$headless" --root "$work/headless" "$work/first_screen.txt" >/dev/null 2>&1 ||
    fail "txemu-headless could not take the first screen"
fi

# Starts txemu in $work; sets pid and wid (its window).
start() {
  cd "$work"
  "$exe" 2>"$work/stderr.txt" &
  pid=$!
  await_window "$pid"
  sleep 0.5
}
# Waits for txemu to end; fails unless its status is 0.
ended() {
  local status=124
  for _ in $(seq 150); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
    sleep 0.1
  done
  [ "$status" != 124 ] || fail "txemu did not exit $1"
  pid=""
  [ "$status" = 0 ] || fail "txemu exited with $status $1"
}
# Closes the window with the window manager's request and answers the
# question with KEY.
close_with() {
  "$grab" close "$wid" || fail "cannot ask the window to close"
  local dialog=""
  for _ in $(seq 50); do
    dialog=$(xdotool search --pid "$pid" 2>/dev/null | grep -v "^$wid\$" | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "closing the window asked nothing"
  sleep 0.3
  xdotool key --window "$dialog" "$1" >/dev/null 2>&1
  ended "after closing the window with $1"
}
settings() { (cd "$work/filesystem/vevid12a-DOR" && md5sum tx.ini models/*.ini 2>/dev/null); }

# The options that need no window.
[ "$("$exe" --version)" = "emu_vevid12a-DOR-v5.0.0-2019-08-26" ] || fail "--version does not print the build string"
"$exe" --help | grep -q -- "--root DIR" || fail "--help does not list --root"
"$exe" --no-such-option 2>/dev/null
[ $? = 2 ] || fail "an unknown option does not exit 2"

start
# The title names the product and the current model.
named=""
for _ in $(seq 30); do
  named=$(xdotool search --name '^Volantrix - Trainer$' 2>/dev/null | grep -x "$wid")
  [ -n "$named" ] && break
  sleep 0.1
done
[ -n "$named" ] || fail "the window is not titled 'Volantrix - Trainer': '$(xdotool getwindowname "$wid" 2>/dev/null)'"
geom=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
[ "$geom" = "716x328" ] || fail "window is $geom, expected 716x328"

# The display box (396 x 234 at y 47) shows the runner's image, pixel for pixel.
if [ -f "$work/headless.png" ]; then
  same=""
  for _ in $(seq 50); do
    "$grab" same "$wid" 0 47 396 234 "$work/headless.png" 2>"$work/grab.txt" && { same=1; break; }
    sleep 0.2
  done
  if [ -z "$same" ]; then
    keep=$(mktemp -d "${TMPDIR:-/tmp}/smoke-display-XXXXXX")
    cp "$work/headless.png" "$keep/"
    "$grab" save "$wid" 0 47 396 234 "$keep/window.png"
    fail "the display differs from txemu-headless's screenshot: $(cat "$work/grab.txt"); images in $keep"
  fi
fi

xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" Down >/dev/null 2>&1
sleep 0.3

# e moves input 3 (read-out "RIGHT_V", the third box of the first column) one
# step up: its read-out must change.
readout=(486 45 60 15)
"$grab" save "$wid" "${readout[@]}" "$work/readout.png" || fail "cannot read the window"
xdotool key --window "$wid" e >/dev/null 2>&1
moved=""
for _ in $(seq 30); do
  "$grab" same "$wid" "${readout[@]}" "$work/readout.png" 2>/dev/null || { moved=1; break; }
  sleep 0.1
done
[ -n "$moved" ] || fail "the RIGHT_V read-out did not change after the e key"

# More keys: the stick on, a switch (x: RUD DR), a trim held with Shift+A and
# released key first; the window must still be there and unchanged.
xdotool key --window "$wid" --delay 50 e e x >/dev/null 2>&1
xdotool keydown --window "$wid" shift+a >/dev/null 2>&1
sleep 0.2
xdotool keyup --window "$wid" a >/dev/null 2>&1
xdotool keyup --window "$wid" shift >/dev/null 2>&1
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "txemu ended after the keys"
geom=$(xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry/ {print $2}')
[ "$geom" = "716x328" ] || fail "after the keys the window is '$geom'"
xwininfo -id "$wid" 2>/dev/null | grep -q "IsViewable" || fail "the window is no longer shown"

"$grab" save "$wid" 0 0 716 328 "$work/shot.png" || fail "cannot take the screenshot"
if [ -n "$shot_out" ]; then cp "$work/shot.png" "$shot_out" || fail "cannot write $shot_out"; fi

xdotool key --window "$wid" apostrophe >/dev/null 2>&1
ended "after power-off"
# No sound device is fine, but it is reported once, not per sound.
[ "$(grep -c 'without sound' "$work/stderr.txt")" -le 1 ] || fail "the missing sound device was reported more than once"
# Whether a game pad is there is said once, at start; without one the
# emulator runs on as before.
[ "$(grep -cE '^txemu: (no gamepad connected|gamepad ".*" connected)' "$work/stderr.txt")" = 1 ] ||
  fail "the game pad (or its absence) was not reported exactly once"

# The close question. The current model's file is removed first, so there is
# a change to save (besides the trim held).
model="$work/filesystem/vevid12a-DOR/models/model1.ini"
hold_trim() {
  xdotool keydown --window "$wid" shift+a >/dev/null 2>&1
  sleep 1
  xdotool keyup --window "$wid" a >/dev/null 2>&1
  xdotool keyup --window "$wid" shift >/dev/null 2>&1
}

# "Exit" (Return) writes nothing.
rm -f "$model"
start
before=$(settings)
hold_trim
close_with Return
[ "$(settings)" = "$before" ] || fail "\"Exit\" on the close question wrote the settings"
[ ! -e "$model" ] || fail "\"Exit\" on the close question wrote the model"

# "Save & Exit" (Escape; the toolkit's Escape picks the first button) saves.
start
hold_trim
close_with Escape
[ -s "$model" ] || fail "\"Save & Exit\" on the close question did not write the model"
# Closing the window during a range test saves the model with its own power,
# as power-off does, not the test's 100uW.
# The shipped DEVO model at 150mW, without its name: a model without a name
# counts as changed, so closing saves it.
sed '/^name=/d' "$src/filesystem/vevid12a-DOR/models/model1.ini" >"$model"
grep -q '^tx_power=150mW$' "$model" || fail "the shipped model1.ini is no longer at 150mW"
start
# Past the welcome screen (the runner's first screen above) to the main page.
for _ in $(seq 100); do
  "$grab" same "$wid" 0 47 396 234 "$work/headless.png" 2>/dev/null || break
  sleep 0.1
done
sleep 1
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
# Each key held a while, so the firmware's button scan sees every press.
for k in Return Down Return Down Down Down Return Return; do
  xdotool keydown --window "$wid" "$k" >/dev/null 2>&1
  sleep 0.2
  xdotool keyup --window "$wid" "$k" >/dev/null 2>&1
  sleep 0.5
done
close_with Escape
grep -q "^tx_power=150mW$" "$model" || fail "closing during the range test saved: $(grep tx_power "$model")"
# The read-outs take values: the mouse wheel over RIGHT_V's read-out and a
# value typed into it move the input (and the channels it feeds) exactly as
# the keys do. Compared as images: RIGHT_V at 0 % and, after five e presses,
# at 100 %.
channels=(446 243 260 75)
shows() { # AREA... REF: waits until the area shows REF
  for _ in $(seq 40); do
    "$grab" same "$wid" "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
press_keys() {
  for k in "$@"; do
    xdotool key --window "$wid" "$k" >/dev/null 2>&1
    sleep 0.1
  done
  sleep 0.5
}
start
sleep 1
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
"$grab" save "$wid" "${readout[@]}" "$work/at0.png" || fail "cannot read the window"
"$grab" save "$wid" "${channels[@]}" "$work/ch0.png" || fail "cannot read the window"
press_keys e e e e e
"$grab" save "$wid" "${readout[@]}" "$work/at100.png" || fail "cannot read the window"
"$grab" save "$wid" "${channels[@]}" "$work/ch100.png" || fail "cannot read the window"
"$grab" same "$wid" "${readout[@]}" "$work/at0.png" 2>/dev/null && fail "the e key did not move RIGHT_V"
"$grab" same "$wid" "${channels[@]}" "$work/ch0.png" 2>/dev/null && fail "RIGHT_V moves no channel"
press_keys d d d d d
shows "${readout[@]}" "$work/at0.png" || fail "five d presses did not bring RIGHT_V back to 0 %"
# Pointer over the read-out; clicks, wheel and typing through the X test
# extension, as a user's would come.
xdotool mousemove --window "$wid" 516 52 >/dev/null 2>&1
sleep 0.2
xdotool click 1 >/dev/null 2>&1
sleep 0.3
xdotool type --delay 50 "100" >/dev/null 2>&1
xdotool key Return >/dev/null 2>&1
shows "${readout[@]}" "$work/at100.png" || fail "typing 100 into RIGHT_V's read-out did not set it to 100 %"
shows "${channels[@]}" "$work/ch100.png" || fail "typing 100 into RIGHT_V's read-out did not move the channels"
# The keys work the controls again once the value is in.
press_keys d d d d d
shows "${readout[@]}" "$work/at0.png" || fail "after typing a value the d key no longer moves RIGHT_V"
# Shift+wheel: 10 % a notch, so ten notches up reach 100 %.
xdotool keydown shift >/dev/null 2>&1
for _ in $(seq 10); do xdotool click 4 >/dev/null 2>&1; sleep 0.05; done
xdotool keyup shift >/dev/null 2>&1
shows "${readout[@]}" "$work/at100.png" || fail "ten Shift+wheel notches did not bring RIGHT_V to 100 %"
shows "${channels[@]}" "$work/ch100.png" || fail "the wheel over RIGHT_V's read-out did not move the channels"
# The plain wheel: 1 % a notch, 100 notches down back to 0 %.
for _ in $(seq 100); do xdotool click 5 >/dev/null 2>&1; done
shows "${readout[@]}" "$work/at0.png" || fail "100 wheel notches did not bring RIGHT_V back to 0 %"
shows "${channels[@]}" "$work/ch0.png" || fail "the wheel did not bring the channels back"
# A value typed and abandoned with Escape changes nothing.
xdotool click 1 >/dev/null 2>&1
sleep 0.3
xdotool type --delay 50 "55" >/dev/null 2>&1
xdotool key Escape >/dev/null 2>&1
sleep 0.5
shows "${readout[@]}" "$work/at0.png" || fail "Escape did not keep RIGHT_V's value"
xdotool key --window "$wid" apostrophe >/dev/null 2>&1
ended "after the read-outs took values"

echo "smoke: window 716x328, display as txemu-headless, keys taken, power-off exit 0, close question saves or not, range test ended before saving, read-outs take typed values and the wheel"
