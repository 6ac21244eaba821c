#!/usr/bin/env bash
# The game survives its own output. Started with standard output and error
# closed (as some launchers start programs), it has them on /dev/null; with
# both a pipe whose reader has gone (`plinkora 2>&1 | head -n 1`), its next
# lines fail instead of ending it. Either way it writes a line (the web page
# that cannot be opened, its frame reports), plays on, ends at a SIGTERM with
# code 0 and saves.
#   own_output_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$1" "$2" "$3"

readonly WEB_BUTTON="704 156"

# Past the intro; a click on the web button with no launcher to start writes
# a line on standard error at once, and the options dialog that the next click
# opens shows the program went on. At a SIGTERM it ends with code 0 and saves.
# Its frame reports go where its output goes, not to the log, so no event
# count confirms a click: what the clicks do does (the game screen's size; the
# options dialog, whose click comes after the web button's in the same queue).
click() { # x y
  xdotool mousemove --window "$E2E_WINDOW" $(($1 + 1)) "$2" mousemove --window "$E2E_WINDOW" "$1" "$2" \
    click 1 || e2e_fail "the click at ($1, $2) failed"
}
play_and_end() { # what
  local before
  e2e_wait_window "Plinkora"
  click 300 300  # a click ends the intro
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS"
  click ${WEB_BUTTON}
  before=$(e2e_grab_read "$1-game" sum 0 0 800 600)
  click ${OPTIONS_BUTTON}
  e2e_wait_region_change "$1-options" 0 0 800 600 "$before"
  e2e_program_alive "$1: the options dialog opened"
  rm -f "$save_file"
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$1: ended with code $E2E_EXIT_CODE"
  [ -s "$save_file" ] || e2e_fail "$1: nothing saved at the end"
}

on_null() { # fd
  [ "$(readlink "/proc/$E2E_PROGRAM_PID/fd/$1")" = /dev/null ]
}

e2e_start_display 1024 768
e2e_start_window_manager

# --- Standard output and error closed. ---
# No launcher on PATH: the web button's line.
e2e_start_program "$E2E_OUT" bash -c 'PATH=/nonexistent exec "$0" >&- 2>&-' "$program"
e2e_wait_window "Plinkora"
for fd in 1 2; do
  on_null "$fd" || e2e_fail "closed descriptor $fd is $(readlink "/proc/$E2E_PROGRAM_PID/fd/$fd")"
done
play_and_end "closed output"

# --- A pipe whose reader has gone after the first line. ---
rm -f "$E2E_OUT/output.fifo"
mkfifo "$E2E_OUT/output.fifo"
head -n 1 < "$E2E_OUT/output.fifo" > "$E2E_OUT/first-line.txt" &
head_pid=$!
e2e_start_program "$E2E_OUT" bash -c 'PATH=/nonexistent exec "$0" > "$1" 2>&1' "$program" \
  "$E2E_OUT/output.fifo"
head_gone() { ! kill -0 "$head_pid" 2> /dev/null; }
e2e_until "$E2E_WAIT_SECONDS" head_gone || e2e_fail "the pipe's reader read no line"
wait "$head_pid"
[ -s "$E2E_OUT/first-line.txt" ] || e2e_fail "the pipe's reader got nothing"
e2e_program_alive "the pipe's reader went"
play_and_end "readerless pipe"
echo "own output e2e: with output closed and with a readerless pipe the game played, ended at" \
  "SIGTERM with code 0 and saved"
