#!/usr/bin/env bash
# The installed program as a user meets it: `cmake --install` into a
# temporary root, then the program from <prefix>/bin with a HOME and XDG
# folders of its own. First start and exit, then record from the simulated
# RQ-M9 logger, save into the offered folder, exit, and open the saved file
# from the command line as a file manager would. Every file must be in the
# user's places and nothing may be written below the prefix.
# Usage (under xvfb-run): e2e_installed.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1"
src="$2"
. "$src/tests/e2e/e2e_lib.sh"

make_work
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
program="$root/usr/bin/AFDataLogger"
[ -x "$program" ] || fail "no executable in bin/"
[ -f "$root/usr/share/AFDataLogger/Text/AFHelp.txt" ] || fail "no help text in share/AFDataLogger/Text"
gzip -dc "$root/usr/share/man/man1/AFDataLogger.1.gz" | grep '^\.SH OPTIONS' >/dev/null ||
  fail "no manual page with the options in share/man/man1"
# Everything below the prefix, with sizes and times, to compare at the end.
snapshot() { find "$root" -printf '%p %y %s %T@\n' | sort; }
snapshot >"$work/prefix-before"

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg-config" XDG_DATA_HOME="$work/xdg-data"
export XDG_CACHE_HOME="$work/xdg-cache" XDG_STATE_HOME="$work/xdg-state"
mkdir -p "$HOME"
config="$XDG_CONFIG_HOME/AFDataLogger"
data="$XDG_DATA_HOME/AFDataLogger"
documents="$HOME/Documents/AFDataLogger/AFFiles"
mkdir -p "$work/bin"
# A text viewer that only writes down what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/viewer.log"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
twm -f "$src/tests/e2e/twmrc" >/dev/null 2>&1 &

wait_ended() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "the program did not end"
}

# First start: the user's folders appear, the settings file is written at exit.
PATH="$work/bin:$PATH" "$program" &
app=$!
main=$(wait_window "A/F Data Logger - Quenmorr Inc")
for folder in "$config" "$documents" "$data/TCFiles" "$data/Text"; do
  [ -d "$folder" ] || fail "start-up did not make $folder"
done
press "$main" ctrl+q
wait_ended "$app"
[ "$(grep -c $'\r$' "$config/AFConfig.qmr")" -eq 15 ] || fail "no settings file in $config"
note "first start made the user's folders and settings"

# RQ-M9 on port 1, raw file on, 15-second chart sections; the simulator's
# pseudo-terminal is linked where an installed copy looks for port links.
printf ' 15 \r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n\r\n\r\n 100 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n' \
  >"$config/AFConfig.qmr"
mkdir -p "$data/ports"
"$build/sim/afsim" --model RQ-M9 --rate 12 --warmup 0 --seed 5 --link "$data/ports/com1" >/dev/null &
for _ in $(seq 50); do [ -e "$data/ports/com1" ] && break; sleep 0.1; done
[ -e "$data/ports/com1" ] || fail "the simulator did not link its port"

PATH="$work/bin:$PATH" "$program" &
app=$!
main=$(wait_window "A/F Data Logger - Quenmorr Inc")
press "$main" F1
wait_lines "$data/TCFiles/TempRAW.txt" 30 30
press "$main" F2
question=$(wait_window "^Save Data\?$")
answer "$question" Escape
# Save As starts in the data folder below Documents: a bare name lands there.
press "$main" ctrl+shift+s
dialog=$(wait_window "^Save a File$")
press "$dialog" ctrl+a
type_text "$dialog" "road test.qmr"
press "$dialog" Return
wait_gone "$dialog"
xdotool search --sync --onlyvisible --name "\[ road test.qmr \]" >/dev/null
press "$main" ctrl+q
wait_ended "$app"
note "recorded $(grep -c . "$data/TCFiles/TempRAW.txt") lines and saved them"

saved="$documents/road test.qmr"
[ -f "$saved" ] || fail "the data file is not in $documents: $(ls -R "$HOME" "$XDG_DATA_HOME")"
[ "$(head -c 16 "$saved")" = "QMR-AF-UEGO*1.10" ] || fail "the data file does not start with its tag"
settings=$(tr -d '\r' <"$config/AFConfig.qmr")
[ "$(sed -n 10p <<<"$settings")" = " 100 " ] || fail "logger model line: $(sed -n 10p <<<"$settings")"
[ "$(sed -n 15p <<<"$settings")" = " 1 " ] || fail "raw-file line"
[ "$(grep -c . "$data/TCFiles/TempRAW.txt")" -ge 30 ] || fail "raw file too short"

# Opened from the command line, the way the menu entry's %f hands it over.
PATH="$work/bin:$PATH" "$program" "$saved" &
app=$!
main=$(wait_window "\[ road test.qmr \]")
press "$main" ctrl+q
wait_ended "$app"
note "the saved file opened from the command line"

snapshot >"$work/prefix-after"
diff "$work/prefix-before" "$work/prefix-after" || fail "files below the prefix changed"
# Nothing besides the user's places (and the file dialog's own memory).
unexpected=$(find "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -type f |
  grep -v -e "^$config/AFConfig.qmr$" -e "^$documents/road test.qmr$" \
    -e "^$data/TCFiles/TempRAW.txt$" -e "^$XDG_CONFIG_HOME/QtProject.conf$" || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"
echo "1 passed, 0 failed"
