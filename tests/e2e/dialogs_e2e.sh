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
start_program
started=$(date +%s%N)
[ "$E2E_WINDOW_X,$E2E_WINDOW_Y,${E2E_WINDOW_W}x$E2E_WINDOW_H" = "312,184,400x400" ] \
  || e2e_fail "splash at $E2E_WINDOW_X,$E2E_WINDOW_Y ${E2E_WINDOW_W}x$E2E_WINDOW_H"
sleep 1
e2e_screenshot intro
[ "$(e2e_pixel intro 20 339)" != "000000" ] || e2e_fail "the intro shows nothing"
wait_window_size 800 600 15 112 84
waited_ms=$((($(date +%s%N) - started) / 1000000))
[ "$waited_ms" -ge 4500 ] && [ "$waited_ms" -le 9000 ] \
  || e2e_fail "the intro ended after $waited_ms ms"
settle
e2e_screenshot game_first

exit_program
[ -s "$save_file" ] || e2e_fail "no save file after the exit"

# --- A click ends the intro at once; the options change the skin. ---
start_program
e2e_click 200 200  # ends the intro at once
wait_window_size 800 600 2 112 84
settle
e2e_screenshot board_before_skin
e2e_click ${OPTIONS_BUTTON}
settle 0.8
e2e_screenshot options_open
e2e_click ${SKIN_PICKER_0}
sleep 0.3
e2e_click ${SOUND_BOX}
settle 0.3
e2e_screenshot options_changed
e2e_click ${OPTIONS_OK}
settle 1
e2e_screenshot board_after_skin
before=$(crop board_before_skin ${BOARD_AREA})
after=$(crop board_after_skin ${BOARD_AREA})
[ "$(pixels_differing "$before" "$after")" -gt 500 ] || e2e_fail "the pieces kept their look"

# --- The help turns its pages with Page Down. ---
e2e_click ${HELP_BUTTON}
sleep 0.8
e2e_screenshot help_page0
e2e_key Next
sleep 0.5
e2e_screenshot help_page1
[ "$(pixels_differing "$(crop help_page0 ${HELP_TEXT})" "$(crop help_page1 ${HELP_TEXT})")" -gt 1000 ] \
  || e2e_fail "Page Down did not turn the page"
e2e_key Escape
sleep 0.3
exit_program

# --- The save file holds the options: they come back at the next start. ---
start_program
e2e_key space
wait_window_size 800 600 2 112 84
settle
e2e_click ${OPTIONS_BUTTON}
settle 0.8
e2e_screenshot options_after_restart
sound_then=$(crop options_changed ${SOUND_BOX_AREA})
sound_now=$(crop options_after_restart ${SOUND_BOX_AREA})
[ "$(pixels_differing "$sound_then" "$sound_now")" = 0 ] || e2e_fail "the Sound option was not kept"
sound_before=$(crop options_open ${SOUND_BOX_AREA})
[ "$(pixels_differing "$sound_before" "$sound_now")" -gt 20 ] || e2e_fail "the Sound box never changed"
e2e_key Escape
sleep 0.3
exit_program
echo "dialogs e2e passed"
