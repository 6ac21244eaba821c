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
source "$(dirname "$0")/player.sh"
seconds=${3:-${PLK_MONKEY_SECONDS:-20}}
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# Leaks are judged below by where they were made, not by the exit code:
# libraries that the desktop loads and unloads again leave unnamed frames.
# The sanitizer splits its options at blanks and colons, so the path is quoted
# (in double quotes where it holds a single one).
suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_system.supp
quote=\'
[[ $suppressions != *\'* ]] || quote=\"
export LSAN_OPTIONS="suppressions=$quote$suppressions$quote:exitcode=0"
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
    # A drag by the strip at a hand's pace: the window manager takes its move
    # over a while after the press, and a release before that is lost to it.
    9) xdotool mousemove --window "$E2E_WINDOW" $((RANDOM % 600)) $((RANDOM % 11)) mousedown 1
       e2e_sleep 0.2
       xdotool mousemove_relative -- $((RANDOM % 41 - 20)) $((RANDOM % 41 - 20))
       e2e_sleep 0.2
       xdotool mouseup 1 ;;
    10) xdotool mousemove --window "$E2E_WINDOW" $((RANDOM % 800)) $((RANDOM % 600)) ;;
    11) e2e_sleep 0.2 ;;
  esac
  actions=$((actions + 1))
  e2e_sleep 0.0$((RANDOM % 5))
done
kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "the program died after $actions actions"

# Out of any dialog (Esc cancels each) and out of full screen. The window
# manager may still be carrying out a full-screen click, and a game over that
# the last move brought shows once the pieces have landed: the program ticks
# a while first.
for _ in 1 2 3 4; do e2e_key Escape; done
e2e_wait_ticks 30
e2e_wait_window "Plinkora"
windowed_or_full_screen() {
  e2e_geometry_is 800 600 || e2e_geometry_is "$E2E_SCREEN_W" "$E2E_SCREEN_H" 0 0
}
e2e_until "$E2E_WAIT_SECONDS" windowed_or_full_screen ||
  e2e_fail "the window is at $E2E_WINDOW_X,$E2E_WINDOW_Y ${E2E_WINDOW_W}x$E2E_WINDOW_H," \
    "neither windowed nor full screen"
if [ "$E2E_WINDOW_W" -ne 800 ]; then
  e2e_click $((690 * E2E_WINDOW_W / 800)) $((20 * E2E_WINDOW_H / 600))
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS"
fi

# The dialog tour: every dialog opened, used and closed once, each way it
# closes: Enter, Esc, its own buttons, and the options' restart confirmation
# over them. The program takes its input in order, so each step may follow the
# last at once; but after each the screen must show the dialogs the tour
# expects, or the tour fails saying what it did, where, what it expected and
# what the screen showed (tour.png). Every step is logged.
#
# A dialog is told by the frame all dialog pictures share (three points near
# its top left and bottom right corners); the high scores stand where the
# options do, with a name field at (345, 104), right of any name. Name and
# client x y w h:
readonly TOUR_DIALOGS=("help 20 20 560 560" "options 100 20 410 560"
  "confirmation 120 200 360 210" "game-over 109 150 410 310")

# Whether the colours at a dialog's three frame points are the frame's.
frame_colours() { # at (x+8, y+8), at (x+12, y+12), at (x+w-8, y+h-8)
  colour_near "$1" A4A6FD 12 && colour_near "$2" 6862CE 12 && colour_near "$3" A4A4FC 12
}

# The dialogs screenshot `name` shows, lowest first, or "none".
dialogs_seen() { # name
  local dialog x y w h points=() colours seen=() i
  for dialog in "${TOUR_DIALOGS[@]}"; do
    read -r _ x y w h <<< "$dialog"
    points+=("$((x + 8)),$((y + 8))" "$((x + 12)),$((y + 12))" "$((x + w - 8)),$((y + h - 8))")
  done
  mapfile -t colours < <(e2e_pixels "$1" "${points[@]}" 345,104)
  for i in "${!TOUR_DIALOGS[@]}"; do
    frame_colours "${colours[@]:3 * i:3}" || continue
    dialog=${TOUR_DIALOGS[i]%% *}
    [ "$dialog" = options ] && colour_near "${colours[${#points[@]}]}" 541C27 24 && dialog=high-scores
    seen+=("$dialog")
  done
  echo "${seen[*]:-none}"
}

tour_step="the start"
tour_seen=""
tour_did() { # what
  tour_step=$1
  echo "tour: $1"
}
tour_click() { # x y what
  e2e_window_geometry
  tour_did "click on $3 at client ($1, $2), display ($((E2E_WINDOW_X + $1)), $((E2E_WINDOW_Y + $2)))"
  e2e_click "$1" "$2"
}
tour_key() { # X key name, what
  tour_did "key $1 ($2)"
  e2e_key "$1"
}
# The names of the other windows on the display: something started from the
# desktop takes the clicks meant for the game.
other_windows() {
  local window name names=()
  for window in $(xdotool search --onlyvisible --name "" 2> /dev/null); do
    name=$(xdotool getwindowname "$window" 2> /dev/null)
    case $name in "" | Openbox | Plinkora) ;; *) names+=("'$name'") ;; esac
  done
  echo "${names[*]:-none}"
}
tour_seen_is() { # expected
  e2e_program_alive "the dialog tour's $tour_step"
  e2e_grab tour
  tour_seen=$(dialogs_seen tour)
  [ "$tour_seen" = "$1" ]
}
# Waits until the screen shows the dialogs `expected`, lowest first ("none":
# the game screen alone).
tour_shows() { # expected
  E2E_PNG_ONLY_ON_FAILURE=1 e2e_until_shot tour "$E2E_WAIT_SECONDS" tour_seen_is "$1" && return 0
  e2e_window_geometry
  e2e_fail "dialog tour: after the $tour_step the screen shows $tour_seen, not $1" \
    "(window at $E2E_WINDOW_X,$E2E_WINDOW_Y ${E2E_WINDOW_W}x$E2E_WINDOW_H," \
    "pointer $(xdotool getmouselocation 2> /dev/null), other windows: $(other_windows);" \
    "see $E2E_OUT/tour.png)"
}

# The options' level boxes (client x y): the ticked one is yellow.
readonly LEVEL_BOXES=("244 104" "244 132" "244 162")
# Sets `level` to a level box other than the ticked one on screenshot `name`:
# choosing it asks the restart confirmation.
choose_other_level() { # name
  local colours i
  mapfile -t colours < <(e2e_pixels "$1" "${LEVEL_BOXES[@]// /,}")
  for i in "${!LEVEL_BOXES[@]}"; do
    colour_near "${colours[i]}" F7DA8D 24 || continue
    level=${LEVEL_BOXES[(i + 1) % ${#LEVEL_BOXES[@]}]}
    return 0
  done
  e2e_png "$1"
  e2e_fail "dialog tour: no level box of the options is ticked (${colours[*]}; see $E2E_OUT/$1.png)"
}

e2e_window_geometry
echo "tour: window at $E2E_WINDOW_X,$E2E_WINDOW_Y ${E2E_WINDOW_W}x$E2E_WINDOW_H"
tour_did "Esc four times (out of any dialog)"
tour_shows none
# Help (at 20, 20): the paging keys and arrow, then Enter; again, then Esc.
tour_click 720 20 "the help button"
tour_shows help
tour_key Next "next page"
tour_click 526 69 "the help's arrow"
tour_key Prior "page before"
tour_shows help
tour_key Return OK
tour_shows none
tour_click 720 20 "the help button"
tour_shows help
tour_key Down "a line down"
tour_key Escape Cancel
tour_shows none
# Options (at 100, 20): a speed segment, a skin picker, Sound, then Cancel.
tour_click 660 87 "the options button"
tour_shows options
tour_click 222 286 "a speed segment"
tour_click ${SKIN_PICKER_0} "a skin picker"
tour_click ${SOUND_BOX} "the Sound box"
tour_shows options
tour_click 367 527 Cancel
tour_shows none
# Another level asks the restart confirmation (at 120, 200): no, then yes.
tour_click 660 87 "the options button"
tour_shows options
choose_other_level tour
tour_click ${level} "an unticked level box"
tour_click ${OPTIONS_OK} OK
tour_shows "options confirmation"
tour_key Escape "no"
tour_shows options
tour_click ${level} "the same level box"
tour_click ${OPTIONS_OK} OK
tour_shows "options confirmation"
tour_click 174 346 "yes"
tour_shows none
# High scores (at 100, 20): Clear, shown when the table holds a score, asks
# its confirmation, answered no; then OK.
tour_click 660 120 "the high-scores button"
tour_shows high-scores
if colour_near "$(e2e_pixel tour 416 529)" A4A4FC 12; then
  echo "tour: these high scores hold no score, so they show no Clear button"
else
  tour_click 416 529 Clear
  tour_shows "high-scores confirmation"
  tour_key Escape "no"
  tour_shows high-scores
fi
tour_key Return OK
tour_shows none
# Game over by F1, then the exit confirmation answered no with its button.
tour_key F1 "game over"
tour_shows game-over
tour_key Return OK
tour_shows none
tour_click 775 20 "the exit button"
tour_shows confirmation
tour_click 396 346 "no"
tour_shows none
e2e_window_geometry
[ "${E2E_WINDOW_W}x$E2E_WINDOW_H" = "800x600" ] || e2e_fail "the dialog tour left the window ${E2E_WINDOW_W}x$E2E_WINDOW_H"

tour_click 775 20 "the exit button"
tour_shows confirmation
tour_key Return yes
e2e_wait_exit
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
