#!/usr/bin/env bash
# The real program ends with the exit code of a fatal error and its message:
# 1 with the resource message when its data folder cannot be entered (one
# message, the folder named on standard error), and 255 naming the file when a
# clip file is missing, its message box shown over the splash until dismissed.
# SIGTERM or SIGHUP ends it and its box at once, with that code. A fifo at the
# resource file's or a clip file's name is no file either: the same message and
# exit code, at once; so is a clip file of a terabyte, while a wave file of
# that size only stays silent.
#   fatal_e2e.sh <plinkora program> <game data folder> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/message_box.sh"

program=$1
game_data=$(cd "$2" && pwd)
e2e_init "$3"
export XDG_DATA_HOME="$E2E_OUT/data home"
rm -rf "$XDG_DATA_HOME"

# Without a display the message box goes to standard error only.
err="$E2E_OUT/no_folder.err"
env -u DISPLAY PLINKORA_DATA="$E2E_OUT/no such folder" "$program" > /dev/null 2> "$err"
code=$?
[ "$code" -eq 1 ] || e2e_fail "no data folder: exit code $code, not 1"
[ "$(grep -c 'Unable loading game resources!' "$err")" -eq 1 ] ||
  e2e_fail "no data folder: not one resource message: $(cat "$err")"
grep -qF "cannot open the data folder $E2E_OUT/no such folder" "$err" ||
  e2e_fail "no data folder: the folder is not named: $(cat "$err")"
[ "$(wc -l < "$err")" -eq 3 ] || e2e_fail "no data folder: more said than expected: $(cat "$err")"
[ ! -e "$XDG_DATA_HOME/plinkora/plnkgame.dat" ] || e2e_fail "no data folder: a save was written"

# A copy of the data with one of its files replaced by a fifo no one writes
# to or by a file of a terabyte (a hole that takes no room), or removed.
data_without() { # folder file fifo|huge|missing
  rm -rf "$1"
  mkdir -p "$1"
  cp -r "$game_data/clp" "$game_data/wav" "$game_data/plnkgame.cfg" "$1/"
  rm "$1/$2"
  case "$3" in
    fifo) mkfifo "$1/$2" ;;
    huge) truncate -s 1T "$1/$2" ;;
  esac
}

data_without "$E2E_OUT/fifo_cfg" plnkgame.cfg fifo
err="$E2E_OUT/fifo_cfg.err"
env -u DISPLAY PLINKORA_DATA="$E2E_OUT/fifo_cfg" timeout "$E2E_WAIT_SECONDS" "$program" \
  > /dev/null 2> "$err"
code=$?
[ "$code" -ne 124 ] ||
  e2e_fail "a fifo as the resource file: still waiting after $E2E_WAIT_SECONDS s"
[ "$code" -eq 1 ] || e2e_fail "a fifo as the resource file: exit code $code, not 1"
[ "$(grep -c 'Unable loading game resources!' "$err")" -eq 1 ] ||
  e2e_fail "a fifo as the resource file: not one resource message: $(cat "$err")"

data="$E2E_OUT/data"
data_without "$data" clp/but7.clp missing

e2e_start_display
e2e_start_window_manager
PLINKORA_DATA="$data" e2e_start_program "$E2E_OUT" "$program"
e2e_wait_window "Plinkora"
# The splash in the middle of the display, once the window manager placed it.
e2e_wait_geometry 400 400 "$E2E_WAIT_SECONDS" 312 184
splash_x=$E2E_WINDOW_X splash_y=$E2E_WINDOW_Y splash_w=$E2E_WINDOW_W splash_h=$E2E_WINDOW_H
e2e_wait_log "Error: file clp/but7.clp not found!"

e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "no message box showed"
# Its text is drawn, and the splash beside it: most of its window is not the
# black it starts as. The window manager may still move the box.
text=0 black=0
box_and_splash_drawn() {
  e2e_window_geometry || return 1
  local box_x=$E2E_WINDOW_X box_y=$E2E_WINDOW_Y box_area=$((E2E_WINDOW_W * E2E_WINDOW_H))
  message_box_text_drawn missing_file && text=1 || text=0
  E2E_WINDOW_X=$splash_x E2E_WINDOW_Y=$splash_y
  black=$(e2e_count_near missing_file 0 0 "$splash_w" "$splash_h" 000000 8)
  E2E_WINDOW_X=$box_x E2E_WINDOW_Y=$box_y
  [ "$text" -eq 1 ] &&
    [ "$black" -le $((splash_w * splash_h - box_area - splash_w * splash_h / 5)) ]
}
if ! e2e_until_shot missing_file "$E2E_WAIT_SECONDS" box_and_splash_drawn; then
  [ "$text" -eq 1 ] || e2e_fail "the message box shows no text (missing_file.png)"
  e2e_fail "the splash is not drawn under the message box: $black black pixels (missing_file.png)"
fi
kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "ended before its message box was dismissed"
e2e_box_key Return
e2e_wait_exit
[ "$E2E_EXIT_CODE" -eq 255 ] || e2e_fail "missing clip file: exit code $E2E_EXIT_CODE, not 255"
[ "$(grep -c 'not found!' "$E2E_LOG")" -eq 1 ] || e2e_fail "missing clip file: not one message"

# SIGTERM or SIGHUP while the box shows: the program ends at once with the
# error's code, and the box with it.
for signal in TERM HUP; do
  PLINKORA_DATA="$data" e2e_start_program "$E2E_OUT" "$program"
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "SIG$signal: no message box"
  expect_signal_ends_box "$signal" 255 "SIG$signal at the box"
done

# A fifo at a clip file's name, or a file there far too large to be ours, is a
# missing clip file too.
messages=$(grep -c 'not found!' "$E2E_LOG")
for kind in fifo huge; do
  what="a $kind in a clip file's place"
  data_without "$E2E_OUT/${kind}_clip" clp/but7.clp "$kind"
  PLINKORA_DATA="$E2E_OUT/${kind}_clip" e2e_start_program "$E2E_OUT" "$program"
  e2e_wait_window "Plinkora"
  e2e_wait_log "Error: file clp/but7.clp not found!"
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "$what: no message box"
  e2e_box_key Return
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" -eq 255 ] || e2e_fail "$what: exit code $E2E_EXIT_CODE, not 255"
  messages=$((messages + 1))
  [ "$(grep -c 'not found!' "$E2E_LOG")" -eq "$messages" ] || e2e_fail "$what: not one message"
done

# A wave file far too large stays silent, and the game plays.
data_without "$E2E_OUT/huge_wave" wav/g1.wav huge
PLINKORA_DATA="$E2E_OUT/huge_wave" e2e_start_program "$E2E_OUT" "$program"
e2e_wait_window "Plinkora"
e2e_click 300 300  # a click ends the intro
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS"
e2e_program_alive "the game screen showed with a huge wave file"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "a huge wave file: exit code $E2E_EXIT_CODE, not 0"
[ "$(grep -c 'not found!' "$E2E_LOG")" -eq "$messages" ] ||
  e2e_fail "a huge wave file: a message was shown"
echo "fatal e2e: exit 1 without data folder or with a fifo as the resource file, 255 for a" \
  "missing clip file, also at SIGTERM and SIGHUP, or a fifo or a huge file in its place;" \
  "a huge wave file plays silent" \
  "(splash: $black of $((splash_w * splash_h)) pixels black)"
