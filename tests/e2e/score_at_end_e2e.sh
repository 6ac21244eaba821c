#!/usr/bin/env bash
# A top-ten score is kept when the program ends while the game-over dialog asks
# for its name: a Creator game is played to its end, a name typed, and the
# program ended by SIGTERM (code 0), by the window manager's close (Alt+F4,
# code 0) and by the display going away (code 1), each with a data home of its
# own. Each time the save holds the one row of that name, today's date, the
# game's category and the final score, the name as the player's, and a new
# game to come; no dialog opened on the way (the high scores would add their
# filler rows).
#   score_at_end_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/game_end.sh"
save_player_init "$@"
readonly OK_BUTTON="260 397 108 32"  # in the game-over dialog with the name field
readonly OK_MIDDLE="314 413"

# A value of the save's options, as its text form shows it.
saved_value() { # key
  "$save_text" "$save_file" | sed -n "s/^[[:space:]]*$1=//p"
}
# The date of a row stored today: day-month-years since 1900.
today() { echo "$(date +%-d)-$(date +%-m)-$(($(date +%Y) - 1900))"; }

# Plays to the game-over dialog, types the name and ends the program with
# `end`; the exit code must be `code`.
score_kept_at() { # what name code end-command...
  local what=$1 name=$2 code=$3 score day_before day_after table
  shift 3
  rm -rf "$XDG_DATA_HOME"
  mkdir -p "$XDG_DATA_HOME"
  start_program
  e2e_key space  # ends the intro
  wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
  park_away
  play_to_game_over
  # The dialog saved the game's end as it opened, with its score.
  score=$(saved_score)
  [ "${score:-0}" -gt 0 ] || e2e_fail "$what: the game ended with the score ${score:-none}"
  [ "$(saved_value NewGameNeeded)" = 1 ] || e2e_fail "$what: the game's end was not saved"
  e2e_key End
  for _ in $(seq 15); do e2e_key BackSpace; done
  e2e_send_key "typing $name" xdotool type --delay 60 "$name"
  # The pointer on OK lights it once every key typed before has been handled.
  e2e_act "typed_$code" ${OK_BUTTON} e2e_pointer_ready ${OK_MIDDLE}
  day_before=$(today)
  "$@"
  e2e_wait_exit
  day_after=$(today)
  [ "$E2E_EXIT_CODE" = "$code" ] || e2e_fail "$what: exit code $E2E_EXIT_CODE, not $code"
  table=$(saved_value Table)
  [ "$table" = "\"$day_before\\t$name\\t0\\t$score\\n\"" ] ||
    [ "$table" = "\"$day_after\\t$name\\t0\\t$score\\n\"" ] ||
    e2e_fail "$what: the save's table is $table, not the row of $name with $score points"
  [ "$(saved_value PlayerName)" = "\"$name\"" ] ||
    e2e_fail "$what: the player's name is $(saved_value PlayerName), not $name"
  [ "$(saved_value NewGameNeeded)" = 1 ] || e2e_fail "$what: no new game to come"
  echo "$what: exit code $code, the save's table $table"
}

terminate() { kill -TERM "$E2E_PROGRAM_PID"; }

e2e_start_display 1024 768
e2e_start_window_manager
score_kept_at "SIGTERM" "Term Ender" 0 terminate
score_kept_at "the window manager's close" "Close Ender" 0 e2e_wm_close
score_kept_at "a lost display" "Lost Ender" 1 e2e_kill_display
echo "score at end e2e passed"
