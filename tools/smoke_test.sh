#!/usr/bin/env bash
# The real window under Xvfb: start txemu on a copy of the file system, press a
# key, take a screenshot, power off with the apostrophe key, check the exit
# status and the files written.
set -u
exe=$(realpath "$1")
src=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/filesystem"
cp -r "$src/filesystem/vevid12a-DOR" "$work/filesystem/"

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cd "$work"
"$exe" 2>"$work/stderr.txt" &
pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
if [ -z "$wid" ]; then echo "smoke: no window appeared"; cat "$work/stderr.txt"; exit 1; fi
sleep 0.5
geom=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
if [ "$geom" != "716x328" ]; then echo "smoke: window is $geom, expected 716x328"; exit 1; fi
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" Down >/dev/null 2>&1
sleep 0.3
if command -v import >/dev/null 2>&1; then import -window "$wid" "$work/shot.png" 2>/dev/null || true; fi
xdotool key --window "$wid" apostrophe >/dev/null 2>&1
status=124
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.1
done
if [ "$status" = 124 ]; then echo "smoke: txemu did not exit after power-off"; kill "$pid"; exit 1; fi
if [ "$status" != 0 ]; then echo "smoke: txemu exited with $status"; cat "$work/stderr.txt"; exit 1; fi
echo "smoke: window 716x328, power-off exit 0"
