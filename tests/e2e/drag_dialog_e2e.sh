#!/usr/bin/env bash
# A window drag that a dialog interrupts ends: the top strip is pressed and
# the window follows the mouse; F1 opens the game-over dialog mid-drag; the
# button is released over the dialog and the dialog closed; then the mouse
# goes on moving and the window stays where it was.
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

# Waits until the window stands at x y (root pixels).
wait_window_at() { # x y timeout-seconds
  local start=$SECONDS
  until e2e_window_geometry && [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$1,$2" ]; do
    [ $((SECONDS - start)) -lt "$3" ] || e2e_fail "window at $E2E_WINDOW_X,$E2E_WINDOW_Y, not $1,$2"
    sleep 0.1
  done
}

e2e_start_display 1024 768
e2e_start_window_manager
start_program
e2e_click 200 200  # ends the intro
wait_window_size 800 600 20 112 84
settle 0.1
e2e_screenshot game
calm=$(crop game ${DIALOG_PART})

# The press on the top strip; the window follows the mouse.
x=$E2E_WINDOW_X y=$E2E_WINDOW_Y
xdotool mousemove $((x + 300)) $((y + 5)) mousedown 1
xdotool mousemove $((x + 340)) $((y + 35))
wait_window_at $((x + 40)) $((y + 30)) 10
echo "the drag moved the window to $E2E_WINDOW_X,$E2E_WINDOW_Y"

# F1 mid-drag opens the game-over dialog; the release lands on it.
e2e_key F1
start=$SECONDS
until e2e_screenshot dialog && [ "$(pixels_differing "$calm" "$(crop dialog ${DIALOG_PART})")" != "0" ]; do
  [ $((SECONDS - start)) -lt 10 ] || e2e_fail "F1 opened no dialog (dialog.png)"
  sleep 0.2
done
xdotool mousemove $((E2E_WINDOW_X + 300)) $((E2E_WINDOW_Y + 300)) mouseup 1
shown=$(crop dialog ${DIALOG_PART})
e2e_key Escape
# The dialog goes and a new board is dealt where it stood.
until e2e_screenshot closed && [ "$(pixels_differing "$shown" "$(crop closed ${DIALOG_PART})")" != "0" ]; do
  [ $((SECONDS - start)) -lt 20 ] || e2e_fail "the dialog did not close (closed.png)"
  sleep 0.2
done

# The mouse moves on; the window must not follow.
e2e_window_geometry
x=$E2E_WINDOW_X y=$E2E_WINDOW_Y
start=$SECONDS
step=0
while [ $((SECONDS - start)) -lt "$WATCH_SECONDS" ]; do
  step=$((step + 1))
  xdotool mousemove $((x + 200 + 10 * (step % 20))) $((y + 200 + 7 * (step % 20)))
  e2e_window_geometry
  [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$x,$y" ] \
    || e2e_fail "the window followed the mouse to $E2E_WINDOW_X,$E2E_WINDOW_Y after the dialog"
  sleep 0.1
done
echo "the window stayed at $x,$y while the mouse moved"
exit_program
echo "drag dialog e2e: passed"
