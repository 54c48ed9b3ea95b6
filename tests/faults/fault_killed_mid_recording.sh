#!/usr/bin/env bash
# The program killed outright (SIGKILL) in the middle of a recording from the
# simulated RQ-M9: the raw file must hold only whole CR LF lines, each a
# well-formed reading line, and none of the lines it held before the kill may
# be missing afterwards.
# Usage (under xvfb-run): fault_killed_mid_recording.sh BUILD-DIR SOURCE-DIR [LINES]
set -euo pipefail
build="$1"
src="$2"
lines="${3:-40}"
. "$src/tests/e2e/e2e_lib.sh"

make_work
start_recording_setup "$work" "$build" "$src" 7
press "$main" F1
raw="$work/TCFiles/TempRAW.txt"
wait_lines "$raw" "$lines" 60
# Kill while it records, at no particular point of a pass.
sleep "0.$((RANDOM % 10))"
before=$(tr -cd '\n' <"$raw" | wc -c)
kill -KILL "$app"
wait "$app" 2>/dev/null || true
kill -0 "$app" 2>/dev/null && fail "the program is still running"

size=$(stat -c %s "$raw")
[ "$size" -gt 0 ] || fail "the raw file is empty"
[ "$(tail -c 2 "$raw" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the raw file ends inside a line"
awk -v want="$lines" -v before="$before" 'BEGIN { RS = "\n" }
  {
    if ($0 !~ /\r$/) { print "line " NR " has no CR before its LF"; bad = 1; exit }
    line = substr($0, 1, length($0) - 1)
    if (line ~ /\r/) { print "line " NR " holds a lone CR"; bad = 1; exit }
    if (line !~ /^[0-9]*\.[0-9]   [0-9]*\.[0-9][0-9]$/) { print "bad line " NR ": [" line "]"; bad = 1; exit }
    split(line, part, "   "); t = part[1] + 0
    if (n > 0 && (t <= last || t - last > 1.0)) { print "times do not rise at line " NR ": " last " then " t; bad = 1; exit }
    last = t; n++
  }
  END {
    if (bad) exit 1
    if (n < want) { print "only " n " lines, expected at least " want; exit 1 }
    if (n < before) { print n " lines after the kill, " before " before it"; exit 1 }
  }' "$raw" || fail "raw file after the kill"
note "$(grep -c . "$raw") whole lines after the kill ($before seen just before it)"
echo "1 passed, 0 failed"
