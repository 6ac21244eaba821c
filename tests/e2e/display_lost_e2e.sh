#!/usr/bin/env bash
# The display dies under a game with a move made: the program ends with exit
# code 1 and one line on standard error, and its save file holds the move, as
# after a normal close.
#   display_lost_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$@"

e2e_start_display 1024 768
e2e_start_window_manager
start_game
park_mouse dealt
learn_piece_colours dealt
before=$(saved_score)
clear_a_cluster played dealt
# A move is saved at the end only: what the file holds later came from there.
[ "$(saved_score)" = "$before" ] || e2e_fail "the move was saved before the display went away"

e2e_kill_display
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 1 ] ||
  e2e_fail "the lost display ended the program with exit code $E2E_EXIT_CODE, not 1"
after=$(saved_score)
[ "${after:-0}" -gt "${before:-0}" ] ||
  e2e_fail "the save file holds the score ${after:-none}, not more than ${before:-none}:" \
    "the move was not saved"
mapfile -t said < <(tail -n "+$((E2E_LOG_START + 1))" "$E2E_LOG" | grep -v '^frames: tick=')
[ "${#said[@]}" = 1 ] && [[ ${said[0]} == *display* ]] ||
  e2e_fail "not one line about the display on standard error, but ${#said[@]}"
echo "display lost e2e: ended with code 1 saying '${said[0]}'; the save holds $after points" \
  "(was ${before:-none})"
