# A Creator game played to its end, as a player would: pairs of touching pieces
# of one colour clicked until none is left. Source it after harness.sh and
# player.sh; play_to_game_over plays the game on the screen up to the game-over
# dialog and sets `moves` to the number of moves made.

# The cells (player.sh's cell_points) show one colour per piece colour; the
# full first board holds them all, so any other colour is an empty cell. All
# hundred are read from a screenshot at once, row by row.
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

# Clicks a cell of a pair of touching pieces of one colour on the board at
# rest; false when none is left.
declare -A end_colours=()
click_a_pair() {
  for ((r = 0; r < ROWS; r++)); do
    for ((c = 0; c < COLUMNS; c++)); do
      local here=${grid[r * COLUMNS + c]}
      [ -n "${end_colours[$here]:-}" ] || continue
      if { [ $c -lt $((COLUMNS - 1)) ] && [ "${grid[r * COLUMNS + c + 1]}" = "$here" ]; } ||
         { [ $r -lt $((ROWS - 1)) ] && [ "${grid[(r + 1) * COLUMNS + c]}" = "$here" ]; }; then
        click_away $((BOARD + c * CELL + CELL / 2)) $((BOARD + r * CELL + CELL / 2))
        return 0
      fi
    done
  done
  return 1
}

# From the first board at rest to the game-over dialog; game_first.png shows
# that board.
play_to_game_over() {
  local colour
  wait_board_still
  e2e_png board
  cp "$E2E_OUT/board.png" "$E2E_OUT/game_first.png"
  end_colours=()
  for colour in "${grid[@]}"; do end_colours[$colour]=1; done
  [ "${#end_colours[@]}" -ge 2 ] && [ "${#end_colours[@]}" -le 6 ] \
    || e2e_fail "the first board shows ${#end_colours[@]} piece colours"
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
}
