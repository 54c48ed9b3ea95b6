#!/usr/bin/env bash
# The window recording the mixture and the engine, in a real X server: the
# simulated RQ-M9 on port 1 and the simulated OBD-II adapter on port 2 (chosen
# in the program's own settings file), F1 and F2, then the files checked: the
# raw file as ever, the engine file beside it with idle and pull rows, each
# row the time of a reading line.
# Usage (under xvfb-run): e2e_engine_recording.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1"
src="$2"
. "$src/tests/e2e/e2e_lib.sh"

make_work
mkdir -p "$work"
printf '[EngineData]\nPort=2\n' >"$work/AFDataLogger.ini"
# Started 3 s into its cycle, the engine idles for 5 s and then pulls.
start_recording_setup "$work" "$build" "$src" 7 --obd --obd-link "$work/ports/com2" --start-at 3
note "main window $main"

press "$main" F1
wait_lines "$work/TCFiles/TempRAW.engine.csv" 100 60
press "$main" F2
question=$(wait_window "^Save Data\?$")
answer "$question" Escape

raw="$work/TCFiles/TempRAW.txt"
engine="$work/TCFiles/TempRAW.engine.csv"
note "recorded $(grep -c . "$raw") lines, $(($(grep -c . "$engine") - 1)) with engine values"
# The raw file keeps its lines exactly: time, three blanks, reading.
awk 'BEGIN { RS = "\r\n" }
  NF == 0 { next }
  $0 !~ /^ *[0-9]*\.[0-9]   [0-9]*\.[0-9][0-9]*$/ { print "bad line: [" $0 "]"; exit 1 }' "$raw" ||
  fail "the raw file holds more than reading lines"
[ "$(head -1 "$engine")" = $'Time,RPM,Load,TPS,MAP,Speed,CLT\r' ] || fail "engine file header"
# Every row names a reading line's time; at idle a closed throttle, in the
# pull an open one at high rpm, each with the mixture of the same moment.
tr -d '\r' <"$raw" | awk '{ print $1 }' >"$work/times"
tr -d '\r' <"$engine" | awk -F, -v times="$work/times" '
  BEGIN { while ((getline t < times) > 0) known[t] = 1 }
  NR == 1 { next }
  !($1 in known) { print "row of no reading line: " $0; bad = 1; exit }
  $2 != "" && $2 < 1000 && $4 != "" && $4 < 5 { idle++ }
  $2 > 1500 && $4 > 90 { pull++ }
  END { if (bad || idle < 3 || pull < 10) { print "idle " idle ", pull " pull; exit 1 } }' ||
  fail "the engine file does not hold idle and pull rows of the reading lines"

press "$main" ctrl+q
question=$(wait_window "^Save Data\?$" 10 || true)
[ -n "$question" ] && answer "$question" n
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
echo "1 passed, 0 failed"
