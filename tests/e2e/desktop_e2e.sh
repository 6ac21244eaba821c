#!/usr/bin/env bash
# The game on the Wayland desktops players run it on, each compositor nested
# in Xvfb, natively (SDL's wayland driver) or through its Xwayland:
#   - under sway the fixed window floats, at the output's middle, with no
#     border or title bar of sway's;
#   - the top strip drags it;
#   - under mutter, which takes the keyboard while it moves the window, the
#     drag does not pause the game, and a move held on past its bound does;
#   - a group lit by the pointer goes out when the pointer leaves the window.
#   desktop_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                  <weston|weston_xwayland|sway|sway_xwayland|mutter>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/compositor_player.sh"
save_player_init "$1" "$2" "$3"
desktop=$4
readonly PLACE_X=100 PLACE_Y=80
readonly GROUP_POINTS="633 276 118 20"  # the lit group's points
# A display point on the compositor's output, off the window at its place.
readonly DESKTOP_POINT="40 730"
# The pause overlay lies over the board's middle.
readonly PAUSE_AREA="150 250 300 100"

e2e_start_display $((1024 + E2E_WAYLAND_MARGIN)) $((768 + E2E_WAYLAND_MARGIN))
case $desktop in
  weston) e2e_start_wayland ;;
  weston_xwayland) e2e_start_xwayland ;;
  sway) e2e_start_sway ;;
  sway_xwayland) e2e_start_sway xwayland ;;
  mutter) e2e_start_mutter ;;
  *) e2e_fail "unknown desktop $desktop" ;;
esac

# Sway floats the window where its least and largest sizes are one, in the
# output's middle; tiled, it gets sway's title bar and border, and a tile.
expect_floating() {
  swaymsg -s "$E2E_SWAYSOCK" '[app_id="^plinkora$" floating] nop' > /dev/null ||
    e2e_fail "sway did not float the window (no floating window of app_id plinkora)"
  local middle="$(((E2E_OUTPUT_W - 800) / 2)),$(((E2E_OUTPUT_H - 600) / 2))"
  [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$middle" ] ||
    e2e_fail "the floating window is at $E2E_WINDOW_X,$E2E_WINDOW_Y, not in the middle $middle"
  # Around it sway's wallpaper, at the places of a border and a title bar.
  local around colour
  around=(-1,-1 400,-1 400,-12 400,-24 -1,300 800,300 400,600 800,600)
  for colour in $(e2e_pixels floating "${around[@]}"); do
    [ "$colour" = "$E2E_SWAY_BACKGROUND" ] ||
      e2e_fail "floating.png: $colour around the window (${around[*]}), not sway's wallpaper:" \
        "a decoration"
  done
}

e2e_start_program "$E2E_OUT" "$program"
wait_game_window
if [ "$desktop" = sway ]; then
  e2e_screenshot floating
  expect_floating
fi
drag_window_to "$PLACE_X" "$PLACE_Y"
xdotool mousemove ${DESKTOP_POINT}
e2e_wait_region_still dealt ${BOARD_AREA}
echo "desktop e2e ($desktop): the strip dragged the window to $PLACE_X,$PLACE_Y"

if [ "$desktop" = mutter ]; then
  # The drag took the keyboard away a while; the game went on unpaused.
  drag_window_to $((PLACE_X + 40)) $((PLACE_Y + 30))
  xdotool mousemove ${DESKTOP_POINT}
  e2e_region_keeps moved ${BOARD_AREA} "$E2E_REGION_SUM" 4000 ||
    e2e_fail "moved.png: the board changed after the drag: the game paused"
  echo "desktop e2e ($desktop): a drag left the game going"
fi

# The pointer on a group lights it and shows its points; off the window, to
# the desktop, it puts them out (SDL reports no motion outside: without the
# leave the program takes no input from that move). The board as it shows at
# the window's last place, the pointer off it.
e2e_wait_region_still unlit ${BOARD_AREA}
learn_piece_colours unlit
read -r group_x group_y <<< "$(find_cluster unlit)"
[ -n "${group_y:-}" ] || e2e_fail "no group on the board of unlit.png"
unlit=$(e2e_region_sum unlit ${GROUP_POINTS})
e2e_pointer_ready "$group_x" "$group_y"
e2e_wait_region_change lit ${GROUP_POINTS} "$unlit"
e2e_input mousemove ${DESKTOP_POINT}
e2e_wait_region_sum left ${GROUP_POINTS} "$unlit"
echo "desktop e2e ($desktop): the group at $group_x,$group_y went out as the pointer left"

if [ "$desktop" = mutter ]; then
  # A move held on keeps the keyboard away: past its bound the game pauses.
  e2e_pointer_ready ${STRIP_POINT}
  before=$(e2e_grab_read held sum ${PAUSE_AREA})
  xdotool mousedown 1 mousemove_relative 10 10 || e2e_fail "no press on the top strip"
  e2e_wait_region_change held ${PAUSE_AREA} "$before"
  xdotool mouseup 1
  echo "desktop e2e ($desktop): a move held on paused the game"
fi
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "SIGTERM ended the game with code $E2E_EXIT_CODE"
echo "desktop e2e ($desktop): passed"
