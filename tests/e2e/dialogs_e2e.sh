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
# A busy machine shows each step late, so only its shortest length is
# measured here, from the start; the unit tests time it on their own clock.
e2e_clock
started=$E2E_NOW_US
start_program
e2e_wait_geometry 400 400 "$E2E_WAIT_SECONDS" 312 184
intro_shown() { [ "$(e2e_grab_read intro at 200,250)" != "000000" ]; }
e2e_until_shot intro "$E2E_WAIT_SECONDS" intro_shown || e2e_fail "the intro shows nothing"
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
e2e_clock
waited_ms=$(((E2E_NOW_US - started) / 1000))
[ "$waited_ms" -ge 4500 ] || e2e_fail "the intro ended $waited_ms ms after the start"
echo "the game screen showed $waited_ms ms after the start"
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
