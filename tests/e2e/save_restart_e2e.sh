#!/usr/bin/env bash
# The unfinished game and its score survive a restart: with Autosave ticked in
# the options, a cluster is cleared, the program is closed by the window
# manager and started again; it shows the same board and the same score, and
# its save file sits in the player's data folder.
#   save_restart_e2e.sh <plinkora program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
export XDG_DATA_HOME="$E2E_OUT/data home"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"

# The game screen's layout: the board area, the Creator's easy board, the score.
board_x=10 board_y=10 board_size=580
columns=10 rows=10
cell=$((board_size / columns))
score_region="130x30+625+225"
board_region="${board_size}x${board_size}+${board_x}+${board_y}"

start_game() { # past the intro to the game screen
  e2e_start_program "$E2E_OUT" "$program"
  e2e_wait_window "Plinkora"
  sleep 0.5
  e2e_click 300 300  # a click ends the intro
  sleep 1.5
  e2e_wait_window "Plinkora"
}

# Away from the board and the buttons, so nothing is highlighted.
park_mouse() {
  xdotool mousemove 1020 760
  sleep 0.8
}

# Client region `geometry` (WxH+X+Y) of screenshot `name` as its own picture.
crop() { # name geometry part -> $E2E_OUT/name-part.png
  local w=${2%%x*} rest=${2#*x}
  local h=${rest%%+*} xy=${rest#*+}
  local x=${xy%%+*} y=${xy#*+}
  "$E2E_CONVERT" "$E2E_OUT/$1.png" -crop "${w}x${h}+$((E2E_WINDOW_X + x))+$((E2E_WINDOW_Y + y))" \
    +repage "$E2E_OUT/$1-$3.png" || e2e_fail "cannot crop $1"
}

differing_pixels() { # a.png b.png
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# A cell of the screenshot's board whose right or lower neighbour has the same
# colour: a cluster of two or more. Prints "x y" of its middle, in client pixels.
find_cluster() { # name
  local r c here right below
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < columns; c++)); do
      here=$(e2e_pixel "$1" $((board_x + c * cell + 8)) $((board_y + r * cell + cell / 2)))
      right=$(e2e_pixel "$1" $((board_x + (c + 1) * cell + 8)) $((board_y + r * cell + cell / 2)))
      below=$(e2e_pixel "$1" $((board_x + c * cell + 8)) $((board_y + (r + 1) * cell + cell / 2)))
      if { ((c + 1 < columns)) && [ "$here" = "$right" ]; } ||
         { ((r + 1 < rows)) && [ "$here" = "$below" ]; }; then
        echo "$((board_x + c * cell + cell / 2)) $((board_y + r * cell + cell / 2))"
        return 0
      fi
    done
  done
  return 1
}

e2e_start_display 1024 768
e2e_start_window_manager

# First run: no save file yet. Tick Autosave in the options and confirm.
start_game
e2e_click 660 90     # options
sleep 0.7
e2e_click 244 464    # its Autosave box
sleep 0.3
e2e_screenshot options
e2e_click 205 527    # OK
park_mouse
e2e_screenshot dealt
crop dealt "$board_region" board
crop dealt "$score_region" score

read -r cx cy <<< "$(find_cluster dealt)"
[ -n "${cx:-}" ] || e2e_fail "no cluster on the dealt board"
e2e_click "$cx" "$cy"
sleep 2.5            # the cluster fades and the pieces above fall
park_mouse
e2e_screenshot played
crop played "$board_region" board
crop played "$score_region" score
[ "$(differing_pixels "$E2E_OUT/dealt-board.png" "$E2E_OUT/played-board.png")" != "0" ] \
  || e2e_fail "the click did not change the board"
[ "$(differing_pixels "$E2E_OUT/dealt-score.png" "$E2E_OUT/played-score.png")" != "0" ] \
  || e2e_fail "the cleared cluster scored nothing"

e2e_key alt+F4       # the window manager's close
e2e_wait_exit 10
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "first run ended with exit code $E2E_EXIT_CODE"
[ -s "$save_file" ] || e2e_fail "no save file in $XDG_DATA_HOME/plinkora"

# Second run: the same board and score come back.
start_game
park_mouse
e2e_screenshot restarted
crop restarted "$board_region" board
crop restarted "$score_region" score
board_diff=$(differing_pixels "$E2E_OUT/played-board.png" "$E2E_OUT/restarted-board.png")
score_diff=$(differing_pixels "$E2E_OUT/played-score.png" "$E2E_OUT/restarted-score.png")
[ "$board_diff" = "0" ] || e2e_fail "the board after the restart differs in $board_diff pixels"
[ "$score_diff" = "0" ] || e2e_fail "the score after the restart differs in $score_diff pixels"

e2e_key alt+F4
e2e_wait_exit 10
[ "$E2E_EXIT_CODE" = "0" ] || e2e_fail "second run ended with exit code $E2E_EXIT_CODE"
echo "save restart e2e: board and score came back"
