#!/usr/bin/env bash
# A recording as a user makes it: the program's own executable in a portable
# folder of its own, its window shown on an X display, the simulated RQ-M9 (a
# separate process) sending 12 frames a second on port 1, F1 pressed, and the
# program's CPU time counted over a window of the recording. Nothing of the
# simulator or of this script is counted: only the program's process.
#
#   bench/record_as_user.sh BUILD-DIR SECONDS
#
# Needs DISPLAY set (scripts/bench.sh starts an Xvfb) and xdotool. Prints one
# line: "recording <percent> % of one core, <rows> raw lines, <ctxt> switches/s".
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"

work="$(mktemp -d)"
app_pid=""
sim_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/AFFiles" "$work/TCFiles" "$work/Text" "$work/ports"
cp "$build/AFDataLogger" "$work/"
cp "$root/resources/AFHelp.txt" "$work/Text/"
cp "$root/resources/demo-AFConfig.qmr" "$work/AFConfig.qmr"

"$build/sim/afsim" --model RQ-M9 --rate 12 --warmup 0 --link "$work/ports/com1" >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/ports/com1" ] && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$work/AFDataLogger" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(xdotool search --sync --pid "$app_pid" --name "Data Logger" | head -1)
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" F1

# clock ticks of the process (user + system) and its context switches
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
switches() {
  awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$app_pid/status"
}
# The first seconds hold the first frame and the chart's layout.
sleep 3
t0=$(ticks)
s0=$(switches)
start=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
s1=$(switches)
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)
lines=$(tr -cd '\n' <"$work/TCFiles/TempRAW.txt" | wc -c)
awk -v a="$t0" -v b="$t1" -v s="$start" -v e="$end" -v hz="$hz" -v l="$lines" \
  -v c0="$s0" -v c1="$s1" 'BEGIN {
  printf "recording %.2f %% of one core, %d raw lines, %.0f switches/s\n",
    100 * (b - a) / hz / (e - s), l, (c1 - c0) / (e - s) }'
