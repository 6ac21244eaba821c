#!/usr/bin/env bash
# The game as a player meets it, on a real X display: started from another
# folder it opens the game screen in the middle of the desktop; a click on a
# cluster changes the score; each game box deals that game; the right button
# pauses with an overlay and a click resumes; dragging the top strip moves the
# window without clicking the board; the exit button and Enter end it with
# exit code 0 and a save file in the user's data folder.
#   game_e2e.sh <plinkora program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
unset PLINKORA_DATA
e2e_start_display 1024 768
e2e_start_window_manager
# Any folder but the data folder: the program finds its data itself.
e2e_start_program "$E2E_OUT" "$program"
e2e_wait_window "Plinkora"
# The intro first, a 400 x 400 splash; the game screen follows within 5 s,
# centred. The window manager may take a moment to place it.
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" 112 84

readonly CELL=58 BOARD_X=10 BOARD_Y=10 COLUMNS=10 ROWS=10
readonly LAMP_ON=FF5A3A
box_y() { # game index -> y of its box (Creator, Fighter, Destructor, Duel, Chaser)
  local ys=(430 490 400 520 460)
  echo "${ys[$1]}"
}
LAMPS=()  # a point of each box's lamp
for kind in 0 1 2 3 4; do LAMPS+=("646,$(($(box_y "$kind") + 14))"); done

readonly SCORE="635 231 112 20" BOARD_REGION="$BOARD_X $BOARD_Y 580 580"
readonly OVERLAY_BAND="0 240 584 120"  # where the pause overlay shows over the board
score_sum() { e2e_region_sum "$1" ${SCORE}; }
board_sum() { e2e_region_sum "$1" ${BOARD_REGION}; }
# The colours that tell the pieces' colours, row by row: left of each
# piece's middle, off its sign; read at once.
piece_colors() { # name
  local row column points=()
  for ((row = 0; row < ROWS; row++)); do
    for ((column = 0; column < COLUMNS; column++)); do
      points+=("$((BOARD_X + column * CELL + 15)),$((BOARD_Y + row * CELL + CELL / 2))")
    done
  done
  e2e_pixels "$1" "${points[@]}"
}
park_mouse() { xdotool mousemove --window "$E2E_WINDOW" 700 590; }
click_and_park() { # x y [button]
  e2e_click "$1" "$2" "${3:-1}"
  park_mouse
}
expect_lamps() { # name game-index: only that game's box is lit
  local kind colors
  mapfile -t colors < <(e2e_pixels "$1" "${LAMPS[@]}")
  for kind in 0 1 2 3 4; do
    local color=${colors[kind]}
    if [ "$kind" -eq "$2" ]; then
      [ "$color" = "$LAMP_ON" ] || e2e_fail "$1.png: box of game $kind is not lit ($color)"
    else
      [ "$color" != "$LAMP_ON" ] || e2e_fail "$1.png: box of game $kind is lit"
    fi
  done
}

# The game screen: the Creator's box lit, a full board at rest. So is the
# program: it presents nothing and waits for the next tick instead of polling.
park_mouse
e2e_wait_pixel start 646 $(($(box_y 0) + 14)) "$LAMP_ON"
e2e_wait_region_still start ${BOARD_REGION}
expect_lamps start 0
e2e_expect_pixel start 5 300 "$(e2e_pixel start 5 301)"
e2e_expect_no_frames 100 "at rest on the game screen"
e2e_expect_cpu_below 25 3 "at rest on the game screen"

# A cluster: two pieces side by side of one colour.
cluster=""
mapfile -t colors < <(piece_colors start)
for ((row = ROWS - 1; row >= 0; row--)); do
  for ((column = 0; column < COLUMNS - 1; column++)); do
    if [ "${colors[row * COLUMNS + column]}" = "${colors[row * COLUMNS + column + 1]}" ]; then
      cluster="$column $row"
      break 2
    fi
  done
done
[ -n "$cluster" ] || e2e_fail "no two pieces side by side of one colour on start.png"
read -r column row <<< "$cluster"
score_before=$(score_sum start)
# The board changes and comes to rest (the test fails if it does not change).
e2e_act clicked ${BOARD_REGION} \
  click_and_park $((BOARD_X + column * CELL + CELL / 2)) $((BOARD_Y + row * CELL + CELL / 2))
echo "clicked the cluster at column $column, row $row"
# The score changes (the test fails if it does not) and its digits roll.
e2e_wait_region_change clicked ${SCORE} "$score_before"
e2e_wait_region_still clicked ${SCORE}

# Each game's box deals that game, lights only its lamp and shows its side
# panel: the Duel's and the Chaser's are their own, the other three share one.
# The first switch leaves a running score, so it asks first (the restart
# confirmation over the board): yes. The games after it have scored nothing.
declare -A panel
asks=1
for kind in 2 4 1 3 0; do
  if [ "$asks" = 1 ]; then
    e2e_act asked 120 200 360 210 click_and_park 700 $(($(box_y "$kind") + 14))
    e2e_key Return
    asks=0
  else
    click_and_park 700 $(($(box_y "$kind") + 14))
  fi
  e2e_wait_pixel "game$kind" 646 $(($(box_y "$kind") + 14)) "$LAMP_ON"
  e2e_wait_region_still "game$kind" 650 250 150 24
  expect_lamps "game$kind" "$kind"
  panel[$kind]=$(e2e_region_sum "game$kind" 650 250 150 24)
done
[ "${panel[0]}" = "${panel[1]}" ] && [ "${panel[0]}" = "${panel[2]}" ] \
  || e2e_fail "Creator, Fighter and Destructor show different side panels"
[ "${panel[3]}" != "${panel[0]}" ] || e2e_fail "the Duel shows the common side panel"
[ "${panel[4]}" != "${panel[0]}" ] && [ "${panel[4]}" != "${panel[3]}" ] \
  || e2e_fail "the Chaser does not show a side panel of its own"

# Pause: the right button shows the overlay (it blinks, whenever it shows);
# the paused program presents only the blinks; a left click resumes, and the
# overlay does not show again through more than one blink.
e2e_wait_region_still before_pause ${BOARD_REGION}
calm=$(e2e_region_sum before_pause ${OVERLAY_BAND})
click_and_park 700 580 3  # off the board: no cluster is highlighted
e2e_wait_region_change paused ${OVERLAY_BAND} "$calm"
e2e_expect_frames_at_blink_rate 100 600 "paused"
e2e_expect_cpu_below 25 3 "paused"
click_and_park 700 590
e2e_wait_region_sum resumed ${OVERLAY_BAND} "$calm"
e2e_region_keeps resumed ${OVERLAY_BAND} "$calm" 2000 \
  || e2e_fail "the overlay showed again after the click"

# Drag by the top strip: the window manager moves the window (it offers its
# move; without one the program moves it), the window follows, the board is
# not clicked.
board_before=$(board_sum resumed)
# Root coordinates: the window moves under the cursor while it is dragged.
press_x=$((E2E_WINDOW_X + 300)) press_y=$((E2E_WINDOW_Y + 5))
old_x=$E2E_WINDOW_X old_y=$E2E_WINDOW_Y
# The press starts the manager's move, and then the program sees no button:
# what confirms that the press reached it is its motion there just before,
# and the window following.
e2e_pointer_ready 300 5
xdotool mousedown 1 || e2e_fail "no press on the top strip"
for step in 1 2 3 4 5; do  # a hand's pace
  xdotool mousemove $((press_x + 20 * step)) $((press_y + 12 * step))
  e2e_sleep 0.1
done
# The window follows while the button is down. The manager moves it by the
# pointer's way from the press, from the first motion after it took the move
# on, the program to where the pointer is: the hand goes on moving, away and
# back, until the window is there.
dragged_there() {
  xdotool mousemove $((press_x + 101)) $((press_y + 60)) mousemove $((press_x + 100)) $((press_y + 60))
  e2e_geometry_is 800 600 $((old_x + 100)) $((old_y + 60))
}
e2e_until "$E2E_WAIT_SECONDS" dragged_there
dragged=$?
xdotool mouseup 1
[ "$dragged" = 0 ] ||
  e2e_fail "a drag by 100,60 left the window at $E2E_WINDOW_X,$E2E_WINDOW_Y (from $old_x,$old_y)"
# The release ended the move: the program takes the pointer's motion again
# (the manager holds it while it moves the window).
e2e_pointer_ready 700 590
e2e_wait_region_still dragged ${BOARD_REGION}
# It stays there: the mouse moved on after the release.
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" $((old_x + 100)) $((old_y + 60))
[ "$(board_sum dragged)" = "$board_before" ] || e2e_fail "the drag clicked the board"

# A press on the strip that the program handles only after its release (held
# up meanwhile, as on a busy machine) is a plain click: no move is asked for,
# and the window stays put as the pointer moves on.
at_x=$E2E_WINDOW_X at_y=$E2E_WINDOW_Y
e2e_pointer_ready 300 5
kill -STOP "$E2E_PROGRAM_PID"
xdotool mousedown 1 mouseup 1 || e2e_fail "no click on the top strip"
kill -CONT "$E2E_PROGRAM_PID"
e2e_wait_ticks 10
for step in 1 2 3 4 5; do
  xdotool mousemove $((at_x + 300 + 20 * step)) $((at_y + 5 + 12 * step))
  e2e_sleep 0.1
done
# The program takes the pointer's motion: nobody holds it in a move.
e2e_pointer_ready 700 590
e2e_geometry_is 800 600 "$at_x" "$at_y" ||
  e2e_fail "a click on the strip taken after its release moved the window to" \
    "$E2E_WINDOW_X,$E2E_WINDOW_Y (from $at_x,$at_y)"

# The full-screen button: the game fills the display; again, and the window is
# back where it was.
windowed="$E2E_WINDOW_X,$E2E_WINDOW_Y,${E2E_WINDOW_W}x$E2E_WINDOW_H"
e2e_click 690 20
e2e_wait_geometry "$E2E_SCREEN_W" "$E2E_SCREEN_H" "$E2E_WAIT_SECONDS"
e2e_wait_region_still full_screen 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H"
# The game's pixels fill the display: its button, scaled, is still there.
e2e_click $((690 * E2E_SCREEN_W / 800)) $((20 * E2E_SCREEN_H / 600))
read -r windowed_x windowed_y windowed_size <<< "${windowed//,/ }"
e2e_wait_geometry "${windowed_size%x*}" "${windowed_size#*x}" "$E2E_WAIT_SECONDS" \
  "$windowed_x" "$windowed_y"

# The exit button, then yes.
e2e_act asked 0 0 800 600 click_and_park 775 20
e2e_key Return
e2e_wait_exit
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
[ -s "$XDG_DATA_HOME/plinkora/plnkgame.dat" ] || e2e_fail "no save file in $XDG_DATA_HOME/plinkora"
echo "game e2e: passed"
