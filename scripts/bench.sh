#!/usr/bin/env bash
# Builds the program and runs every benchmark, then prints one table of the
# figures against their targets, with the machine they ran on and its load.
# Usage: scripts/bench.sh [--long] [--build DIR] [--previous DIR] [--rounds N]
#   --long      memory is compared 10 minutes after the chart has wrapped
#               (a 620-second recording); by default 40 seconds after (60 s).
#   --build     the build folder (default: build/ in the source tree).
#   --previous  the build folder of an earlier version, e.g. made with
#               git worktree add ../prev <commit> && scripts/build.sh ../prev/build
#               Its recording runs interleaved with this build's, in the same
#               conditions, and its start-up and replot are measured beside.
#   --rounds    recordings per build, interleaved (default 3); the median counts.
# The window is shown on a virtual X display (Xvfb) of the script's own for the
# recording, start-up and replot figures. Each benchmark's own output is kept in
# DIR/bench-logs/. Exits non-zero when a benchmark fails to run; a figure over
# its target is marked, not fatal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
previous=""
long=0
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --build) build="$2"; shift ;;
    --previous) previous="$(cd "$2" && pwd)"; shift ;;
    --rounds) rounds="$2"; shift ;;
    *) echo "usage: scripts/bench.sh [--long] [--build DIR] [--previous DIR] [--rounds N]" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/build.sh" "$build" >/dev/null
logs="$build/bench-logs"
mkdir -p "$logs"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$logs/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# A virtual display of our own, so the window is drawn and sent to an X server
# as on a desktop.
display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
shown_env=(env QT_QPA_PLATFORM=xcb DISPLAY=":$display_number")
hidden_env=(env QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}")

if [ "$long" = 1 ]; then record_seconds=620; else record_seconds=60; fi
failed=0
# run LOG ENV-ARRAY-NAME BINARY ARGS...: runs a benchmark, its output to bench-logs/LOG.log.
run() {
  local log="$1" envname="$2[@]" binary="$3"
  shift 3
  echo "running $log $*" >&2
  if ! "${!envname}" "$binary" "$@" >"$logs/$log.log" 2>"$logs/$log.err"; then
    echo "!! $log failed; see $logs/$log.log and $log.err" >&2
    failed=1
  fi
}
# pick FILE SED-EXPRESSION: the first match of a sed substitution, or "?".
pick() {
  local value
  value=$(sed -nE "$2" "$1" 2>/dev/null | head -1)
  echo "${value:-?}"
}
# median: the median of the numbers on standard input, or "?".
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "?" }'
}
# below VALUE LIMIT: "ok" when VALUE <= LIMIT, "OVER" when not, "?" when unknown.
below() {
  awk -v v="$1" -v l="$2" 'BEGIN {
    if (v !~ /^-?[0-9.]+$/) { print "?"; exit }
    print (v + 0 <= l + 0) ? "ok" : "OVER" }'
}
load() { cut -d' ' -f1-3 /proc/loadavg; }

load_before=$(load)
# The program as a user runs it, window shown, this build and the previous
# one in turn: only the program's own process is counted.
for round in $(seq "$rounds"); do
  run "user_recording.$round" shown_env "$root/bench/record_as_user.sh" "$build" "$record_seconds"
  if [ -n "$previous" ]; then
    run "previous_recording.$round" shown_env "$root/bench/record_as_user.sh" "$previous" "$record_seconds"
  fi
done
# The whole recording loop with the simulator in the same process, for the
# readings per second and the memory.
run bench_recording shown_env "$build/bench/bench_recording" --seconds "$record_seconds"
run bench_read_comm hidden_env "$build/bench/bench_read_comm" --seconds 20
run bench_replot shown_env "$build/bench/bench_replot" --shown --repeat 3
run bench_open shown_env "$build/bench/bench_open" --shown
run bench_startup shown_env "$build/bench/bench_startup" --shown --repeat 5
if [ -n "$previous" ]; then
  run previous_replot shown_env "$previous/bench/bench_replot" --shown --repeat 3
  run previous_startup shown_env "$previous/bench/bench_startup" --shown --repeat 5
fi
run bench_list_growth shown_env "$build/bench/bench_list_growth"
run bench_latency hidden_env "$build/bench/bench_latency" --frames 200
run bench_reconnect shown_env "$build/bench/bench_reconnect" --seconds 20
run bench_obd_poll hidden_env "$build/bench/bench_obd_poll" --seconds 20
load_after=$(load)

# runs_of PREFIX EXPR: a field of every PREFIX.N.log, in run order.
runs_of() {
  for f in "$logs/$1".*.log; do sed -nE "$2" "$f"; done | paste -sd' '
}
cpu_expr='s/^recording ([0-9.]+) % of one core.*/\1/p'
switch_expr='s/.* ([0-9]+) switches\/s.*/\1/p'
cpu_runs=$(runs_of user_recording "$cpu_expr")
cpu=$(echo "$cpu_runs" | tr ' ' '\n' | median)
switches=$(runs_of user_recording "$switch_expr" | tr ' ' '\n' | median)
previous_cpu="-"
previous_cpu_runs=""
previous_switches="-"
if [ -n "$previous" ]; then
  previous_cpu_runs=$(runs_of previous_recording "$cpu_expr")
  previous_cpu=$(echo "$previous_cpu_runs" | tr ' ' '\n' | median)
  previous_switches=$(runs_of previous_recording "$switch_expr" | tr ' ' '\n' | median)
fi
rec="$logs/bench_recording.log"
logged=$(pick "$rec" 's/.*readings logged [0-9]+ \(([0-9.]+)\/s\).*/\1/p')
mem_wrapped=$(pick "$rec" 's/.* KiB before Start, ([0-9]+) KiB at ([0-9]+) s, ([0-9]+) KiB at ([0-9]+) s.*/\1/p')
mem_at=$(pick "$rec" 's/.* KiB before Start, ([0-9]+) KiB at ([0-9]+) s, ([0-9]+) KiB at ([0-9]+) s.*/\2/p')
mem_end=$(pick "$rec" 's/.* KiB before Start, ([0-9]+) KiB at ([0-9]+) s, ([0-9]+) KiB at ([0-9]+) s.*/\3/p')
mem_end_at=$(pick "$rec" 's/.* KiB before Start, ([0-9]+) KiB at ([0-9]+) s, ([0-9]+) KiB at ([0-9]+) s.*/\4/p')
growth=$(awk -v a="$mem_wrapped" -v b="$mem_end" 'BEGIN {
  if (a !~ /^[0-9]+$/ || b !~ /^[0-9]+$/) { print "?"; exit }
  printf "%+d KiB (%+.1f %%)", b - a, 100 * (b - a) / a }')
mem_verdict=$(awk -v a="$mem_wrapped" -v b="$mem_end" 'BEGIN {
  if (a !~ /^[0-9]+$/ || b !~ /^[0-9]+$/) { print "?"; exit }
  print (b - a <= a * 0.02) ? "ok" : "GROWS" }')

obd_expr='s/^OBD-II polling: ([0-9.]+) % of one core, ([0-9.]+) rounds\/s, ([0-9.]+) requests\/s.*/'
obd_cpu=$(pick "$logs/bench_obd_poll.log" "${obd_expr}\\1/p")
obd_rounds=$(pick "$logs/bench_obd_poll.log" "${obd_expr}\\2/p")
obd_requests=$(pick "$logs/bench_obd_poll.log" "${obd_expr}\\3/p")

wait_cpu=$(pick "$logs/bench_reconnect.log" 's/^CPU while waiting: ([0-9.]+) % of one core.*/\1/p')

reader_cpu=$(pick "$logs/bench_read_comm.log" 's/^CPU per wall second: ([0-9.]+) % of one core.*/\1/p')

# The median of the replot runs, and the bare read-and-parse of the same runs.
replot=$(sed -nE 's/.*open \+ replot +([0-9.]+) ms.*/\1/p' "$logs/bench_replot.log" | median)
parse=$(sed -nE 's/.*read \+ parse +([0-9.]+) ms.*/\1/p' "$logs/bench_replot.log" | median)
previous_replot="-"
previous_startup="-"
if [ -n "$previous" ]; then
  previous_replot=$(sed -nE 's/.*open \+ replot +([0-9.]+) ms.*/\1/p' "$logs/previous_replot.log" | median)
  previous_startup=$(pick "$logs/previous_startup.log" 's/^startup median ([0-9.]+) ms.*/\1/p')
fi
replot_rows=$(pick "$logs/bench_replot.log" 's/.*open \+ replot +[0-9.]+ ms \(([0-9]+) rows\).*/\1/p')

# open_figure FORMAT ROWS FIELD: one figure of bench_open's line for a case.
open_figure() {
  local expr
  case "$3" in
    ms) expr="s/^open $1 +$2 rows: +([0-9.]+) ms.*/\\1/p" ;;
    mib) expr="s/^open $1 +$2 rows: .* -> +([0-9.]+) MiB \\(peak +([0-9.]+)\\).*/\\1/p" ;;
    from) expr="s/^open $1 +$2 rows: .*resident +([0-9.]+) ->.*/\\1/p" ;;
    peak) expr="s/^open $1 +$2 rows: .*\\(peak +([0-9.]+)\\).*/\\1/p" ;;
  esac
  pick "$logs/bench_open.log" "$expr"
}

startup=$(pick "$logs/bench_startup.log" 's/^startup median ([0-9.]+) ms.*/\1/p')
startup_worst=$(pick "$logs/bench_startup.log" 's/^startup median [0-9.]+ ms, worst ([0-9.]+) ms.*/\1/p')

growth_expr='s/^per reading: ([0-9.]+) us CPU near ([0-9]+) rows, ([0-9.]+) us CPU near ([0-9]+) rows \(ratio ([0-9.]+)\).*/'
list_empty=$(pick "$logs/bench_list_growth.log" "${growth_expr}\\1/p")
list_empty_rows=$(pick "$logs/bench_list_growth.log" "${growth_expr}\\2/p")
list_full=$(pick "$logs/bench_list_growth.log" "${growth_expr}\\3/p")
list_full_rows=$(pick "$logs/bench_list_growth.log" "${growth_expr}\\4/p")
list_ratio=$(pick "$logs/bench_list_growth.log" "${growth_expr}\\5/p")

lat_median=$(pick "$logs/bench_latency.log" 's/^latency median ([0-9.]+) ms.*/\1/p')
lat_worst=$(pick "$logs/bench_latency.log" 's/^latency median [0-9.]+ ms, worst ([0-9.]+) ms.*/\1/p')
lat_frames=$(pick "$logs/bench_latency.log" 's/^frames sent ([0-9]+), rows matched ([0-9]+).*/\1/p')
lat_rows=$(pick "$logs/bench_latency.log" 's/^frames sent ([0-9]+), rows matched ([0-9]+).*/\2/p')

verdict_latency="$(below "$lat_median" 20)/$(below "$lat_worst" 150)"
[ "$verdict_latency" = "ok/ok" ] && verdict_latency=ok

if [ "$long" = 1 ]; then mode="--long: 10 minutes after the wrap"; else mode="default: a short run (use --long for 10 minutes)"; fi
cpu_model=$(sed -nE 's/^model name\s*:\s*(.*)/\1/p' /proc/cpuinfo | head -1)
row() { printf '| %-64s | %-40s | %-18s | %-7s |\n' "$@"; }
echo
echo "A/F Data Logger benchmarks: $(nproc) CPUs, ${cpu_model:-unknown CPU}; $mode"
echo "Window shown on Xvfb (xcb) for recording, replot and start-up; load average $load_before before, $load_after after"
row "Measure" "Result" "Target" "Verdict"
row "$(printf '%064d' 0 | tr 0 -)" "$(printf '%040d' 0 | tr 0 -)" "------------------" "-------"
row "CPU of the program, recording RQ-M9 at 12 frames/s, window shown" "${cpu} % of one core (median of $rounds)" "<= 1 %" "$(below "$cpu" 1)"
row "  each run (${record_seconds} s); context switches/s" "${cpu_runs}; ${switches}/s" "" ""
row "  previous build, interleaved with these runs" "${previous_cpu} % of one core" "" ""
[ -n "$previous_cpu_runs" ] && row "  each run of the previous build; switches/s" "${previous_cpu_runs}; ${previous_switches}/s" "" ""
row "  readings logged per second (simulator in the process)" "${logged}/s" "" ""
row "  frame reader alone, reads back to back (20 s, hidden)" "${reader_cpu} % of one core" "" ""
row "OBD-II adapter polled alone, simulated ELM327 (20 s, hidden)" "${obd_cpu} % of one core; ${obd_rounds} rounds/s, ${obd_requests} requests/s" "<= 0.3 %" "$(below "$obd_cpu" 0.3)"
row "CPU while waiting for a pulled logger (20 s)" "${wait_cpu} % of one core" "< 1 %" "$(below "$wait_cpu" 1)"
row "Resident memory after the chart wrapped vs later" "${mem_wrapped} KiB at ${mem_at} s, ${mem_end} KiB at ${mem_end_at} s" "no growth (2 %)" "$mem_verdict"
row "  change" "$growth" "" ""
row "Start-up to window shown (median of 5)" "${startup} ms (worst ${startup_worst} ms)" "<= 300 ms" "$(below "$startup" 300)"
row "  previous build" "${previous_startup} ms" "" ""
row "Replot of ${replot_rows} readings, window shown (median of 3)" "${replot} ms" "<= 150 ms" "$(below "$replot" 150)"
row "  previous build" "${previous_replot} ms" "" ""
row "  bare read-and-parse of the same file" "${parse} ms" "" ""
for case in "data 45000" "data 200000" "msl 45000" "msl 200000"; do
  set -- $case
  open_ms=$(open_figure "$1" "$2" ms)
  row "Open of a $2-reading $1 file, every reading kept, window shown" "${open_ms} ms" "<= 1500 ms" "$(below "$open_ms" 1500)"
  row "  resident memory before -> after (peak)" "$(open_figure "$1" "$2" from) -> $(open_figure "$1" "$2" mib) MiB ($(open_figure "$1" "$2" peak))" "<= 150 MB" "$(below "$(open_figure "$1" "$2" peak)" 143)"
done
row "CPU per reading, passes back to back, near an empty list" "${list_empty} us (from ${list_empty_rows} rows)" "" ""
row "  the same near a full chart of 1500-s sections" "${list_full} us (from ${list_full_rows} rows; ratio ${list_ratio})" "no growth" ""
row "Frame's last byte to its list row, median / worst (hidden)" "${lat_median} / ${lat_worst} ms (${lat_rows} rows)" "< 20 / < 150 ms" "$verdict_latency"
row "  frames sent for those rows" "${lat_frames}" "" ""
echo "Logs: $logs"
exit $failed
