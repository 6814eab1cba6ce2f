#!/usr/bin/env bash
# The telemetry panel under Xvfb: txemu runs a script that goes to the
# telemetry monitor and prints it; meanwhile F2 opens the panel, a value is
# entered in its first entry (DSM FadesA), then one beyond the value's range.
# The monitor must show the first and not the second.
#   tools/telemetry_panel_test.sh BUILD/txemu
set -u
exe=$(realpath "$1")
src=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
pid=""
fail() {
  echo "telemetry panel: $*"
  [ -s "$work/stderr.txt" ] && head -20 "$work/stderr.txt"
  exit 1
}
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
. "$src/tools/xvfb_session.sh"

mkdir -p "$work/filesystem"
cp -r "$src/filesystem/vevid12a-DOR" "$work/filesystem/"
fsd="$work/filesystem/vevid12a-DOR"
rm -f "$fsd/tx.ini"
# DSMX with telemetry on: the protocol makes up no values of its own.
printf 'name=DSM test\nmixermode=Advanced\n[radio]\nprotocol=DSMX\nnum_channels=7\nfixed_id=123456\ntx_power=150mW\n\n[protocol_opts]\nTelemetry=On\n\n[channel1]\n[mixer]\nsrc=THR\ndest=Ch1\n' >"$fsd/models/model1.ini"
cat >"$work/script.txt" <<'SCRIPT'
wait 4000
press Enter
wait 300
press Down
press Enter
wait 300
press Down
press Down
press Enter
wait 12000
screen
SCRIPT
cd "$work"
"$exe" --script "$work/script.txt" >"$work/out.txt" 2>"$work/stderr.txt" &
pid=$!
await_window "$pid"
sleep 6  # on the telemetry monitor by now
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" F2 >/dev/null 2>&1
panel=""
for _ in $(seq 50); do
  panel=$(xdotool search --name "Telemetry values" 2>/dev/null | head -1)
  [ -n "$panel" ] && break
  sleep 0.1
done
[ -n "$panel" ] || fail "F2 opened no telemetry panel"
sleep 0.5
xdotool windowfocus --sync "$panel" >/dev/null 2>&1 || true
xdotool type --window "$panel" --delay 50 "12" >/dev/null 2>&1
xdotool key --window "$panel" Return >/dev/null 2>&1
sleep 0.5
xdotool type --window "$panel" --delay 50 "1000" >/dev/null 2>&1   # FadesA holds 0 to 999
xdotool key --window "$panel" Return >/dev/null 2>&1
status=124
for _ in $(seq 300); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.1
done
pid=""
[ "$status" = 0 ] || fail "txemu exited with $status"
row=$(sed -n 3p "$work/out.txt" | sed 's/\xE2\x96\xB6//g; s/ //g')
grep -q "T e l e m e t r y   m o n i t o r" "$work/out.txt" || fail "not on the telemetry monitor: $(cat "$work/out.txt")"
[ "$row" = "A12B0F0" ] || fail "the monitor shows '$row', not FadesA 12: $(cat "$work/out.txt")"
echo "telemetry panel: F2 opens it, a value entered arrives on the monitor, one out of range does not"
