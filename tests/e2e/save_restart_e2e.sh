#!/usr/bin/env bash
# The unfinished game and its score survive a restart: with Autosave ticked in
# the options, a cluster is cleared, the program is closed by the window
# manager and started again; it shows the same board and the same score, and
# its save file sits in the player's data folder. Then one more cluster is
# cleared and the terminal it was started from closes (SIGHUP): it ends the
# normal way, and the save file holds the higher score. Last, a fifo at the
# save file's name: the program starts at once all the same, sets the fifo
# aside as a damaged file and saves the reset options.
#   save_restart_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$@"

e2e_start_display 1024 768
e2e_start_window_manager

# First run: no save file yet. Tick Autosave in the options and confirm.
start_game
click_settled 660 90 options_open  # options
click_settled 244 464 options      # its Autosave box
click_settled 205 527 dealt        # OK
park_mouse dealt
learn_piece_colours dealt

clear_a_cluster played dealt

e2e_wm_close  # the window manager's close
e2e_wait_exit
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "first run ended with exit code $E2E_EXIT_CODE"
[ -s "$save_file" ] || e2e_fail "no save file in $XDG_DATA_HOME/plinkora"
first_score=$(saved_score)
[ "${first_score:-0}" -gt 0 ] || e2e_fail "the save file holds no score after the first run"

# Second run: the same board and score come back.
start_game
park_mouse restarted
board_diff=$(e2e_pixels_differing restarted ${BOARD_AREA} played)
score_diff=$(e2e_pixels_differing restarted ${score_region} played)
[ "$board_diff" = "0" ] || e2e_fail "the board after the restart differs in $board_diff pixels"
[ "$score_diff" = "0" ] || e2e_fail "the score after the restart differs in $score_diff pixels"

clear_a_cluster played_again restarted
kill -HUP "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "the hang-up ended the second run with exit code $E2E_EXIT_CODE"
second_score=$(saved_score)
[ "${second_score:-0}" -gt "$first_score" ] \
  || e2e_fail "after the hang-up the save file holds the score ${second_score:-none}, not more than $first_score"

# Third run: a fifo no one writes to stands at the save file's name.
rm "$save_file"
mkfifo "$save_file"
start_game
park_mouse over_fifo
[ -p "$save_file.bad" ] || e2e_fail "the fifo was not set aside as plnkgame.dat.bad"
[ -f "$save_file" ] || e2e_fail "no save file of the reset options beside the fifo set aside"
speed=$("$save_text" "$save_file" | sed -n 's/^[[:space:]]*GameSpeed=\([0-9]*\)$/\1/p')
[ "$speed" = "2" ] || e2e_fail "the save after the fifo holds the speed '${speed}', not the reset 2"
e2e_wm_close
e2e_wait_exit
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "the run over a fifo ended with exit code $E2E_EXIT_CODE"
echo "save restart e2e: board and score came back; after a hang-up the file holds" \
  "$second_score points (was $first_score); a fifo at its name was set aside"
