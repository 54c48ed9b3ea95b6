#!/usr/bin/env bash
# The program killed outright (SIGKILL) mid-recording, as a crash or a power
# cut ends it, in a real X server with the simulated RQ-M9: the next start
# asks about the recording; Yes (the default, taken with Return) brings it
# back for Save As, whose file holds every whole line the raw file held; No
# keeps it in an "Interrupted …" file. After a clean end the next start asks
# nothing. A second program in the same folder may not record over the first.
# Usage (under xvfb-run): e2e_crash_recovery.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1"
src="$2"
. "$src/tests/e2e/e2e_lib.sh"

# The whole CR LF lines of a file, without their CRs (a line the kill cut
# short is none).
whole_lines() { perl -0777 -ne 's/[^\n]*\z//; s/\r\n/\n/g; print' "$1"; }
# The reading lines of a data file: its log section, without the empty line
# that closes it.
saved_lines() { perl -0777 -ne '@s = split /^-9999\r\n/m; $_ = $s[1]; s/\r\n/\n/g; s/^\n//mg; print' "$1"; }
# wait_window_of PID TITLE-REGEX: the visible window of that program.
wait_window_of() {
  local pid="$1" pattern="$2" id="" deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$pattern" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
      sleep 0.5
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  fail "no window /$pattern/ of process $pid within 30s"
}
start_program() {
  PATH="$work/bin:$PATH" "$work/AFDataLogger" &
  app=$!
  main=$(wait_window_of "$app" "A/F Data Logger - Quenmorr Inc")
}
kill_program() {
  kill -KILL "$app"
  wait "$app" 2>/dev/null || true
  kill -0 "$app" 2>/dev/null && fail "the program is still running"
  return 0
}
# save_as WINDOW FILE: File > Save As through the real dialog.
save_as() {
  press "$1" ctrl+shift+s
  local dialog
  dialog=$(wait_window "^Save a File$")
  press "$dialog" ctrl+a
  type_text "$dialog" "$2"
  press "$dialog" Return
  wait_gone "$dialog"
  xdotool search --sync --onlyvisible --name "\[ $(basename "$2") \]" >/dev/null
}

make_work
start_recording_setup "$work" "$build" "$src" 13
raw="$work/TCFiles/TempRAW.txt"

# --- Killed after about five seconds; Yes brings it back, Save As keeps it.
press "$main" F1
wait_lines "$raw" 60 60
kill_program
whole_lines "$raw" >"$work/before1.txt"
[ -s "$work/TCFiles/TempRAW.recording" ] || fail "the killed recording left no mark"
start_program
question=$(wait_window_of "$app" "^A/F Data Logger$")
answer "$question" Return
save_as "$main" "$work/AFFiles/recovered.qmr"
saved_lines "$work/AFFiles/recovered.qmr" >"$work/saved1.txt"
cmp -s "$work/before1.txt" "$work/saved1.txt" ||
  fail "the saved file's readings differ from the raw file's ($(wc -l <"$work/saved1.txt") / $(wc -l <"$work/before1.txt") lines)"
kept1=$(ls "$work"/TCFiles/Interrupted\ *.txt | grep -v '\.comments\.txt$')
[ "$(echo "$kept1" | wc -l)" = 1 ] || fail "expected one interrupted file: $kept1"
whole_lines "$kept1" | cmp -s - "$work/before1.txt" || fail "the interrupted file differs after Yes"
[ ! -e "$work/TCFiles/TempRAW.recording" ] || fail "the mark stayed after the question"
note "Yes: $(wc -l <"$work/saved1.txt") readings saved as they were recorded"

# --- Killed again; No keeps it in a file of its own and says where.
press "$main" F1
wait_lines "$raw" 30 60
kill_program
whole_lines "$raw" >"$work/before2.txt"
start_program
question=$(wait_window_of "$app" "^A/F Data Logger$")
answer "$question" Escape
where=$(wait_window_of "$app" "^A/F Data Logger$")
answer "$where" Return
kept2=$(ls "$work"/TCFiles/Interrupted\ *.txt | grep -v '\.comments\.txt$' | grep -vxF "$kept1")
[ -n "$kept2" ] || fail "No left no interrupted file"
whole_lines "$kept2" | cmp -s - "$work/before2.txt" || fail "the interrupted file differs after No"
[ ! -e "$raw" ] || fail "the raw file was not moved aside"
note "No: $(wc -l <"$work/before2.txt") readings kept in $(basename "$kept2")"

# --- A clean Stop and exit: the next start asks nothing.
press "$main" F1
wait_lines "$raw" 20 60
press "$main" F2
review=$(wait_window_of "$app" "^Save Data\?$")
answer "$review" Escape
save_as "$main" "$work/AFFiles/clean.qmr"
press "$main" ctrl+q
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
[ ! -e "$work/TCFiles/TempRAW.recording" ] || fail "a clean end left the mark"
start_program
# F1 reaches the window only when no box holds it: the recording begins.
press "$main" F1
for _ in $(seq 100); do [ -e "$work/TCFiles/TempRAW.recording" ] && break; sleep 0.1; done
[ -e "$work/TCFiles/TempRAW.recording" ] || fail "the window did not start recording"
xdotool search --all --onlyvisible --pid "$app" --name "^A/F Data Logger$" >/dev/null 2>&1 &&
  fail "a box was shown after a clean end"
wait_lines "$raw" 20 60
note "a clean end: nothing asked"

# --- A second program in the same folder: its Start is refused; the first's
# raw file stays one clean run of reading lines with rising times.
first="$app"
start_program
second="$app"
press "$main" F1
refusal=$(wait_window_of "$second" "^A/F Data Logger$")
answer "$refusal" Return
lines_then=$(whole_lines "$raw" | wc -l)
wait_lines "$raw" $((lines_then + 24)) 60
kill -0 "$first" 2>/dev/null || fail "the first program ended"
whole_lines "$raw" | awk '
  {
    if ($0 !~ /^[0-9]*\.[0-9]   [0-9]*\.[0-9][0-9]$/) { print "bad line " NR ": [" $0 "]"; bad = 1; exit }
    split($0, part, "   "); t = part[1] + 0
    if (n > 0 && (t <= last || t - last > 1.0)) { print "times do not rise at line " NR ": " last " then " t; bad = 1; exit }
    last = t; n++
  }
  END { if (bad) exit 1 }' ||
  fail "the first program's raw file after the second's Start"
note "a second program's Start left the first recording whole ($(whole_lines "$raw" | wc -l) lines)"
echo "4 passed, 0 failed"
