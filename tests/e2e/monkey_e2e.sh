#!/usr/bin/env bash
# The monkey: random clicks, drags and keys on the running game for a while
# (PLK_MONKEY_SECONDS, 20 by default), switching between the five games now
# and then. The program must stay up, end cleanly through the exit button, and
# print no sanitizer report. The minimise and web buttons are left alone: a
# minimised window takes no clicks, and there is no browser to start.
#   monkey_e2e.sh <plinkora program> <output folder> [seconds]
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
seconds=${3:-${PLK_MONKEY_SECONDS:-20}}
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# Leaks are judged below by where they were made, not by the exit code:
# libraries that the desktop loads and unloads again leave unnamed frames.
export LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_system.supp:exitcode=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
e2e_start_display 1024 768
e2e_start_window_manager
e2e_start_program "$E2E_OUT" "$program"
e2e_wait_window "Plinkora" 60
# The monkey starts on the game screen. Its points are client pixels of that
# screen: on the smaller splash before it many land on the desktop, whose
# menu (a right click) starts other programs, such as the window manager's
# settings, that then cover the game and take its clicks.
e2e_wait_geometry 800 600 60

RANDOM=${PLK_MONKEY_SEED:-$$}
echo "monkey seed $RANDOM for ${seconds}s"
keys=(Escape space Pause F1 Return a Tab BackSpace Left Right Home End)
# Buttons a player may press (client centres): new game, options, high
# scores, demo, help, full screen.
buttons=("660 55" "660 87" "660 120" "660 185" "720 20" "690 20")
box_ys=(414 444 474 504 534)

end=$((SECONDS + seconds))
actions=0
while [ "$SECONDS" -lt "$end" ]; do
  kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "the program died after $actions actions"
  e2e_window_geometry 2> /dev/null || true
  case $((RANDOM % 12)) in
    0 | 1 | 2 | 3 | 4) xdotool mousemove --window "$E2E_WINDOW" $((10 + RANDOM % 580)) \
         $((12 + RANDOM % 578)) click 1 ;;
    5) xdotool mousemove --window "$E2E_WINDOW" $((RANDOM % 800)) $((RANDOM % 600)) click 3 ;;
    6) xdotool windowfocus "$E2E_WINDOW" 2> /dev/null; xdotool key "${keys[RANDOM % ${#keys[@]}]}" ;;
    7) read -r x y <<< "${buttons[RANDOM % ${#buttons[@]}]}"
       xdotool mousemove --window "$E2E_WINDOW" "$x" "$y" click 1 ;;
    8) xdotool mousemove --window "$E2E_WINDOW" 700 "${box_ys[RANDOM % 5]}" click 1 ;;
    9) xdotool mousemove --window "$E2E_WINDOW" $((RANDOM % 600)) $((RANDOM % 11)) mousedown 1 \
         mousemove_relative -- $((RANDOM % 41 - 20)) $((RANDOM % 41 - 20)) mouseup 1 ;;
    10) xdotool mousemove --window "$E2E_WINDOW" $((RANDOM % 800)) $((RANDOM % 600)) ;;
    11) e2e_sleep 0.2 ;;
  esac
  actions=$((actions + 1))
  e2e_sleep 0.0$((RANDOM % 5))
done
kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "the program died after $actions actions"

# Out of any dialog (Esc cancels each), out of full screen, then the exit. The
# program takes its input in order, so each step may follow the last at once;
# where a step leaves a dialog open, the wait is for the picture to hold still
# (nothing behind a dialog moves).
for _ in 1 2 3 4; do
  xdotool windowfocus "$E2E_WINDOW" 2> /dev/null
  xdotool key Escape
done
e2e_wait_window "Plinkora"
if [ "$E2E_WINDOW_W" -ne 800 ]; then
  xdotool mousemove --window "$E2E_WINDOW" $((690 * E2E_WINDOW_W / 800)) \
    $((20 * E2E_WINDOW_H / 600)) click 1
  e2e_wait_geometry 800 600 20
fi
# Every dialog opened, used and closed once, each way it closes: Enter, Esc,
# its own buttons, and the options' restart confirmation over it.
in_dialog() { e2e_wait_region_still tour 0 0 800 600; }
tour_click() { xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" click 1; }
tour_key() { xdotool windowfocus "$E2E_WINDOW" 2> /dev/null; xdotool key "$1"; }
tour_alive() { kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "the program died in the dialog tour ($1)"; }
# Help (at 20, 20): the paging keys and arrow, then Enter.
tour_click 720 20; in_dialog; tour_key Next; tour_click 526 69; tour_key Prior; in_dialog
tour_key Return; tour_alive help
tour_click 720 20; in_dialog; tour_key Down; tour_key Escape; tour_alive help
# Options (at 100, 20): a speed segment, a skin picker, Sound, then Cancel.
tour_click 660 87; in_dialog; tour_click 222 286; tour_click 196 371; tour_click 246 426; in_dialog
tour_click 367 527; tour_alive options
# A new level asks the restart confirmation (at 120, 200): no, then yes.
tour_click 660 87; in_dialog; tour_click 244 135; tour_click 205 527; in_dialog
tour_key Escape; in_dialog; tour_alive restart
tour_click 244 135; tour_click 205 527; in_dialog; tour_click 174 346; tour_alive restart
# High scores (at 100, 20): Clear asks its confirmation, answered no; then OK.
tour_click 660 120; in_dialog; tour_click 416 529; in_dialog; tour_key Escape; in_dialog
tour_key Return; tour_alive top10
# Game over by F1, then the exit confirmation answered no with its button.
tour_key F1; tour_key Return; tour_alive game-over  # its name field blinks
tour_click 775 20; in_dialog; tour_click 396 346; tour_alive exit
e2e_window_geometry
[ "${E2E_WINDOW_W}x$E2E_WINDOW_H" = "800x600" ] || e2e_fail "the dialog tour left the window ${E2E_WINDOW_W}x$E2E_WINDOW_H"

tour_click 775 20
in_dialog
tour_key Return
e2e_wait_exit 30
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE after $actions actions"
if grep -E "ERROR: AddressSanitizer|runtime error" "$E2E_LOG" | grep -qv "detected memory leaks"; then
  e2e_fail "sanitizer report after $actions actions"
fi
# A leak of ours has one of our source folders in its allocation stack.
if awk '/^(Direct|Indirect) leak/ {block = 1} /^$/ {block = 0} block' "$E2E_LOG" \
    | grep -qE "/(engine|games|screens|platform)/[a-z_]+\.(cpp|h)"; then
  e2e_fail "the program leaked memory of its own after $actions actions"
fi
echo "monkey: $actions actions, passed"
