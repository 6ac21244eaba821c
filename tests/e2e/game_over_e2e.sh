#!/usr/bin/env bash
# A Creator game played to its end, as a player would: pairs of touching
# pieces of one colour clicked until none is left. The game-over dialog then
# asks for a name; the typed name lands in the high-score dialog and is still
# there after the program is started again.
#   game_over_e2e.sh <plinkora program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
export XDG_DATA_HOME="$E2E_OUT/home"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"

source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/game_end.sh"

e2e_start_display 1024 768
e2e_start_window_manager
start_program
e2e_key space  # ends the intro
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
park_away

play_to_game_over
# Only the name box's caret changes: it swaps on the first tick after 300 ms.
e2e_expect_frames_at_blink_rate 100 300 "with the game-over dialog's caret blinking"

# --- The name typed there lands in the high scores. ---
e2e_key End
for _ in $(seq 15); do e2e_key BackSpace; done
e2e_send_key "typing Tester" xdotool type --delay 60 "Tester"
# The high scores open where the board stood still (the name's caret blinks
# further down).
e2e_act top10_after_game ${TOP10_ROW1} e2e_key Return
read -r _ row2_y _ <<< "${TOP10_ROW2}"
read -r row1_x _ <<< "${TOP10_ROW1}"
[ "$(e2e_pixels_differing top10_after_game ${TOP10_ROW1} top10_after_game "$row1_x" "$row2_y")" -gt 50 ] \
  || e2e_fail "row 1 shows the same as a filler row"
key_settled Return
exit_program
[ -s "$save_file" ] || e2e_fail "no save file after the exit"

start_program
e2e_key space
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
settle
click_settled ${TOP10_BUTTON} top10_after_restart
[ "$(e2e_pixels_differing top10_after_restart ${TOP10_ROW1} top10_after_game)" = 0 ] \
  || e2e_fail "row 1 changed over the restart"
key_settled Escape
exit_program
echo "game-over e2e passed ($moves moves)"
