#!/usr/bin/env bash
# A window drag that a dialog interrupts ends: the top strip is pressed and
# the window follows the mouse; F1 opens the game-over dialog mid-drag; the
# button is released over the dialog and the dialog closed; then the mouse
# goes on moving and the window stays where it was. Then a press on a
# button that a dialog interrupts ends as well, and so does a press on a
# dialog that closes under it: its release on the board makes no move.
#   drag_dialog_e2e.sh <plinkora> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
source "$(dirname "$0")/player.sh"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"

readonly DIALOG_PART="150 250 300 100"  # covered by the game-over dialog
readonly WATCH_SECONDS=2                # the window is watched this long
# The game boxes but the ticked one (Creator, the first game): lit, it looks
# the same under the mouse.
readonly KIND_BOX_ROWS="400 460 490 520" KIND_BOX_X=630 KIND_BOX_SIZE="140 28"
readonly KIND_BOX_POINT_X=700 KIND_BOX_MIDDLE=14  # a point on a box's face
readonly HELP_PRESS="300 300"  # on the help's text, no button there

e2e_start_display 1024 768
# No window manager: the program moves its window itself, and a dialog can
# interrupt that drag. A manager's move holds the pointer and the keys until
# the release (e2e_game drags under one).
start_program
e2e_click 200 200  # ends the intro
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
settle
calm=$(e2e_region_sum settled ${DIALOG_PART})

# The press on the top strip; the window follows the mouse.
x=$E2E_WINDOW_X y=$E2E_WINDOW_Y
e2e_press 300 5 mousedown 1
e2e_input mousemove $((x + 340)) $((y + 35))
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" $((x + 40)) $((y + 30))
x=$E2E_WINDOW_X y=$E2E_WINDOW_Y
echo "the drag moved the window to $x,$y"

# F1 mid-drag opens the game-over dialog; the release lands on it.
e2e_key F1
e2e_wait_region_change dialog ${DIALOG_PART} "$calm"
e2e_wait_region_still dialog ${DIALOG_PART}
e2e_input mousemove $((x + 300)) $((y + 300)) mouseup 1
e2e_key Escape
# The dialog goes and a new board is dealt where it stood.
e2e_wait_region_change closed ${DIALOG_PART} "$E2E_REGION_SUM"

# The mouse moves on; the window must not follow: it stays where the drag left it.
start=$SECONDS
step=0
while [ $((SECONDS - start)) -lt "$WATCH_SECONDS" ]; do
  step=$((step + 1))
  e2e_input mousemove $((x + 200 + 10 * (step % 20))) $((y + 200 + 7 * (step % 20)))
  e2e_window_geometry
  [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$x,$y" ] \
    || e2e_fail "the window followed the mouse to $E2E_WINDOW_X,$E2E_WINDOW_Y after the dialog"
  e2e_sleep 0.1
done
echo "the window stayed at $x,$y while the mouse moved"

# A press on the Options button that F1 interrupts ends there too: released
# over the dialog, the dialog closed, the game boxes light under the mouse
# again, and a release on the button after a press elsewhere opens
# nothing. Keys and clicks are handled in order, so F1 then shows the
# game-over dialog only when that release opened no dialog.
settle
for y in ${KIND_BOX_ROWS}; do box_calm[$y]=$(e2e_region_sum settled ${KIND_BOX_X} "$y" ${KIND_BOX_SIZE}); done
before=$(e2e_region_sum settled ${DIALOG_PART})
e2e_press ${OPTIONS_BUTTON} mousedown 1
e2e_key F1
e2e_wait_region_change pressed_dialog ${DIALOG_PART} "$before"
e2e_wait_region_still pressed_dialog ${DIALOG_PART}
game_over=$E2E_REGION_SUM
e2e_input mousemove --window "$E2E_WINDOW" 300 300 mouseup 1
e2e_key Escape
e2e_wait_region_change pressed_closed ${DIALOG_PART} "$game_over"
for y in ${KIND_BOX_ROWS}; do
  e2e_pointer_ready ${KIND_BOX_POINT_X} $((y + KIND_BOX_MIDDLE))
  e2e_wait_region_change "hover_$y" ${KIND_BOX_X} "$y" ${KIND_BOX_SIZE} "${box_calm[$y]}"
done
echo "the game boxes light under the mouse after the dialog"
e2e_press ${AWAY} mousedown 1 mousemove --window "$E2E_WINDOW" ${OPTIONS_BUTTON} mouseup 1
e2e_key F1
e2e_wait_region_sum after_release ${DIALOG_PART} "$game_over"
echo "the release on the Options button opened nothing"
e2e_key Escape
e2e_wait_region_change after_closed ${DIALOG_PART} "$game_over"

# A press on a dialog ends with it: the help is closed by Esc while the button
# is held, and the release on a group of the board makes no move. A click on
# a group first shows that the check sees a move.
board_at_rest() { # name: the mouse away, the board still; sets E2E_REGION_SUM
  park_away
  e2e_wait_region_still "$1" ${BOARD_AREA}
}
board_at_rest dealt
dealt=$E2E_REGION_SUM
learn_piece_colours dealt
read -r gx gy <<< "$(find_cluster dealt)"
[ -n "${gx:-}" ] || e2e_fail "no group on the board of dealt.png"
# The click's move changes the board, and it comes to rest.
e2e_act moved ${BOARD_AREA} click_away "$gx" "$gy"
[ "$E2E_REGION_SUM" != "$dealt" ] || e2e_fail "a click on the group at ($gx, $gy) made no move"
moved=$E2E_REGION_SUM
read -r gx gy <<< "$(find_cluster moved)"
[ -n "${gx:-}" ] || e2e_fail "no group left on the board of moved.png"
click_settled ${HELP_BUTTON} help_open
e2e_press ${HELP_PRESS} mousedown 1
key_settled Escape help_closed
e2e_input mousemove --window "$E2E_WINDOW" "$gx" "$gy" mouseup 1
board_at_rest released
[ "$E2E_REGION_SUM" = "$moved" ] \
  || e2e_fail "the release on the group at ($gx, $gy) after the help closed made a move"
echo "a release after a press on the closed help made no move"
exit_program
echo "drag dialog e2e: passed"
