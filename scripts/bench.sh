#!/usr/bin/env bash
# Builds the program and runs every benchmark, then prints one table of the
# figures against their targets, with the machine they ran on.
# Usage: scripts/bench.sh [--long] [--build DIR]
#   --long   memory is compared 10 minutes after the chart has wrapped
#            (a 620-second recording); by default 70 seconds after (90 s).
#   --build  the build folder (default: build/ in the source tree).
# Each benchmark's own output is kept in DIR/bench-logs/. Exits non-zero when
# a benchmark fails to run; a figure over its target is marked, not fatal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
long=0
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --build) build="$2"; shift ;;
    *) echo "usage: scripts/bench.sh [--long] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/build.sh" "$build" >/dev/null
logs="$build/bench-logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$logs/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

if [ "$long" = 1 ]; then record_seconds=620; else record_seconds=90; fi
failed=0
# run NAME ARGS...: runs bench NAME, its output to bench-logs/NAME.log.
run() {
  local name="$1"
  shift
  echo "running $name $*" >&2
  if ! "$build/bench/$name" "$@" >"$logs/$name.log" 2>"$logs/$name.err"; then
    echo "!! $name failed; see $logs/$name.log and $name.err" >&2
    failed=1
  fi
}
# pick FILE SED-EXPRESSION: the first match of a sed substitution, or "?".
pick() {
  local value
  value=$(sed -nE "$2" "$1" 2>/dev/null | head -1)
  echo "${value:-?}"
}
# below VALUE LIMIT: "ok" when VALUE < LIMIT, "OVER" when not, "?" when unknown.
below() {
  awk -v v="$1" -v l="$2" 'BEGIN {
    if (v !~ /^-?[0-9.]+$/) { print "?"; exit }
    print (v + 0 < l + 0) ? "ok" : "OVER" }'
}

run bench_recording --seconds "$record_seconds"
run bench_read_comm --seconds 20
run bench_replot --repeat 3
run bench_startup --repeat 5
run bench_latency --frames 200
run bench_reconnect --seconds 20

rec="$logs/bench_recording.log"
cpu=$(pick "$rec" 's/.*: ([0-9.]+) % of one core per wall second.*/\1/p')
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

wait_cpu=$(pick "$logs/bench_reconnect.log" 's/^CPU while waiting: ([0-9.]+) % of one core.*/\1/p')

reader_cpu=$(pick "$logs/bench_read_comm.log" 's/^CPU per wall second: ([0-9.]+) % of one core.*/\1/p')

# The median of the replot runs, and the bare read-and-parse of the same runs.
replot=$(sed -nE 's/.*open \+ replot +([0-9.]+) ms.*/\1/p' "$logs/bench_replot.log" | sort -n |
  awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "?" }')
parse=$(sed -nE 's/.*read \+ parse +([0-9.]+) ms.*/\1/p' "$logs/bench_replot.log" | sort -n |
  awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "?" }')
replot_rows=$(pick "$logs/bench_replot.log" 's/.*open \+ replot +[0-9.]+ ms \(([0-9]+) rows\).*/\1/p')

startup=$(pick "$logs/bench_startup.log" 's/^startup median ([0-9.]+) ms.*/\1/p')
startup_worst=$(pick "$logs/bench_startup.log" 's/^startup median [0-9.]+ ms, worst ([0-9.]+) ms.*/\1/p')

lat_median=$(pick "$logs/bench_latency.log" 's/^latency median ([0-9.]+) ms.*/\1/p')
lat_worst=$(pick "$logs/bench_latency.log" 's/^latency median [0-9.]+ ms, worst ([0-9.]+) ms.*/\1/p')
lat_frames=$(pick "$logs/bench_latency.log" 's/^frames sent ([0-9]+), rows matched ([0-9]+).*/\1/p')
lat_rows=$(pick "$logs/bench_latency.log" 's/^frames sent ([0-9]+), rows matched ([0-9]+).*/\2/p')

verdict_latency="$(below "$lat_median" 150)/$(below "$lat_worst" 250)"
[ "$verdict_latency" = "ok/ok" ] && verdict_latency=ok

if [ "$long" = 1 ]; then mode="--long: 10 minutes after the wrap"; else mode="default: a short run (use --long for 10 minutes)"; fi
cpu_model=$(sed -nE 's/^model name\s*:\s*(.*)/\1/p' /proc/cpuinfo | head -1)
row() { printf '| %-62s | %-38s | %-16s | %-7s |\n' "$@"; }
echo
echo "A/F Data Logger benchmarks: $(nproc) CPUs, ${cpu_model:-unknown CPU}; Qt platform $QT_QPA_PLATFORM; $mode"
row "Measure" "Result" "Target" "Verdict"
row "$(printf '%062d' 0 | tr 0 -)" "$(printf '%038d' 0 | tr 0 -)" "----------------" "-------"
row "CPU per wall second, recording at 12 frames/s (${record_seconds} s)" "${cpu} % of one core" "< 5 %" "$(below "$cpu" 5)"
row "  readings logged per second in that recording" "${logged}/s" "" ""
row "  frame reader alone, reads back to back (20 s)" "${reader_cpu} % of one core" "" ""
row "CPU while waiting for a pulled logger (20 s)" "${wait_cpu} % of one core" "< 1 %" "$(below "$wait_cpu" 1)"
row "Resident memory after the chart wrapped vs later" "${mem_wrapped} KiB at ${mem_at} s, ${mem_end} KiB at ${mem_end_at} s" "no growth (2 %)" "$mem_verdict"
row "  change" "$growth" "" ""
row "Replot of ${replot_rows} readings (open + replot, median of 3)" "${replot} ms" "< 1000 ms" "$(below "$replot" 1000)"
row "  bare read-and-parse of the same file" "${parse} ms" "" ""
row "Start-up to window shown, calibration included (median of 5)" "${startup} ms (worst ${startup_worst} ms)" "< 1000 ms" "$(below "$startup" 1000)"
row "Frame's last byte to its list row, median / worst" "${lat_median} / ${lat_worst} ms (${lat_rows} rows)" "< 150 / < 250 ms" "$verdict_latency"
row "  frames sent for those rows" "${lat_frames}" "" ""
echo "Logs: $logs"
exit $failed
