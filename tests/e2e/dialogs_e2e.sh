#!/usr/bin/env bash
# The program as a player meets it: the intro hands over after five seconds
# or at once at a click; the options change the pieces' look; the help turns
# its pages with Page Down; the exit confirmation ends the program with code 0
# and the options it saved come back at the next start.
#   dialogs_e2e.sh <plinkora program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
export XDG_DATA_HOME="$E2E_OUT/home"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"

source "$(dirname "$0")/player.sh"

e2e_start_display 1024 768
e2e_start_window_manager

# --- The intro: a 400 x 400 splash in the middle, the game after 5 s. ---
# Its length is what the screen shows: from the intro's picture first seen to
# the game's picture that follows it, both seen late alike on a busy machine,
# and no shorter than to the intro's picture last seen. The window manager
# may place the splash late, and size it for the game late.
readonly INTRO_POINT=100,100 INTRO_COLOUR=292D72  # the intro picture's background
intro_first="" intro_last="" splash_placed=0
# A point read where the window stood before and after the screenshot.
intro_passed() {
  e2e_window_geometry || return 1
  local place="$E2E_WINDOW_X,$E2E_WINDOW_Y,${E2E_WINDOW_W}x$E2E_WINDOW_H"
  [ "$place" != "312,184,400x400" ] || splash_placed=1
  local now=${EPOCHREALTIME/./} colour
  colour=$(e2e_grab_read intro at "$INTRO_POINT")
  e2e_window_geometry || return 1
  [ "$E2E_WINDOW_X,$E2E_WINDOW_Y,${E2E_WINDOW_W}x$E2E_WINDOW_H" = "$place" ] || return 1
  if [ "$colour" = "$INTRO_COLOUR" ]; then
    intro_first=${intro_first:-$now} intro_last=$now
    return 1
  fi
  [ -n "$intro_first" ] && game_seen=$now
}
start_program
if ! e2e_until_shot intro "$E2E_WAIT_SECONDS" intro_passed; then
  what=${intro_first:+did not end}
  e2e_fail "the intro's picture ${what:-never showed} (intro.png)"
fi
[ "$splash_placed" = 1 ] || e2e_fail "the splash was never seen at 312,184 400x400"
shown_ms=$(((game_seen - intro_first) / 1000)) at_least_ms=$(((intro_last - intro_first) / 1000))
[ "$shown_ms" -ge 4500 ] && [ "$at_least_ms" -le 9000 ] \
  || e2e_fail "the intro showed for $shown_ms ms (at least $at_least_ms ms)"
echo "the intro showed for $shown_ms ms (at least $at_least_ms ms)"
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
settle
e2e_screenshot game_first

exit_program
[ -s "$save_file" ] || e2e_fail "no save file after the exit"

# --- A click ends the intro at once; the options change the skin. ---
start_program
e2e_click 200 200  # ends the intro at once
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
park_away
e2e_wait_region_still board_before_skin 0 0 800 600
click_settled ${OPTIONS_BUTTON} options_open
e2e_expect_no_frames 100 "with the options dialog at rest"
click_settled ${SKIN_PICKER_0}
click_settled ${SOUND_BOX} options_changed
click_settled ${OPTIONS_OK} board_after_skin
[ "$(e2e_pixels_differing board_after_skin ${BOARD_AREA} board_before_skin)" -gt 500 ] \
  || e2e_fail "the pieces kept their look"

# --- The help turns its pages with Page Down. ---
click_settled ${HELP_BUTTON} help_page0
e2e_expect_no_frames 100 "with the help at rest"
key_settled Next help_page1
[ "$(e2e_pixels_differing help_page1 ${HELP_TEXT} help_page0)" -gt 1000 ] \
  || e2e_fail "Page Down did not turn the page"
key_settled Escape
exit_program

# --- The save file holds the options: they come back at the next start. ---
start_program
e2e_key space
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
settle
click_settled ${OPTIONS_BUTTON} options_after_restart
[ "$(e2e_pixels_differing options_after_restart ${SOUND_BOX_AREA} options_changed)" = 0 ] \
  || e2e_fail "the Sound option was not kept"
[ "$(e2e_pixels_differing options_after_restart ${SOUND_BOX_AREA} options_open)" -gt 20 ] \
  || e2e_fail "the Sound box never changed"
key_settled Escape
exit_program
echo "dialogs e2e passed"
