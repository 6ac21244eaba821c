#!/usr/bin/env bash
# The save's failures that the game goes on from are shown in its message box
# as well as on standard error, once a run for each cause, and never at the
# close. A save the game may not read (mode 000) is told at the start: it is
# left as it is, the game plays, and a save during play says so on standard
# error alone; a SIGTERM at the box ends the program at once. A folder the
# game may not write is told at the options' save during play, once; the game
# plays on, and the old file stays. Where the folder is refused only at the
# close, the program ends at once, with the line on standard error and no box.
# Root, whom no mode stops, runs the program without the capabilities that
# pass over modes.
#   save_notice_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/message_box.sh"
save_player_init "$1" "$2" "$3"
save_player_modes

# The program as the player runs it; it has no window yet.
start_as_player() {
  E2E_WINDOW=""
  e2e_start_program "$E2E_OUT" "${as_player[@]}" "$program"
}
to_game_screen() {
  e2e_wait_window "Plinkora"
  e2e_click 300 300  # a click ends the intro
  e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS"
  park_mouse "$1"
}

# The box shows, with text drawn, and standard error holds its words; Return
# closes it and the program goes on. E2E_WINDOW is the game's window again
# (or empty before it was shown).
expect_box() { # what shot text...
  local what=$1 shot=$2 window=$E2E_WINDOW text
  shift 2
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "$what: no message box"
  e2e_until_shot "$shot" "$E2E_WAIT_SECONDS" message_box_text_drawn "$shot" ||
    e2e_fail "$what: the box shows no text ($shot.png)"
  for text in "$@"; do
    e2e_logged "$text" || e2e_fail "$what: the box does not say '$text'"
  done
  local box=$E2E_WINDOW
  e2e_box_key Return
  e2e_until "$E2E_WAIT_SECONDS" box_gone "$box" || e2e_fail "$what: Return did not close the box"
  E2E_WINDOW=$window
  [ -z "$window" ] || e2e_window_geometry || e2e_fail "$what: the game's window is gone"
}

lines_with() { grep -c -F -- "$1" "$E2E_LOG"; }
# What the program started last said, whether or not it still runs.
said() { tail -n +$((E2E_LOG_START + 1)) "$E2E_LOG" | grep -q -F -- "$1"; }
reported_after_line() { # text count: the loop ticked after the count-th line with the text
  local at
  at=$(grep -n -F -- "$1" "$E2E_LOG" | sed -n "$2s/:.*//p")
  [ -n "$at" ] && tail -n +"$at" "$E2E_LOG" | grep -q '^frames: tick=' && return 0
  e2e_program_alive "it ticked after '$1'"
  return 1
}
# A line said again on standard error, with no box: the loop ticks on after it.
expect_said_without_box() { # what text count
  e2e_until "$E2E_WAIT_SECONDS" reported_after_line "$2" "$3" ||
    e2e_fail "$1: no tick after line $3 of '$2' (a box holds the loop?)"
  ! message_box_shown 2> /dev/null || e2e_fail "$1: a box showed again"
}

options_ok() { # name
  click_settled ${OPTIONS_BUTTON} "$1"
  click_away ${OPTIONS_OK}
}

close_game() { # what
  e2e_wm_close
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$1: ended with code $E2E_EXIT_CODE"
}

e2e_start_display 1024 768
e2e_start_window_manager

# A save to start from.
start_game
park_mouse first
close_game "the first run"
[ -s "$save_file" ] || e2e_fail "the first run saved nothing"

# --- A save the game may not read: the box at the start, once. ---
unread_before=$(sha256sum < "$save_file")
chmod 000 "$save_file"
readonly UNREAD_LINE="plinkora: cannot read $save_file: Permission denied; it is left as it is"
start_as_player
expect_box "an unreadable save" unread_box "Your saved game cannot be read:" "$save_file" \
  "Permission denied." "nothing will be saved over it."
to_game_screen unread_game
[ "$(lines_with "$UNREAD_LINE")" = 1 ] || e2e_fail "the start's save said '$UNREAD_LINE' not once"
options_ok unread_options
expect_said_without_box "the options' save" "$UNREAD_LINE" 2
close_game "the run with an unreadable save"
# SIGTERM at the box ends the program at once, as at the fatal box.
start_as_player
e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "an unreadable save again: no box"
expect_signal_ends_box TERM 0 "SIGTERM at the unreadable save's box"
[ "$(stat -c %a "$save_file")" = 0 ] || e2e_fail "the unreadable save's mode changed"
chmod 600 "$save_file"
[ "$(sha256sum < "$save_file")" = "$unread_before" ] || e2e_fail "the unreadable save was changed"

# --- A folder the game may not write, at the options' save during play. ---
readonly UNSAVED_LINE="plinkora: cannot save $save_file: Permission denied"
start_as_player
to_game_screen unwritten_game
saved_before=$(sha256sum < "$save_file")
chmod 500 "$folder"
options_ok_to_box unwritten_options
expect_box "an unwritable folder" unwritten_box "Your game could not be saved:" "$save_file" \
  "Permission denied." "What was saved before is kept as it was."
e2e_wait_ticks 5
options_ok unwritten_again
expect_said_without_box "the second options' save" "$UNSAVED_LINE" 2
close_game "the run with an unwritable folder"
[ "$(lines_with "$UNSAVED_LINE")" = 3 ] || e2e_fail "not three lines '$UNSAVED_LINE'"
chmod 700 "$folder"
[ "$(sha256sum < "$save_file")" = "$saved_before" ] || e2e_fail "the old save was not kept"

# --- Refused only at the close: standard error alone, and the end is not held up. ---
start_as_player
to_game_screen close_game
chmod 500 "$folder"
close_game "the run refused at its close"
chmod 700 "$folder"
said "$UNSAVED_LINE" || e2e_fail "the close's failed save was not said"
! said "Your game could not be saved:" || e2e_fail "the close's failed save showed a box"
echo "save notice e2e: an unreadable save and an unwritable folder each showed the box once;" \
  "the later saves said so on standard error alone, as did the close"
