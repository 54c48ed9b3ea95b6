#!/usr/bin/env bash
# Builds the program and opens it with a simulated logger, from a demo program
# folder of its own (build/demo), so a newcomer sees live readings after F1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"

demo="$root/build/demo"
mkdir -p "$demo/AFFiles" "$demo/TCFiles" "$demo/Text" "$demo/ports"
cp "$root/build/AFDataLogger" "$demo/"
cp "$root/resources/AFHelp.txt" "$demo/Text/"
# A settings file (as the program writes it) that selects the RQ-M9 logger on
# port 1 with the raw file on, copied only the first time so the demo keeps
# what the user changes.
[ -f "$demo/AFConfig.qmr" ] || cp "$root/resources/demo-AFConfig.qmr" "$demo/AFConfig.qmr"
# The simulated OBD-II adapter is port 2 for engine data, chosen in the
# program's own settings file unless the demo already has a choice there.
grep -qs '^\[EngineData\]' "$demo/AFDataLogger.ini" ||
  printf '\n[EngineData]\nPort=2\n' >>"$demo/AFDataLogger.ini"


sim_pid=""
if [ -x "$root/build/sim/afsim" ]; then
  # The logger on port 1 and, on the same simulated engine, an ELM327 adapter
  # on port 2: the mixture goes rich in the engine's full-throttle pulls.
  "$root/build/sim/afsim" --model RQ-M9 --rate 12 --warmup 3 --link "$demo/ports/com1" \
    --obd --obd-link "$demo/ports/com2" >/dev/null &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$demo/ports/com1" ] && [ -e "$demo/ports/com2" ] && break; sleep 0.1; done
fi

echo "Press F1 in the window to start recording, F2 to stop."
"$demo/AFDataLogger"
