#!/usr/bin/env bash
# The program as a user meets it, in a real X server: record from the
# simulated RQ-M9 logger with F1 and F2, export, reopen a data file through
# the real file dialog and save it again, exit, and check every file.
# Usage (under xvfb-run): e2e_recording.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1"
src="$2"
. "$src/tests/e2e/e2e_lib.sh"

make_work
start_recording_setup "$work" "$build" "$src" 11
note "main window $main"

# Record for a few seconds.
press "$main" F1
wait_lines "$work/TCFiles/TempRAW.txt" 30 30
press "$main" F2
question=$(wait_window "^Save Data\?$")
answer "$question" Escape
note "recorded $(grep -c . "$work/TCFiles/TempRAW.txt") lines"

# Export with the big button.
# "Export Data To Notepad" sits at 8640,2400 twips (1695 x 1455), below the menu bar.
xdotool mousemove --window "$main" 632 230 click 1
notice=$(wait_window "^A/F Data Logger$")
answer "$notice" Return
deadline=$((SECONDS + 10))
until [ -s "$work/viewer.log" ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
[ "$(cat "$work/viewer.log")" = "$work/Export.txt" ] || fail "the viewer was asked to open '$(cat "$work/viewer.log" 2>/dev/null)'"

# The raw file and the export hold the same lines: time, three blanks, reading.
raw="$work/TCFiles/TempRAW.txt"
export_file="$work/Export.txt"
cmp -s "$raw" "$export_file" || fail "TempRAW.txt and Export.txt differ"
grep -q $'\r$' "$raw" || fail "lines do not end with CR LF"
awk 'BEGIN { RS = "\r\n" }
  NF == 0 { next }
  {
    if ($0 !~ /^ *[0-9]*\.[0-9]   [0-9]*\.[0-9][0-9]$/) { print "bad line: [" $0 "]"; bad = 1; exit }
    split($0, part, "   "); t = part[1] + 0; r = part[2] + 0
    if (r < 9 || r > 21) { print "reading out of range: " $0; bad = 1; exit }
    if (n > 0 && (t <= last || t - last > 1.0)) { print "times do not rise by about a tenth: " last " then " t; bad = 1; exit }
    if (n > 0) sum += t - last
    last = t; n++
  }
  END {
    if (bad) exit 1
    if (n < 30) { print "only " n " lines"; exit 1 }
    step = sum / (n - 1)
    if (step < 0.08 || step > 0.3) { print "mean step " step " s"; exit 1 }
  }' "$raw" || fail "raw file content"
note "raw file and export agree"

# A data file in the form the program writes it: open it through the real
# dialog and save it again under a new name; the bytes must not change.
printf 'QMR-AF-UEGO*1.10\r\n 100 \r\n 1 \r\n0\r\nA/F1\r\nA/F1\r\nA/F1\r\nA/F1\r\nCar: test\r\n-9999\r\n.1   14.7\r\n.2   14.8\r\n.3   12.5\r\n\r\n-9999\r\n' \
  >"$work/AFFiles/canon.qmr"
press "$main" ctrl+o
question=$(wait_window "^Save New Data\?$")
answer "$question" Escape
dialog=$(wait_window "^Open a File$")
type_text "$dialog" "$work/AFFiles/canon.qmr"
press "$dialog" Return
wait_gone "$dialog"
xdotool search --sync --onlyvisible --name "\[ canon.qmr \]" >/dev/null
press "$main" ctrl+shift+s
dialog=$(wait_window "^Save a File$")
press "$dialog" ctrl+a
type_text "$dialog" "$work/AFFiles/again.qmr"
press "$dialog" Return
wait_gone "$dialog"
xdotool search --sync --onlyvisible --name "\[ again.qmr \]" >/dev/null
cmp "$work/AFFiles/canon.qmr" "$work/AFFiles/again.qmr" || fail "the saved file differs from the one opened"
note "opened and saved again byte for byte"

# Exit: nothing unsaved, so no question; the settings file is written.
press "$main" ctrl+q
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
settings=$(tr -d '\r' <"$work/AFConfig.qmr")
[ "$(sed -n 10p <<<"$settings")" = " 100 " ] || fail "logger model line: $(sed -n 10p <<<"$settings")"
[ "$(sed -n 11p <<<"$settings")" = " 1 " ] || fail "port line"
[ "$(sed -n 15p <<<"$settings")" = " 1 " ] || fail "raw-file line"
[ "$(grep -c $'\r$' "$work/AFConfig.qmr")" -eq 15 ] || fail "settings file is not 15 CR LF lines"
echo "1 passed, 0 failed"
