# What the e2e scripts of the game under a nested compositor share: its
# window found in screenshots, and dragged by its top strip through the
# compositor. Source it after harness.sh and player.sh.
readonly STRIP_POINT="300 5"   # on the top strip, left of its buttons

# The window's edges show the game screen's colour.
wait_game_window() { e2e_wait_wayland_window 800 600 "$SCREEN_COLOUR" "${1:-60}"; }

window_at() { # x y
  e2e_wayland_window_is 800 600 "$SCREEN_COLOUR" && [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$1,$2" ]
}

# One motion away and back to (x, y): the compositor moves the window from
# the press's place by the pointer's way from there, from the first motion
# after it took the drag on.
pointer_back_to() { # x y on the display
  xdotool mousemove $(($1 + 1)) "$2" mousemove "$1" "$2"
}
moved_to() { # window-x window-y pointer-x pointer-y
  pointer_back_to "$3" "$4"
  window_at "$1" "$2"
}

# Presses the top strip, moves the pointer by the way to (x, y) and lets go:
# the window must follow it there.
drag_window_to() { # x y
  local from_x from_y dx=$(($1 - E2E_WINDOW_X)) dy=$(($2 - E2E_WINDOW_Y)) start
  read -r from_x from_y <<< "$STRIP_POINT"
  e2e_pointer_ready "$from_x" "$from_y"
  from_x=$((E2E_WINDOW_X + from_x)) from_y=$((E2E_WINDOW_Y + from_y))
  start="$E2E_WINDOW_X,$E2E_WINDOW_Y"
  # The press starts the compositor's move: the program sees no button, so
  # what confirms that the press reaches it is its motion there just before.
  xdotool mousedown 1 || e2e_fail "no press on the top strip"
  e2e_until 30 moved_to "$1" "$2" $((from_x + dx)) $((from_y + dy))
  local status=$?
  xdotool mouseup 1
  [ "$status" = 0 ] ||
    e2e_fail "a drag on the top strip by $dx,$dy left the window at $E2E_WINDOW_X,$E2E_WINDOW_Y" \
      "(from $start)"
}
