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

e2e_start_display 1024 768
e2e_start_window_manager
start_program
e2e_key space  # ends the intro
wait_window_size 800 600 2 112 84
settle
e2e_screenshot game_first

# Cell centres show one colour per piece colour; the full first board holds
# them all, so any other colour is an empty cell.
cell_colour() { e2e_pixel "$1" $((BOARD + $2 * CELL + CELL / 2)) $((BOARD + $3 * CELL + CELL / 2)); }
declare -A piece_colours=()
for ((r = 0; r < ROWS; r++)); do
  for ((c = 0; c < COLUMNS; c++)); do piece_colours[$(cell_colour game_first $c $r)]=1; done
done
[ "${#piece_colours[@]}" -ge 2 ] && [ "${#piece_colours[@]}" -le 6 ] \
  || e2e_fail "the first board shows ${#piece_colours[@]} piece colours"

# Clicks a cell of a pair of touching pieces of one colour; false when none is left.
click_a_pair() {
  e2e_screenshot board
  local -a grid=()
  for ((r = 0; r < ROWS; r++)); do
    for ((c = 0; c < COLUMNS; c++)); do grid[r * COLUMNS + c]=$(cell_colour board $c $r); done
  done
  for ((r = 0; r < ROWS; r++)); do
    for ((c = 0; c < COLUMNS; c++)); do
      local here=${grid[r * COLUMNS + c]}
      [ -n "${piece_colours[$here]:-}" ] || continue
      if { [ $c -lt $((COLUMNS - 1)) ] && [ "${grid[r * COLUMNS + c + 1]}" = "$here" ]; } ||
         { [ $r -lt $((ROWS - 1)) ] && [ "${grid[(r + 1) * COLUMNS + c]}" = "$here" ]; }; then
        e2e_click $((BOARD + c * CELL + CELL / 2)) $((BOARD + r * CELL + CELL / 2))
        return 0
      fi
    done
  done
  return 1
}

moves=0
while click_a_pair; do
  moves=$((moves + 1))
  [ "$moves" -le 100 ] || e2e_fail "the game did not end after 100 moves"
  settle 1.2
done
[ "$moves" -ge 1 ] || e2e_fail "no move was made"
wait_pixel_near game_over ${GAME_OVER_FIELD} ${SCREEN_COLOUR} 10

# --- The name typed there lands in the high scores. ---
e2e_key End
for _ in $(seq 15); do e2e_key BackSpace; done
xdotool type --delay 60 "Tester"
e2e_key Return
settle 0.8
e2e_screenshot top10_after_game
row1=$(crop top10_after_game ${TOP10_ROW1})
row2=$(crop top10_after_game ${TOP10_ROW2})
[ "$(pixels_differing "$row1" "$row2")" -gt 50 ] || e2e_fail "row 1 shows the same as a filler row"
e2e_key Return
sleep 0.5
exit_program
[ -s "$save_file" ] || e2e_fail "no save file after the exit"

start_program
e2e_key space
wait_window_size 800 600 2 112 84
settle
e2e_click ${TOP10_BUTTON}
settle 0.8
e2e_screenshot top10_after_restart
again=$(crop top10_after_restart ${TOP10_ROW1})
[ "$(pixels_differing "$row1" "$again")" = 0 ] || e2e_fail "row 1 changed over the restart"
e2e_key Escape
sleep 0.3
exit_program
echo "game-over e2e passed ($moves moves)"
