#!/usr/bin/env bash
# The unfinished game and its score survive a restart: with Autosave ticked in
# the options, a cluster is cleared, the program is closed by the window
# manager and started again; it shows the same board and the same score, and
# its save file sits in the player's data folder. Then one more cluster is
# cleared and the terminal it was started from closes (SIGHUP): it ends the
# normal way, and the save file holds the higher score.
#   save_restart_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
save_text=$3
export XDG_DATA_HOME="$E2E_OUT/data home"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"

# The game screen's layout: the board area, the Creator's easy board, the score.
board_x=10 board_y=10 board_size=580
columns=10 rows=10
cell=$((board_size / columns))
score_region="625 225 130 30"
board_region="$board_x $board_y $board_size $board_size"

start_game() { # past the intro to the game screen
  e2e_start_program "$E2E_OUT" "$program"
  e2e_wait_window "Plinkora"
  e2e_click 300 300  # a click ends the intro
  e2e_wait_geometry 800 600 20
}

# Away from the board and the buttons, so nothing is highlighted; then a wait
# until the window holds still, shown by screenshot `name`.
park_mouse() { # name
  xdotool mousemove 1020 760
  e2e_wait_region_still "$1" 0 0 800 600
}

# A click that changes the window, then a wait until it has come to rest.
click_settled() { # x y name
  e2e_act "$3" 0 0 800 600 e2e_click "$1" "$2"
}

# The middle of each cell, row by row; the colour is read left of the middle,
# off the piece's sign.
cell_points=()
for ((r = 0; r < rows; r++)); do
  for ((c = 0; c < columns; c++)); do
    cell_points+=("$((board_x + c * cell + 8)),$((board_y + r * cell + cell / 2))")
  done
done

# The dealt board is full: its colours are the pieces' colours, and any other
# colour on a later board is an empty cell.
declare -A piece_colours=()
learn_piece_colours() { # name
  local colour
  while read -r colour; do piece_colours[$colour]=1; done < <(e2e_pixels "$1" "${cell_points[@]}")
}

# A piece of the screenshot's board whose right or lower neighbour has the same
# colour: a cluster of two or more. Prints "x y" of its middle, in client pixels.
find_cluster() { # name
  local r c colours=()
  mapfile -t colours < <(e2e_pixels "$1" "${cell_points[@]}")
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < columns; c++)); do
      local here=${colours[r * columns + c]}
      [ -n "${piece_colours[$here]:-}" ] || continue
      if { ((c + 1 < columns)) && [ "$here" = "${colours[r * columns + c + 1]}" ]; } ||
         { ((r + 1 < rows)) && [ "$here" = "${colours[(r + 1) * columns + c]}" ]; }; then
        echo "$((board_x + c * cell + cell / 2)) $((board_y + r * cell + cell / 2))"
        return 0
      fi
    done
  done
  return 1
}

# Clears a cluster of the board at rest in screenshot `before`; screenshot
# `name` shows the board at rest again afterwards, with a higher score.
clear_a_cluster() { # name before
  local cx cy
  read -r cx cy <<< "$(find_cluster "$2")"
  [ -n "${cx:-}" ] || e2e_fail "no cluster on the board of $2.png"
  # The cluster fades and the pieces above fall.
  e2e_act "$1" "$board_x" "$board_y" "$board_size" "$board_size" e2e_click "$cx" "$cy"
  park_mouse "$1"
  [ "$(e2e_pixels_differing "$1" ${board_region} "$2")" != "0" ] \
    || e2e_fail "the click on $2.png did not change the board"
  [ "$(e2e_pixels_differing "$1" ${score_region} "$2")" != "0" ] \
    || e2e_fail "the cluster cleared on $2.png scored nothing"
}

# The game's score that the save file holds; nothing when it holds none.
saved_score() {
  "$save_text" "$save_file" | sed -n 's/^scores=\([0-9]*\)$/\1/p'
}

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

e2e_key alt+F4       # the window manager's close
e2e_wait_exit 10
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "first run ended with exit code $E2E_EXIT_CODE"
[ -s "$save_file" ] || e2e_fail "no save file in $XDG_DATA_HOME/plinkora"
first_score=$(saved_score)
[ "${first_score:-0}" -gt 0 ] || e2e_fail "the save file holds no score after the first run"

# Second run: the same board and score come back.
start_game
park_mouse restarted
board_diff=$(e2e_pixels_differing restarted ${board_region} played)
score_diff=$(e2e_pixels_differing restarted ${score_region} played)
[ "$board_diff" = "0" ] || e2e_fail "the board after the restart differs in $board_diff pixels"
[ "$score_diff" = "0" ] || e2e_fail "the score after the restart differs in $score_diff pixels"

clear_a_cluster played_again restarted
kill -HUP "$E2E_PROGRAM_PID"
e2e_wait_exit 10
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "the hang-up ended the second run with exit code $E2E_EXIT_CODE"
second_score=$(saved_score)
[ "${second_score:-0}" -gt "$first_score" ] \
  || e2e_fail "after the hang-up the save file holds the score ${second_score:-none}, not more than $first_score"
echo "save restart e2e: board and score came back; after a hang-up the file holds" \
  "$second_score points (was $first_score)"
