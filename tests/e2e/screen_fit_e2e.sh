#!/usr/bin/env bash
# The game on the whole screen, whatever its size, with a window manager or
# without. On a 1024 x 768 display: the splash and the game screen are
# centred; the full-screen button fills the screen with the whole picture
# scaled, where a click hits what it shows; the button brings the window back
# to its place; full screen chosen at the exit is saved. Then on a display of
# the size asked for, that saved option starts a whole full screen (under a
# window manager that acts late), the button brings the window back with its
# top-left corner on the screen, and so does a windowed start.
#   screen_fit_e2e.sh <plinkora program> <output folder> <WIDTHxHEIGHT> [wm|bare]
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
IFS=x read -r later_w later_h <<< "$3"
manager=${4:-wm}
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
source "$(dirname "$0")/player.sh"
readonly FULL_SCREEN_BUTTON="692 20"
# Points of the game screen that stay as they are whatever the board: the
# frame, the top strip's buttons, the side panel.
readonly STILL_POINTS=(1,1 5,300 1,598 300,3 700,560 777,20 720,20 692,20 747,20 704,60 704,189
                       798,598 798,1)
readonly BOARD_POINTS=(100,100 300,300 500,500 589,589 40,560)

# The middle of the window the size asks for, its top-left corner on the screen.
centre() { # screen-size window-size
  local place=$((($1 - $2) / 2))
  echo $((place < 0 ? 0 : place))
}

start_display() { # width height
  e2e_start_display "$1" "$2"
  [ "$manager" = bare ] || e2e_start_window_manager
}

# The game from its start: the splash in the middle of the screen, then the
# game screen, or the full screen when that was saved.
start_game() { # full|windowed
  start_program
  e2e_wait_geometry 400 400 20 "$(centre "$E2E_SCREEN_W" 400)" "$(centre "$E2E_SCREEN_H" 400)"
  e2e_key space
  if [ "$1" = full ]; then
    expect_full_screen
  else
    expect_windowed
  fi
}

expect_windowed() {
  wait_window_size 800 600 20 "$(centre "$E2E_SCREEN_W" 800)" "$(centre "$E2E_SCREEN_H" 600)"
  park_away
  e2e_wait_region_still windowed 0 0 $((E2E_SCREEN_W < 800 ? E2E_SCREEN_W : 800)) \
    $((E2E_SCREEN_H < 600 ? E2E_SCREEN_H : 600))
}

# Full screen: the window over the whole display, the picture as large as it
# holds it with its aspect, centred (fit_screen in player.sh).
expect_full_screen() {
  e2e_wait_geometry "$E2E_SCREEN_W" "$E2E_SCREEN_H" 20 0 0
  fit_screen "$E2E_SCREEN_W" "$E2E_SCREEN_H"
  xdotool mousemove --window "$E2E_WINDOW" "$(fit_x 700)" "$(fit_y 560)"
  e2e_wait_region_still full 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H"
}

# The windowed screenshot shows the points as they were learnt.
expect_reference() { # points...
  local i colours
  mapfile -t colours < <(e2e_pixels windowed "$@")
  for ((i = 1; i <= $#; i++)); do
    [ "${colours[i - 1]}" = "${reference[${!i}]}" ] ||
      e2e_fail "windowed.png at ${!i}: ${colours[i - 1]}, before ${reference[${!i}]}"
  done
}

# A click on a game point of the full-screen picture, the mouse parked after.
click_full() { # x y
  e2e_click "$(fit_x "$1")" "$(fit_y "$2")"
  xdotool mousemove --window "$E2E_WINDOW" "$(fit_x 700)" "$(fit_y 560)"
}

# --- On a 1024 x 768 display ---
start_display 1024 768
start_game windowed
learn_for_full_screen 1024 768 "${STILL_POINTS[@]}" "${BOARD_POINTS[@]}"
learn_for_full_screen "$later_w" "$later_h" "${STILL_POINTS[@]}"

click_away ${FULL_SCREEN_BUTTON}
expect_full_screen
expect_whole_picture full "${STILL_POINTS[@]}" "${BOARD_POINTS[@]}"
# A click hits what it shows: the help button opens help, and Esc closes it
# leaving the picture as it was (a click on the board would change it for good).
before=$(e2e_region_sum full 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H")
e2e_act help 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H" click_full ${HELP_BUTTON}
e2e_key Escape
e2e_wait_region_sum help_closed 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H" "$before"

click_full ${FULL_SCREEN_BUTTON}
expect_windowed
expect_reference "${STILL_POINTS[@]}" "${BOARD_POINTS[@]}"

# Full screen chosen again is saved at the exit.
click_away ${FULL_SCREEN_BUTTON}
expect_full_screen
e2e_act exit 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H" click_full ${EXIT_BUTTON}
e2e_key Return
e2e_wait_exit 10
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the exit ended with code $E2E_EXIT_CODE"

# --- On a display of the size asked for ---
if [ "$later_w,$later_h" != 1024,768 ]; then
  e2e_kill_display TERM
  start_display "$later_w" "$later_h"
fi
# A window manager that acts late on the game's move to its place (as on a
# busy machine) still has it there when the game takes full screen: leaving
# it returns there, not to where the splash stood.
[ "$manager" = bare ] || e2e_slow_window_manager
start_game full
e2e_prompt_window_manager
# The panel does not change with the board: it shows what it showed windowed.
expect_whole_picture full "${STILL_POINTS[@]}"
click_full ${FULL_SCREEN_BUTTON}
expect_windowed
e2e_stop_program || e2e_fail "the program did not end"
E2E_PROGRAM_PID=""
start_game windowed
echo "screen fit e2e: 1 passed, 0 failed"
