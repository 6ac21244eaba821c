#!/usr/bin/env bash
# The Duel in a real window with the game's own pictures: the turn text and the
# computer's score show beside the board; a click on a pair on the player's
# turn takes it, the computer answers a second later, the range grows and the
# text and the computer's score follow; Esc closes the window.
#   duel_e2e.sh <demo program> <game folder> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

demo=$1
game=$2
e2e_init "$3"
e2e_start_display 1024 768
e2e_start_window_manager
# Seed 7 deals a pair of one colour at cells 5 and 15 (column 5, rows 0 and 1).
e2e_start_program "$game" "$demo" 7
e2e_wait_window "Plinkora Duel e2e"
e2e_wait_log "turn player 2 2 scores 0 0"

turn_text_color=FFE908
# Pixels near a colour inside a client rectangle of a screenshot (the small
# text is smoothed, so few of its pixels are the text colour exactly).
count_color() { # name x y width height RRGGBB
  e2e_convert "$E2E_OUT/$1.png" -crop "$4x$5+$((E2E_WINDOW_X + $2))+$((E2E_WINDOW_Y + $3))" +repage \
    -fuzz 20% -fill black +opaque "#$6" -fill white -opaque "#$6" -format '%[fx:round(mean*w*h)]' info:
}
readonly TURN_TEXT="630 316 170 50" DIGITS="633 276 167 36" PANEL="630 276 170 90"

# The turn text, right of the board; the computer's score above it.
e2e_wait_region_still start ${PANEL}
[ "$(count_color start ${TURN_TEXT} $turn_text_color)" -gt 20 ] || e2e_fail "no turn text"
digits_before=$(e2e_region_sum start ${DIGITS})
text_before=$(e2e_region_sum start ${TURN_TEXT})
# A piece of the dealt board is drawn in its cell.
[ "$(e2e_pixel start 329 39)" != "A4A4FC" ] || e2e_fail "no piece at cell 5"

e2e_click 329 39
e2e_wait_log "turn computer 2 2 scores 2 0"
e2e_wait_log "turn player 2 3 scores 2 2"
# The text and the digits are drawn after the answer (the digits roll).
e2e_wait_region_change answered ${TURN_TEXT} "$text_before"
e2e_wait_region_still answered ${PANEL}
[ "$(count_color answered ${TURN_TEXT} $turn_text_color)" -gt 20 ] || e2e_fail "no turn text after the answer"
[ "$(e2e_region_sum answered ${DIGITS})" != "$digits_before" ] \
  || e2e_fail "the computer's score did not change"
e2e_key Escape
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
echo "duel e2e passed"
