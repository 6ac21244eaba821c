#!/usr/bin/env bash
# Full screen on the desktop asked for: a Wayland compositor (weston nested in
# Xvfb), its Xwayland or sway's, an X display of some depth with a window
# manager, or Xorg's dummy driver, whose 800x600 mode full screen leaves alone,
# even when the game is killed in it.
# The window is found in screenshots, as the box of the game screen's colour.
# The full-screen button shows the whole picture as large as the screen holds
# it with its aspect kept, centred, with plain bars beside it; a click lands on
# what it shows; the button brings the window back. Full screen chosen at the
# exit is saved, and the next start shows it and keeps it. Under a
# compositor the window is first dragged away from where it opened, and comes
# back from full screen where it was dragged to. On an 8-bit X
# display, where nothing can draw the window, the message box says why, and
# the game ends with 1.
#   full_screen_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                      <WIDTHxHEIGHTxDEPTH> <wayland|xwayland|sway_xwayland|x11|xorg|bare>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/compositor_player.sh"
save_player_init "$1" "$2" "$3"
IFS=x read -r screen_w screen_h depth <<< "$4"
desktop=$5
readonly FULL_SCREEN_BUTTON="692 20" HELP_OK="300 536" EXIT_YES="179 346"
# Where the window is dragged to, below weston's panel, all of it on the output.
readonly DRAG_PLACE_X=120 DRAG_PLACE_Y=40
# Game points that stay as they are whatever the board, and points of it;
# none where the parked pointer is.
readonly STILL_POINTS=(1,1 5,300 1,598 300,3 777,20 720,20 692,20 747,20 704,60 704,189
                       798,598 798,1)
readonly BOARD_POINTS=(100,100 300,300 500,500 589,589 40,560)

if [ "$desktop" = xorg ]; then
  e2e_start_xorg "$screen_w" "$screen_h"
else
  e2e_start_display "$screen_w" "$screen_h" "$depth"
fi
case $desktop in
  wayland) e2e_start_wayland ;;
  xwayland) e2e_start_xwayland ;;
  sway_xwayland) e2e_start_sway xwayland ;;
  x11 | xorg) e2e_start_window_manager ;;
  bare) ;;
  *) e2e_fail "unknown desktop $desktop" ;;
esac

# Full screen never switches the display's mode: where the X server has the
# game's 800x600 (Xorg), the mode stays the desktop's.
expect_desktop_mode() { # when
  [ "$desktop" != xorg ] || [ "$(e2e_display_mode)" = "${screen_w}x$screen_h" ] ||
    e2e_fail "$1 the display is in mode $(e2e_display_mode), not ${screen_w}x$screen_h"
}

if [ "$depth" = 8 ]; then
  # The box's words go to standard error as well, before the box shows; a
  # signal then ends the game with the error's code.
  e2e_start_program "$E2E_OUT" "$program"
  e2e_wait_log "Error: The game's window cannot be drawn on the X display $DISPLAY at 8 bits a pixel."
  e2e_wait_log "Run the game on a display of 16, 24 or 30 bits a pixel."
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 1 ] || e2e_fail "the game ended with $E2E_EXIT_CODE, not 1"
  echo "full screen e2e ($desktop, $4): the box said why, exit code 1"
  exit 0
fi

# A full screen covers weston's output there, which is smaller than the
# display; screenshots are of the display.
full_w=$screen_w full_h=$screen_h
[ -z "$E2E_COMPOSITOR_PID" ] || full_w=$E2E_OUTPUT_W full_h=$E2E_OUTPUT_H
fit_screen "$full_w" "$full_h"

# The game screen as a box of its colour on the screen: sets E2E_WINDOW_X and
# E2E_WINDOW_Y to its corner.
windowed() {
  e2e_program_alive "its window showed"
  e2e_wayland_window_is 800 600 "$SCREEN_COLOUR"
}
full_screen() {
  e2e_program_alive "its full screen showed"
  e2e_wayland_window_is "$picture_w" "$picture_h" "$SCREEN_COLOUR" &&
    [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$left,$top" ]
}
# A compositor fades a closed window out: the next start waits until it is gone.
gone() {
  [ "$("$E2E_PIXELS_TOOL" --grab "$E2E_OUT/wayland.rgb" "$screen_w" 0 0 bounds "$SCREEN_COLOUR")" = - ]
}
wait_for() { # windowed|full_screen|gone
  e2e_until_shot wayland "$E2E_WAIT_SECONDS" "$1" ||
    e2e_fail "not $1 after ${E2E_WAIT_SECONDS}s: the game screen's box is at" \
      "$("$E2E_PIXELS_TOOL" "$E2E_OUT/wayland.rgb" "$screen_w" 0 0 bounds "$SCREEN_COLOUR")"
}

# The pointer to a screen point, confirmed by the program (weston nested in
# Xvfb, busy, may keep a motion from its clients for a while, and misses
# some; the pointer enters again until one arrives). Clicks, with the mouse
# then parked on the side panel, where the game lights nothing; a compositor
# draws the pointer into its screenshots, so no point under it is checked.
point_to() { e2e_pointer_ready_at "$1" "$2"; }
park_windowed() { point_to $((E2E_WINDOW_X + ${AWAY% *})) $((E2E_WINDOW_Y + ${AWAY#* })); }
park_full() { point_to "$(fit_x "${AWAY% *}")" "$(fit_y "${AWAY#* }")"; }
click_here() { e2e_input click 1; }
click_full() { # game x y
  point_to "$(fit_x "$1")" "$(fit_y "$2")"
  click_here
  park_full
}
# The full-screen button, the mouse parked by the settle that follows.
toggle_from_window() {
  point_to $((E2E_WINDOW_X + ${FULL_SCREEN_BUTTON% *})) $((E2E_WINDOW_Y + ${FULL_SCREEN_BUTTON#* }))
  click_here
}
toggle_from_full() {
  point_to "$(fit_x ${FULL_SCREEN_BUTTON% *})" "$(fit_y ${FULL_SCREEN_BUTTON#* })"
  click_here
}

# The game window at rest, the mouse parked; screenshot `windowed` shows it.
settle_windowed() {
  wait_for windowed
  park_windowed
  e2e_wait_region_still windowed 0 0 800 600
}

# The full screen, held for some ticks (no going back to a window after it)
# and at rest: screenshot `full` shows it, with plain bars beside the picture.
settle_full() {
  wait_for full_screen
  park_full
  e2e_wait_ticks "$E2E_STILL_TICKS"
  full_screen || e2e_fail "the full screen did not hold: the game screen went back to a window"
  expect_desktop_mode "in full screen"
  E2E_WINDOW_X=0 E2E_WINDOW_Y=0
  e2e_wait_region_still full 0 0 "$full_w" "$full_h"
  local bar bars=() area
  bar=$(e2e_pixel full 0 0)
  if [ "$left" -gt 0 ]; then
    bars=("0 0 $left $full_h" "$((left + picture_w)) 0 $((full_w - left - picture_w)) $full_h")
  elif [ "$top" -gt 0 ]; then
    bars=("0 0 $full_w $top" "0 $((top + picture_h)) $full_w $((full_h - top - picture_h))")
  fi
  for area in "${bars[@]}"; do
    read -r -a box <<< "$area"
    [ "$(e2e_count_near full "${box[@]}" "$bar" 0)" = $((box[2] * box[3])) ] ||
      e2e_fail "full.png: the bar $area is not all $bar"
  done
}

saved_window_mode() {
  "$save_text" "$save_file" | sed -n 's/^[[:space:]]*WindowMode=\([0-9]*\)$/\1/p'
}

e2e_start_program "$E2E_OUT" "$program"
settle_windowed
if [ -n "$E2E_COMPOSITOR_PID" ]; then
  drag_window_to "$DRAG_PLACE_X" "$DRAG_PLACE_Y"
  settle_windowed
fi
place="$E2E_WINDOW_X,$E2E_WINDOW_Y"
learn_for_full_screen "$full_w" "$full_h" "${STILL_POINTS[@]}" "${BOARD_POINTS[@]}"

toggle_from_window
settle_full
expect_whole_picture full "${STILL_POINTS[@]}" "${BOARD_POINTS[@]}"
# A click lands on what it shows: the help button opens help, and its OK
# closes it leaving the picture as it was. (Clicks alone: under Xwayland
# weston let keys typed into its window get lost.)
before=$(e2e_region_sum full 0 0 "$full_w" "$full_h")
e2e_act help 0 0 "$full_w" "$full_h" click_full ${HELP_BUTTON}
click_full ${HELP_OK}
e2e_wait_region_sum help_closed 0 0 "$full_w" "$full_h" "$before"

# Back at its place, where the program or the compositor puts it. Weston's
# X window manager puts it back 32 pixels up and left (as much as the margin
# of its frame) and moves no mapped X window at its client's request.
toggle_from_full
settle_windowed
[ "$desktop" = xwayland ] || [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$place" ] ||
  e2e_fail "the window came back at $E2E_WINDOW_X,$E2E_WINDOW_Y, not at its place $place"

# Full screen chosen again is saved at the exit, and the next start keeps it.
toggle_from_window
settle_full
e2e_act exit 0 0 "$full_w" "$full_h" click_full ${EXIT_BUTTON}
point_to "$(fit_x ${EXIT_YES% *})" "$(fit_y ${EXIT_YES#* })"
click_here
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the exit ended with code $E2E_EXIT_CODE"
[ "$(saved_window_mode)" = 1 ] || e2e_fail "the save holds WindowMode=$(saved_window_mode), not 1"

wait_for gone
e2e_start_program "$E2E_OUT" "$program"
settle_full
expect_whole_picture full "${STILL_POINTS[@]}"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "SIGTERM ended the game with code $E2E_EXIT_CODE"
[ "$(saved_window_mode)" = 1 ] || e2e_fail "the restarted game saved WindowMode=$(saved_window_mode), not 1"

# A game killed in full screen, which restores nothing, leaves the mode as it was.
if [ "$desktop" = xorg ]; then
  wait_for gone
  e2e_start_program "$E2E_OUT" "$program"
  settle_full
  kill -KILL "$E2E_PROGRAM_PID"
  e2e_wait_exit
  expect_desktop_mode "after a SIGKILL in full screen"
fi
echo "full screen e2e ($desktop, $4): passed"
