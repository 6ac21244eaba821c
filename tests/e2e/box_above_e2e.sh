#!/usr/bin/env bash
# The message box belongs to the game's window, under openbox: the box of a
# save that fails during play has the game's window in WM_TRANSIENT_FOR and
# the game's name as its title; a click on the game beside it gives the game
# the focus and leaves the box above it, and that click is not played as a
# move once the box is closed. The box of a save refused at the start (the
# folder read-only before the launch) belongs to the game's window not shown
# yet and says that the options and high scores could not be saved. A second
# copy's box, with no window of its own, has the game's name as its title.
# Root, whom no mode stops, runs the program without the capabilities that
# pass over modes.
#   box_above_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/message_box.sh"
save_player_init "$1" "$2" "$3"
save_player_modes

hex() { printf '0x%x' "$1"; }
# The window a box is transient for, in hex; nothing for none.
transient_for() { # window
  xprop -id "$1" WM_TRANSIENT_FOR 2> /dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
title_of() { # window
  xprop -id "$1" WM_NAME 2> /dev/null | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}
expect_box_of() { # what box owner (a window, or "none")
  local owner
  owner=$(transient_for "$2")
  if [ "$3" = none ]; then
    [ -z "$owner" ] || e2e_fail "$1: the box is transient for $owner"
  else
    [ "$owner" = "$(hex "$3")" ] ||
      e2e_fail "$1: the box is transient for '${owner:-no window}', not the game's $(hex "$3")"
  fi
  [ "$(title_of "$2")" = Plinkora ] || e2e_fail "$1: the box's title is '$(title_of "$2")'"
}
# The manager's stacking order (bottom to top) holds window `upper` above
# window `lower`.
stacked_above() { # upper lower
  local order window upper lower at=0 up=0 low=0
  order=$(xprop -root _NET_CLIENT_LIST_STACKING) || return 1
  printf -v upper '0x%x' "$1"
  printf -v lower '0x%x' "$2"
  for window in ${order#*# }; do
    at=$((at + 1))
    [ "${window%,}" != "$upper" ] || up=$at
    [ "${window%,}" != "$lower" ] || low=$at
  done
  ((low > 0 && up > low))
}
# The window's frame: its ancestor that is a child of the root window.
frame_of() { # window
  local window=$1 parent
  while parent=$(xwininfo -id "$window" -tree 2> /dev/null |
      sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
      [ -n "$parent" ] && ! xwininfo -id "$parent" 2> /dev/null | grep -q '(the root window)'; do
    window=$parent
  done
  printf '%d' "$window"
}
# The pointer is over the window's frame, on top at that point.
pointer_on() { xdotool getmouselocation --shell | grep -qx "WINDOW=$(frame_of "$1")"; }
box_up() { # what: E2E_WINDOW becomes the box
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "$1: no message box"
}
park_on_panel() { xdotool mousemove --window "$game" ${AWAY}; }

e2e_start_display 1024 768
e2e_start_window_manager

# --- A save that fails during play. ---
start_game
game=$E2E_WINDOW
park_on_panel
e2e_wait_region_still before 0 0 800 600
learn_piece_colours before
# The save is replaced by a rename, which a folder at its name refuses.
rm -f "$save_file"
mkdir "$save_file"
options_ok_to_box options
box_up "a save during play"
box=$E2E_WINDOW
box_x=$E2E_WINDOW_X box_y=$E2E_WINDOW_Y box_w=$E2E_WINDOW_W box_h=$E2E_WINDOW_H
expect_box_of "the save's box during play" "$box" "$game"
E2E_WINDOW=$game
e2e_window_geometry || e2e_fail "the game's window is gone"
# A group of the board beside the box and its frame (the manager's title bar
# and border, well within the margin).
margin=40
read -r cx cy <<< "$(find_cluster before $((box_x - E2E_WINDOW_X - margin)) \
  $((box_y - E2E_WINDOW_Y - margin)) $((box_w + 2 * margin)) $((box_h + 2 * margin)))"
[ -n "${cx:-}" ] || e2e_fail "no group of the board beside the box on before.png"
# The loop is held by the box, and a box that belongs to the game keeps the
# focus: the click is confirmed as made on the game's window.
xdotool mousemove --window "$game" "$cx" "$cy" || e2e_fail "the pointer did not move beside the box"
e2e_until "$E2E_WAIT_SECONDS" pointer_on "$game" ||
  e2e_fail "the pointer beside the box is not on the game's window $game: $(xdotool getmouselocation --shell | tr "\n" " ")"
# Two clicks, as a player tries again on a game that does not answer: a window
# manager raises a clicked window at once, and the box stays above.
for click in first second; do
  xdotool click 1 || e2e_fail "the $click click beside the box failed"
  for ((check = 0; check < 10; check++)); do
    stacked_above "$box" "$game" || e2e_fail "the $click click on the game put it above its box"
    e2e_sleep 0.2
  done
done
e2e_screenshot clicked_beside
E2E_WINDOW=$box
e2e_box_key Return
e2e_until "$E2E_WAIT_SECONDS" box_gone "$box" || e2e_fail "Return did not close the box"
E2E_WINDOW=$game
e2e_window_geometry
e2e_wait_ticks 5
park_on_panel
e2e_wait_region_still after 0 0 800 600
# The group clicked would have scored. (The box had the focus: the game may
# be paused now, its group lit by the pointer.)
[ "$(e2e_pixels_differing after ${score_region} before)" = 0 ] ||
  e2e_fail "the click beside the box was played after its OK: the score changed (before.png, after.png)"

# --- A second copy: its box has no window to belong to, and the game's name. ---
first=$E2E_PROGRAM_PID
e2e_start_program "$E2E_OUT" "$program"
box_up "a second copy"
expect_box_of "the second copy's box" "$E2E_WINDOW" none
e2e_box_key Return
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the second copy ended with code $E2E_EXIT_CODE"
E2E_PROGRAM_PID=$first
E2E_WINDOW=$game
e2e_wm_close
e2e_wait_exit
rmdir "$save_file"

# --- A folder made read-only before the start. ---
chmod 500 "$folder"
e2e_start_program "$E2E_OUT" "${as_player[@]}" "$program"
box_up "a read-only folder at the start"
owner=$(transient_for "$E2E_WINDOW")
[ -n "$owner" ] && xprop -id "$owner" _NET_WM_PID | grep -q "= $E2E_PROGRAM_PID\$" ||
  e2e_fail "the start's box is transient for '${owner:-no window}', no window of the game's"
expect_box_of "the start's box" "$E2E_WINDOW" "$owner"
e2e_logged "Your options and high scores could not be saved:" ||
  e2e_fail "the start's box does not say the options and high scores were not saved"
e2e_box_key Return
e2e_wait_window Plinkora
e2e_stop_program || e2e_fail "the run with a read-only folder did not end at SIGTERM"
echo "box above e2e: the boxes belong to the game's window and bear its name; a click" \
  "beside one left it above the game and was not played; the start's box names the" \
  "options and high scores"
