#!/usr/bin/env bash
# A window manager that dies or starts during play: the game asks one only
# while it runs. Under a live one the top strip's drag is the manager's move
# (the program takes no event while it lasts) and full screen is the
# manager's (its state on the window); with it killed (its word left on the
# root window) or with none, the press reaches the game, which moves its
# window as the pointer goes, and full screen covers the display by itself.
# Either way the full screen shows the whole picture, and leaving it returns
# the window to its place.
#   window_manager_e2e.sh <plinkora program> <output folder> <dies|starts>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
order=$3
source "$(dirname "$0")/player.sh"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
readonly FULL_SCREEN_BUTTON="692 20" STRIP_POINT="300 5"
# Points of the side panel and the top strip's buttons, which neither a
# board nor the pause's overlay changes.
readonly STILL_POINTS=(777,20 720,20 692,20 747,20 704,60 704,189 798,598)

# Whether a window manager holds the window: it is in the manager's frame,
# not on the root window (where it goes back when the manager dies).
managed() { ! xwininfo -tree -id "$E2E_WINDOW" 2> /dev/null | grep -q '^  Parent window id: .*(the root window)'; }
unmanaged() { xwininfo -tree -id "$E2E_WINDOW" 2> /dev/null | grep -q '^  Parent window id: .*(the root window)'; }

full_screen_state() {
  xprop -id "$E2E_WINDOW" _NET_WM_STATE 2> /dev/null | grep -c _NET_WM_STATE_FULLSCREEN
}

# The manager's move: the press goes to it, the window follows the pointer,
# and the program takes no event until the release.
drag_by_manager() { # dx dy
  e2e_window_geometry || e2e_fail "no geometry for the window"
  local press_x=$((E2E_WINDOW_X + ${STRIP_POINT% *})) press_y=$((E2E_WINDOW_Y + ${STRIP_POINT#* }))
  local old_x=$E2E_WINDOW_X old_y=$E2E_WINDOW_Y step dragged
  e2e_pointer_ready ${STRIP_POINT}
  e2e_input_baseline
  xdotool mousedown 1 || e2e_fail "no press on the top strip"
  for step in 1 2 3 4 5; do  # a hand's pace
    xdotool mousemove $((press_x + $1 * step / 5)) $((press_y + $2 * step / 5))
    e2e_sleep 0.1
  done
  dragged_there() {
    xdotool mousemove $((press_x + $1 + 1)) $((press_y + $2)) mousemove $((press_x + $1)) $((press_y + $2))
    e2e_geometry_is 800 600 $((old_x + $1)) $((old_y + $2))
  }
  e2e_until "$E2E_WAIT_SECONDS" dragged_there "$1" "$2"
  dragged=$?
  e2e_wait_ticks 10
  xdotool mouseup 1
  [ "$dragged" = 0 ] ||
    e2e_fail "$order: a drag by $1,$2 left the window at $E2E_WINDOW_X,$E2E_WINDOW_Y (from $old_x,$old_y)"
  [ "$E2E_EVENTS" = "$E2E_INPUT_EVENTS" ] ||
    e2e_fail "$order: the program took $((E2E_EVENTS - E2E_INPUT_EVENTS)) events during the drag:" \
      "it moved its window itself, the window manager was not asked"
  # The release ended the move: the program takes the pointer's motion again.
  e2e_pointer_ready 700 590
  echo "$order: the window manager moved the window to $E2E_WINDOW_X,$E2E_WINDOW_Y"
}

# The game's own move: the press reaches it and the window follows.
drag_by_program() { # dx dy
  e2e_window_geometry || e2e_fail "no geometry for the window"
  local x=$E2E_WINDOW_X y=$E2E_WINDOW_Y
  e2e_press ${STRIP_POINT} mousedown 1
  e2e_input mousemove $((x + ${STRIP_POINT% *} + $1)) $((y + ${STRIP_POINT#* } + $2))
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" $((x + $1)) $((y + $2))
  e2e_input mouseup 1
  echo "$order: the game moved its window to $E2E_WINDOW_X,$E2E_WINDOW_Y"
}

# The full-screen button: the window over the whole display with the whole
# picture, the manager's state on it or not; the button again, and the window
# is back at its place.
toggle_full_screen() { # by-manager|by-program
  e2e_window_geometry || e2e_fail "no geometry for the window"
  local place_x=$E2E_WINDOW_X place_y=$E2E_WINDOW_Y wanted=0
  [ "$1" = by-program ] || wanted=1
  e2e_click ${FULL_SCREEN_BUTTON}
  e2e_wait_geometry "$E2E_SCREEN_W" "$E2E_SCREEN_H" "$E2E_WAIT_SECONDS" 0 0
  [ "$(full_screen_state)" = "$wanted" ] ||
    e2e_fail "$order: full screen $1, yet _NET_WM_STATE_FULLSCREEN counts $(full_screen_state) on the window"
  xdotool mousemove --window "$E2E_WINDOW" "$(fit_x 700)" "$(fit_y 590)"
  e2e_wait_region_still "full_$1" 0 0 "$E2E_SCREEN_W" "$E2E_SCREEN_H"
  expect_whole_picture "full_$1" "${STILL_POINTS[@]}"
  e2e_click "$(fit_x ${FULL_SCREEN_BUTTON% *})" "$(fit_y ${FULL_SCREEN_BUTTON#* })"
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" "$place_x" "$place_y"
  park_away
  echo "$order: full screen $1, and back at $place_x,$place_y"
}

with_manager() { # dx dy
  e2e_until "$E2E_WAIT_SECONDS" managed || e2e_fail "$order: openbox never took the game's window"
  drag_by_manager "$1" "$2"
  toggle_full_screen by-manager
}

without_manager() { # dx dy
  e2e_until "$E2E_WAIT_SECONDS" unmanaged || e2e_fail "$order: the window never went back to the root"
  drag_by_program "$1" "$2"
  toggle_full_screen by-program
}

kill_manager() {
  e2e_kill_window_manager KILL
  # The dead manager's word stays on the root window; the window it names is gone.
  [ -n "$(e2e_wm_check_window)" ] || e2e_fail "the killed openbox left no _NET_SUPPORTING_WM_CHECK"
  ! e2e_wm_ready || e2e_fail "the killed openbox's check window is still there"
}

e2e_start_display 1024 768
[ "$order" = starts ] || e2e_start_window_manager
start_program
e2e_wait_geometry 400 400 "$E2E_WAIT_SECONDS" 312 184
e2e_key space
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
park_away
e2e_wait_region_still windowed 0 0 800 600
fit_screen "$E2E_SCREEN_W" "$E2E_SCREEN_H"
learn_for_full_screen "$E2E_SCREEN_W" "$E2E_SCREEN_H" "${STILL_POINTS[@]}"

case $order in
  dies)
    with_manager 100 60
    kill_manager
    without_manager -40 -30
    e2e_start_window_manager
    with_manager -60 -30
    ;;
  starts)
    without_manager 40 30
    e2e_start_window_manager
    with_manager -100 -60
    kill_manager
    without_manager 40 30
    ;;
  *) e2e_fail "unknown order $order" ;;
esac
e2e_stop_program || e2e_fail "the program did not end"
E2E_PROGRAM_PID=""
echo "window manager e2e ($order): passed"
