#!/usr/bin/env bash
# The game under a Wayland compositor (weston nested in Xvfb), as a Wayland
# client, with "handed" one started on a connection handed over in
# WAYLAND_SOCKET (by e2e_hand_socket, as compositors start their own
# clients), or, with "xwayland", as an X client of its Xwayland. The top strip
# drags the window through the compositor, and a button on that strip still
# works. Each way out ends with its own code after a move was made, with the
# move saved: SIGTERM and the exit button (Yes) with 0 and nothing on
# standard error, the compositor killed (under Wayland) with 1 and one line
# naming it.
#   wayland_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                  [xwayland | handed <e2e_hand_socket program>]
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/compositor_player.sh"
save_player_init "$1" "$2" "$3"
mode=${4:-wayland}
readonly END_SECONDS=10
readonly EXIT_YES="179 346"    # the exit confirmation's Yes
# Where the window is dragged to: all of it on the display, which shows the
# compositor's panel above y 32.
readonly PLACE_X=100 PLACE_Y=80 OTHER_PLACE_X=180 OTHER_PLACE_Y=120

# The compositor's output is 1024 x 768, inside a display around it.
e2e_start_display $((1024 + E2E_WAYLAND_MARGIN)) $((768 + E2E_WAYLAND_MARGIN))
ways=(SIGTERM exit compositor)
starter=()
case $mode in
  xwayland)
    e2e_start_xwayland
    # Not yet the compositor's end: Xlib's handler takes an error of the
    # dying X server first, and its exit() hangs on the dead connection.
    ways=(SIGTERM exit)
    ;;
  handed)
    e2e_start_wayland
    starter=("$5")
    # The connection has no name to tell at the compositor's end.
    ways=(SIGTERM exit)
    ;;
  *) e2e_start_wayland ;;
esac

# The window where all of it shows; the mouse then off the window.
place_window() {
  if [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$PLACE_X,$PLACE_Y" ]; then
    drag_window_to "$OTHER_PLACE_X" "$OTHER_PLACE_Y"
  else
    drag_window_to "$PLACE_X" "$PLACE_Y"
  fi
  xdotool mousemove 2 760
}

# The compositor may show a closed window a while longer (as it fades out):
# the next program's window is looked for once it is gone.
window_gone() { ! e2e_wayland_window_is 800 600 "$SCREEN_COLOUR"; }

# The program's lines on standard error, but its frame reports.
said_lines() {
  mapfile -t said < <(tail -n "+$((E2E_LOG_START + 1))" "$E2E_LOG" | grep -v '^frames: tick=')
}

data_home=$XDG_DATA_HOME
for way in "${ways[@]}"; do
  # Each way starts from no save file.
  export XDG_DATA_HOME="$data_home/$way"
  save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"
  e2e_start_program "$E2E_OUT" "${starter[@]}" "$program"
  wait_game_window
  place_window
  e2e_wait_region_still dealt ${BOARD_AREA}
  if [ "$way" = SIGTERM ]; then
    # The help button on the strip still takes its click: the help covers
    # the board at rest.
    e2e_act help ${HELP_TEXT} e2e_click ${HELP_BUTTON}
    key_settled Escape
    e2e_wait_region_still dealt ${BOARD_AREA}
  fi
  learn_piece_colours dealt
  before=$(saved_score)
  clear_a_cluster "played-$way" dealt
  case $way in
    SIGTERM) kill -TERM "$E2E_PROGRAM_PID" ;;
    exit)
      e2e_act asked 120 200 360 210 e2e_click ${EXIT_BUTTON}
      e2e_click ${EXIT_YES}
      ;;
    compositor) e2e_kill_compositor ;;
  esac
  e2e_wait_exit "$END_SECONDS"
  said_lines
  after=$(saved_score)
  [ "${after:-0}" -gt "${before:-0}" ] ||
    e2e_fail "$way: the save file holds the score ${after:-none}, not more than ${before:-none}"
  if [ "$way" = compositor ]; then
    [ "$E2E_EXIT_CODE" = 1 ] || e2e_fail "$way: exit code $E2E_EXIT_CODE, not 1"
    [ "${#said[@]}" = 1 ] &&
      [ "${said[0]}" = "plinkora: the connection to the display $WAYLAND_DISPLAY was lost; the game ends." ] ||
      e2e_fail "$way: not the one line about the display on standard error, but ${#said[@]}: ${said[*]}"
  else
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$way: exit code $E2E_EXIT_CODE, not 0"
    [ "${#said[@]}" = 0 ] || e2e_fail "$way: ${#said[@]} lines on standard error: ${said[*]}"
  fi
  [ "$way" = compositor ] || e2e_until 30 window_gone ||
    e2e_fail "$way: the window still shows 30 s after the program ended"
  echo "$mode e2e: $way ended with code $E2E_EXIT_CODE${said:+ saying '${said[0]}'}," \
    "the save holds $after points (was ${before:-none})"
done
echo "$mode e2e: passed"
