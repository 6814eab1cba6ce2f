#!/usr/bin/env bash
# txemu --script under Xvfb: a script that presses keys, waits and prints
# screens and channels must print what txemu-headless prints for it; a bad
# line exits 2 naming it, before any window opens.
#   tools/window_script_test.sh BUILD/txemu
set -u
exe=$(realpath "$1")
headless="$(dirname "$exe")/txemu-headless"
src=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
fail() {
  echo "window script: $*"
  [ -s "$work/stderr.txt" ] && head -20 "$work/stderr.txt"
  exit 1
}
trap 'stop_xvfb; rm -rf "$work"' EXIT
. "$src/tools/xvfb_session.sh"

for d in window headless; do
  mkdir -p "$work/$d/filesystem"
  cp -r "$src/filesystem/vevid12a-DOR" "$work/$d/filesystem/"
  rm -f "$work/$d/filesystem/vevid12a-DOR/tx.ini"  # the defaults: splash 3.5 s
done
# Menus, a stick, a switch, a held button: screens that do not depend on how
# long the firmware has run.
cat >"$work/script.txt" <<'SCRIPT'
wait 4000
press Enter
wait 300
screen
press Down
press Enter
wait 300
screen
press Down
press Enter          # the channel monitor
input AIL 5000
switch GEAR 1
wait 300
screen
channels
hold Right
wait 200
release Right
screen
press Exit
press Exit
screen
SCRIPT
(cd "$work/headless" && "$headless" "$work/script.txt" >"$work/headless.txt") || fail "txemu-headless failed"
(cd "$work/window" && timeout 60 "$exe" --script "$work/script.txt" >"$work/window.txt" 2>"$work/stderr.txt")
status=$?
[ "$status" = 0 ] || fail "txemu --script exited with $status"
[ "$(grep -c . "$work/headless.txt")" -ge 100 ] || fail "the runner printed too little"
if ! cmp -s "$work/window.txt" "$work/headless.txt"; then
  diff "$work/headless.txt" "$work/window.txt" | head -40
  fail "txemu --script printed other screens than txemu-headless"
fi
# Nothing was saved at the end of the script.
[ ! -e "$work/window/filesystem/vevid12a-DOR/tx.ini" ] || fail "the end of the script saved tx.ini"

printf 'wait 100\nscreen\npress Fly\n' >"$work/bad.txt"
(cd "$work/window" && timeout 20 "$exe" --script "$work/bad.txt" >"$work/bad.out" 2>"$work/stderr.txt")
status=$?
[ "$status" = 2 ] || fail "a bad line exited $status, not 2"
grep -q "line 3" "$work/stderr.txt" || fail "the message does not name line 3"
[ ! -s "$work/bad.out" ] || fail "a script with a bad line ran"
echo "window script: same screens and channels as txemu-headless; bad line exits 2"
