#!/usr/bin/env bash
# Takes the README's screenshot: the program recording from the simulated
# RQ-M9 logger under Xvfb. Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/recording.png}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"

work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/AFFiles" "$work/TCFiles" "$work/Text" "$work/ports"
cp "$root/build/AFDataLogger" "$work/"
cp "$root/resources/AFHelp.txt" "$work/Text/"
printf ' 15 \r\n\r\n\r\n\r\n\r\n 1 \r\n 0 \r\n\r\n\r\n 100 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n' >"$work/AFConfig.qmr"
"$root/build/sim/afsim" --model RQ-M9 --rate 12 --warmup 1 --seed 7 --link "$work/ports/com1" >/dev/null &
for _ in $(seq 50); do [ -e "$work/ports/com1" ] && break; sleep 0.1; done

mkdir -p "$(dirname "$out")"
export OUT="$out" WORK="$work" ROOT="$root"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  twm -f "$ROOT/tests/e2e/twmrc" >/dev/null 2>&1 &
  "$WORK/AFDataLogger" &
  wid=$(xdotool search --sync --onlyvisible --name "A/F Data Logger - Quenmorr")
  xdotool windowmove "$wid" 20 20
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  sleep 1
  xdotool key --window "$wid" F1
  sleep 14
  import -window root -crop 760x640+0+0 "$OUT"
  xdotool key --window "$wid" F2
  kill %2 2>/dev/null || true
'
echo "Screenshot: $out"
