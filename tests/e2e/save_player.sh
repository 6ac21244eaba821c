# What the e2e scripts that play a move and read the save file share. Source it
# after harness.sh and player.sh, then call save_player_init with the script's
# arguments; `program`, `save_file` (the save file's path) and `save_text` (the
# e2e_save_text program) then name what they work on.

# The arguments, and a new empty data folder for the player under the output
# folder.
save_player_init() { # program output-folder e2e_save_text-program
  program=$1
  e2e_init "$2"
  save_text=$3
  export XDG_DATA_HOME="$E2E_OUT/data home"
  rm -rf "$XDG_DATA_HOME"
  mkdir -p "$XDG_DATA_HOME"
  save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"
}

score_region="625 225 130 30"

start_game() { # [command the program runs under...]: past the intro to the game screen
  e2e_start_program "$E2E_OUT" "$@" "$program"
  e2e_wait_window "Plinkora"
  e2e_click 300 300  # a click ends the intro
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS"
}

# Away from the board and the buttons, so nothing is highlighted; then a wait
# until the window holds still, shown by screenshot `name`.
park_mouse() { # name
  xdotool mousemove 1020 760
  e2e_wait_region_still "$1" 0 0 800 600
}

# Clears a cluster of the board at rest in screenshot `before`; screenshot
# `name` shows the board at rest again afterwards, with a higher score.
clear_a_cluster() { # name before
  local cx cy
  read -r cx cy <<< "$(find_cluster "$2")"
  [ -n "${cx:-}" ] || e2e_fail "no cluster on the board of $2.png"
  # The cluster fades and the pieces above fall.
  e2e_act "$1" ${BOARD_AREA} e2e_click "$cx" "$cy"
  park_mouse "$1"
  [ "$(e2e_pixels_differing "$1" ${BOARD_AREA} "$2")" != "0" ] \
    || e2e_fail "the click on $2.png did not change the board"
  [ "$(e2e_pixels_differing "$1" ${score_region} "$2")" != "0" ] \
    || e2e_fail "the cluster cleared on $2.png scored nothing"
}

# The game's score that the save file holds; nothing when it holds none.
saved_score() {
  "$save_text" "$save_file" | sed -n 's/^scores=\([0-9]*\)$/\1/p'
}

# For tests that take the save folder's rights away: root runs the program
# through `as_player`, without the capabilities that pass over modes, and the
# folder is made writable again at the end, so the next run can clear the
# data home. Call it after save_player_init.
save_player_modes() {
  folder=$(dirname "$save_file")
  trap 'code=$?; [ ! -d "$folder" ] || chmod 700 "$folder"; (exit $code); e2e_cleanup' EXIT
  as_player=()
  [ "$(id -u)" != 0 ] || as_player=(setpriv --bounding-set=-dac_override,-dac_read_search --)
}
