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
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
park_away

# Cell centres show one colour per piece colour; the full first board holds
# them all, so any other colour is an empty cell. All hundred are read from a
# screenshot at once, row by row.
cell_points=()
for ((r = 0; r < ROWS; r++)); do
  for ((c = 0; c < COLUMNS; c++)); do
    cell_points+=("$((BOARD + c * CELL + CELL / 2)),$((BOARD + r * CELL + CELL / 2))")
  done
done
# A screenshot "board" and its cells; no PNG of it unless asked.
grid=()
shown_grid=""
grab_grid() {
  mapfile -t grid < <(e2e_grab_read board at "${cell_points[@]}")
  shown_grid="${grid[*]}"
}
# The board has come to rest when two screenshots in a row show the same
# cells, with the program ticking in between.
grid_kept() {
  local before=$shown_grid
  e2e_wait_ticks "$E2E_STILL_TICKS"
  grab_grid
  [ "$shown_grid" = "$before" ]
}
grid_changed() { # the cells before
  grab_grid
  [ "$shown_grid" != "$1" ]
}
board_failed() { e2e_png board; e2e_fail "$1 (board.png)"; }
wait_board_still() {
  grab_grid
  e2e_until "$E2E_WAIT_SECONDS" grid_kept || board_failed "the board never came to rest"
}

wait_board_still
e2e_png board
cp "$E2E_OUT/board.png" "$E2E_OUT/game_first.png"
declare -A piece_colours=()
for colour in "${grid[@]}"; do piece_colours[$colour]=1; done
[ "${#piece_colours[@]}" -ge 2 ] && [ "${#piece_colours[@]}" -le 6 ] \
  || e2e_fail "the first board shows ${#piece_colours[@]} piece colours"

# Clicks a cell of a pair of touching pieces of one colour on the board at
# rest; false when none is left.
click_a_pair() {
  for ((r = 0; r < ROWS; r++)); do
    for ((c = 0; c < COLUMNS; c++)); do
      local here=${grid[r * COLUMNS + c]}
      [ -n "${piece_colours[$here]:-}" ] || continue
      if { [ $c -lt $((COLUMNS - 1)) ] && [ "${grid[r * COLUMNS + c + 1]}" = "$here" ]; } ||
         { [ $r -lt $((ROWS - 1)) ] && [ "${grid[(r + 1) * COLUMNS + c]}" = "$here" ]; }; then
        click_away $((BOARD + c * CELL + CELL / 2)) $((BOARD + r * CELL + CELL / 2))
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
  e2e_until "$E2E_WAIT_SECONDS" grid_changed "$shown_grid" ||
    board_failed "move $moves did not change the board"
  wait_board_still
done
[ "$moves" -ge 1 ] || e2e_fail "no move was made"
wait_pixel_near game_over ${GAME_OVER_FIELD} ${SCREEN_COLOUR} "$E2E_WAIT_SECONDS"
# Only the name box's caret changes: it swaps on the first tick after 300 ms.
e2e_expect_frames_at_blink_rate 100 300 "with the game-over dialog's caret blinking"

# --- The name typed there lands in the high scores. ---
e2e_key End
for _ in $(seq 15); do e2e_key BackSpace; done
xdotool type --delay 60 "Tester"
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
