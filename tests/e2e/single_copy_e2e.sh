#!/usr/bin/env bash
# One copy of the game at a time per save file. While copy A plays, a copy B
# started with the same data home shows "Plinkora is already running." in a
# box and on standard error, and ends with code 0 when the box is closed, or
# at once at a SIGTERM; it reads, cleans and writes nothing in the data folder
# (a leftover temporary it would otherwise clean stays). A then plays and saves
# as usual. A copy with another data home runs beside A. A killed A leaves no
# lock behind: the next copy starts. Where the file system serves no locks
# (flock refused with ENOLCK by a preloaded library), a copy shows a box that
# names the lock file and the reason, and then starts as before.
#   single_copy_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                      <no-locks library>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/message_box.sh"
save_player_init "$1" "$2" "$3"
no_locks=$4
readonly ALREADY_RUNNING="Plinkora is already running."
folder=$(dirname "$save_file")

# The harness drives one program at a time; these keep the other copies'
# processes, windows and logs aside while it drives one, and stop them at the
# end.
declare -A copy_pid=() copy_log_start=() copy_window=()
current_copy=A
use_copy() { # name
  copy_pid[$current_copy]=$E2E_PROGRAM_PID
  copy_log_start[$current_copy]=$E2E_LOG_START
  copy_window[$current_copy]=$E2E_WINDOW
  current_copy=$1
  E2E_PROGRAM_PID=${copy_pid[$1]:-}
  E2E_LOG_START=${copy_log_start[$1]:-0}
  E2E_WINDOW=${copy_window[$1]:-}
  # A refused copy's box is gone with it.
  [ -z "$E2E_WINDOW" ] || e2e_window_geometry 2> /dev/null || E2E_WINDOW=""
  E2E_LOG="$E2E_OUT/$1.log"
  touch "$E2E_LOG"
}
stop_other_copies() {
  local name
  for name in "${!copy_pid[@]}"; do
    [ "$name" = "$current_copy" ] || [ -z "${copy_pid[$name]}" ] || kill -KILL "${copy_pid[$name]}" 2> /dev/null
  done
}
trap 'code=$?; stop_other_copies; (exit $code); e2e_cleanup' EXIT

# The folder's names, kinds, sizes and times, and every file's bytes.
folder_state() {
  (cd "$folder" && ls -la --time-style=full-iso . && sha256sum -- *)
}

# What a refused copy printed: the one line, and nothing else.
expect_said_already_running() { # what
  local said
  mapfile -t said < "$E2E_LOG"
  [ "${#said[@]}" = 1 ] && [ "${said[0]}" = "$ALREADY_RUNNING" ] ||
    e2e_fail "$1: it said '$(cat "$E2E_LOG")', not only '$ALREADY_RUNNING'"
}

# A refused copy B, started with A's data home, up to its box; E2E_WINDOW is
# the box.
start_refused_copy() { # what
  use_copy B
  : > "$E2E_LOG"
  e2e_start_program "$E2E_OUT" "$program"
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "$1: no message box"
  e2e_until_shot "$2" "$E2E_WAIT_SECONDS" message_box_text_drawn "$2" || e2e_fail "$1: the box shows no text ($2.png)"
  e2e_wait_log "$ALREADY_RUNNING"
}

e2e_start_display 1024 768
e2e_start_window_manager
use_copy A
start_game
park_mouse dealt
learn_piece_colours dealt
[ -s "$save_file" ] || e2e_fail "copy A wrote no save at its start"
before_score=$(saved_score)
# A save killed half-way leaves its temporary; only a starting copy that runs
# alone may clean it.
printf 'left over' > "$save_file.tmp-AbC123"
before=$(folder_state)

# B's box closed: it ends with code 0.
start_refused_copy "B beside A" refused
e2e_key Return
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "B ended with code $E2E_EXIT_CODE when its box was closed"
expect_said_already_running "B beside A"
[ "$(folder_state)" = "$before" ] || e2e_fail "B changed the data folder:" \
  "$(diff <(echo "$before") <(folder_state))"

# SIGTERM at B's box ends it at once, with code 0.
start_refused_copy "B at SIGTERM" refused_term
expect_signal_ends_box TERM 0 "SIGTERM at B's box"
expect_said_already_running "B at SIGTERM"
[ "$(folder_state)" = "$before" ] || e2e_fail "B at SIGTERM changed the data folder:" \
  "$(diff <(echo "$before") <(folder_state))"

ran_or_refused() { e2e_read_report || e2e_logged "$ALREADY_RUNNING"; }

# A copy that runs beside A: it ticks, is not refused, and ends at a SIGTERM
# with code 0.
expect_runs_beside() { # name what [VARIABLE=value...]
  local name=$1 what=$2
  shift 2
  use_copy "$name"
  e2e_start_program "$E2E_OUT" env "$@" "$program"
  e2e_until "$E2E_WAIT_SECONDS" ran_or_refused ||
    e2e_fail "$what: neither ticked nor was refused in $E2E_WAIT_SECONDS s"
  ! e2e_logged "$ALREADY_RUNNING" || e2e_fail "$what: refused"
  e2e_wait_ticks 5
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$what: ended with code $E2E_EXIT_CODE"
}

# A copy with a data home of its own runs beside A, as ever.
expect_runs_beside C "a copy with another data home" XDG_DATA_HOME="$E2E_OUT/other home"
[ -s "$E2E_OUT/other home/plinkora/plnkgame.dat" ] ||
  e2e_fail "the copy with another data home wrote no save"

# A plays on untouched, and its end saves.
use_copy A
e2e_program_alive "B and C ended"
clear_a_cluster played dealt
e2e_wm_close
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "A ended with code $E2E_EXIT_CODE"
after_score=$(saved_score)
[ "${after_score:-0}" -gt "${before_score:-0}" ] ||
  e2e_fail "A saved ${after_score:-no score}, not more than ${before_score:-none}"

# Where the file system serves no locks, a copy says so in its box and, once
# the box is closed, runs beside A as it did before it locked.
start_game
use_copy E
# LD_PRELOAD splits its list at blanks: the library goes by its name alone,
# found through LD_LIBRARY_PATH, which does not.
e2e_start_program "$E2E_OUT" env LD_LIBRARY_PATH="$(dirname "$no_locks")" \
  LD_PRELOAD="$(basename "$no_locks")" "$program"
e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "a copy without locks: no message box"
e2e_until_shot unguarded "$E2E_WAIT_SECONDS" message_box_text_drawn unguarded ||
  e2e_fail "a copy without locks: the box shows no text (unguarded.png)"
for text in "Plinkora cannot lock" "$folder/plnkgame.dat.lock" "No locks available." \
  "Play one copy at a time"; do
  e2e_logged "$text" || e2e_fail "a copy without locks: the box does not say '$text'"
done
! e2e_read_report || e2e_fail "a copy without locks ticked before its box was closed"
e2e_key Return
e2e_wait_ticks 5
! e2e_logged "$ALREADY_RUNNING" || e2e_fail "a copy without locks was refused"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "a copy without locks ended with code $E2E_EXIT_CODE"

# A killed copy leaves no lock: the next one starts and plays.
use_copy A
kill -KILL "$E2E_PROGRAM_PID"
wait "$E2E_PROGRAM_PID" 2> /dev/null
E2E_PROGRAM_PID=""
use_copy D
start_game
! e2e_logged "$ALREADY_RUNNING" || e2e_fail "a copy after a killed one was refused"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "the copy after a killed one ended with $E2E_EXIT_CODE"
echo "single copy e2e: a second copy was refused (box closed, SIGTERM), the folder untouched;" \
  "another data home and a copy without locks (after its box) ran beside; A saved $after_score points" \
  "(was ${before_score:-none}); after a killed copy the next one started"
