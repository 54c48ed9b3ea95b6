# Helpers for the end-to-end tests: a real X server (Xvfb, started by the
# caller through xvfb-run), a window manager, the real program and the logger
# simulator on a pseudo-terminal.

# On failure the screen is kept as e2e-failure.png in the current folder.
fail() {
  echo "FAIL: $*" >&2
  import -window root e2e-failure.png 2>/dev/null && echo "screen saved: $PWD/e2e-failure.png" >&2
  exit 1
}
note() { echo "-- $*"; }

# wait_window TITLE-REGEX [seconds]: prints the id of the visible window whose
# title matches, waiting for it to appear.
wait_window() {
  local pattern="$1" seconds="${2:-20}" id=""
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
      sleep 0.5  # let the window take input before keys are sent to it
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  fail "no window titled /$pattern/ within ${seconds}s"
}

# wait_gone WINDOW-ID: waits until the window is no longer shown.
wait_gone() {
  local id="$1" deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.2
  done
  fail "window $id did not close"
}

# wait_lines FILE COUNT [seconds]: waits until FILE has at least COUNT lines.
wait_lines() {
  local file="$1" count="$2" seconds="${3:-30}" deadline=$((SECONDS + ${3:-30}))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$file" ] && [ "$(tr '\r' '\n' <"$file" | grep -c .)" -ge "$count" ] && return 0
    sleep 0.2
  done
  fail "$file did not reach $count lines within ${seconds}s"
}

# press WINDOW-ID KEYS...: focuses the window and types the keys.
press() {
  local id="$1"
  shift
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}

# answer WINDOW-ID KEY: presses KEY in a box or dialog until it closes (a key
# sent in the moment a window appears can arrive before it takes input).
answer() {
  local id="$1" key="$2"
  for _ in 1 2 3 4 5; do
    press "$id" "$key"
    for _ in $(seq 10); do
      xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || return 0
      sleep 0.2
    done
  done
  fail "window $id did not close on $key"
}

# type_text WINDOW-ID TEXT
type_text() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  xdotool type --delay 5 "$2"
}

# make_work: a new temporary folder in `work`, removed at exit after every
# program the test started in the background has been ended.
make_work() {
  work="$(mktemp -d)"
  trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
}

# make_program_folder DIR BUILD-DIR SOURCE-DIR: a program folder of its own.
make_program_folder() {
  local dir="$1" build="$2" src="$3"
  mkdir -p "$dir/AFFiles" "$dir/TCFiles" "$dir/Text" "$dir/ports" "$dir/bin"
  cp "$build/AFDataLogger" "$dir/"
  cp "$src/resources/AFHelp.txt" "$dir/Text/"
  # A text viewer that only writes down what it was asked to open.
  cat >"$dir/bin/xdg-open" <<VIEWER
#!/bin/sh
printf '%s\n' "\$@" >>"$dir/viewer.log"
VIEWER
  chmod +x "$dir/bin/xdg-open"
}

# start_recording_setup WORK BUILD SRC SEED [AFSIM-OPTION...]: a program
# folder in WORK whose settings select RQ-M9 on port 1 with the raw file on,
# the simulator linked at its port (with any further options given), a window
# manager, and the program. Sets `app` (its process id) and `main` (its window).
start_recording_setup() {
  local work="$1" build="$2" src="$3" seed="$4"
  shift 4
  make_program_folder "$work" "$build" "$src"
  # RQ-M9 on port 1, raw file on, 15-second chart sections.
  cp "$src/resources/demo-AFConfig.qmr" "$work/AFConfig.qmr"
  "$build/sim/afsim" --model RQ-M9 --rate 12 --warmup 0 --seed "$seed" \
    --link "$work/ports/com1" "$@" >/dev/null &
  for _ in $(seq 50); do [ -e "$work/ports/com1" ] && break; sleep 0.1; done
  [ -e "$work/ports/com1" ] || fail "the simulator did not link its port"
  twm -f "$src/tests/e2e/twmrc" >/dev/null 2>&1 &
  PATH="$work/bin:$PATH" "$work/AFDataLogger" &
  app=$!
  main=$(wait_window "A/F Data Logger - Quenmorr Inc")
}
