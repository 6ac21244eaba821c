#!/usr/bin/env bash
# One copy of the game at a time per save file. While copy A plays, a copy B
# started with the same data home shows "Plinkora is already running." in a
# box and on standard error, and ends with code 0 when the box is closed, or
# at once at a SIGTERM; it reads, cleans and writes nothing in the data folder
# (a leftover temporary it would otherwise clean stays). A then plays and saves
# as usual. A copy with another data home runs beside A. Where the lock file
# cannot be used (a link to /dev/null, a folder, a fifo, mode 0000 for a user)
# B is refused all the same, and so is a B whose data home's save is a link to
# the file A's links to. A killed A leaves no lock behind: the next copy
# starts. Where the file system serves no locks (flock refused with ENOLCK by a
# preloaded library), a copy shows a box that names the lock file and the
# reason, and then starts as before.
# On NFS (flock refused with EBADF on a descriptor not open for writing, by
# a preloaded library), a lock file of mode 0400 is made 0600 and B is refused.
#   single_copy_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                      <no-locks library> <NFS flock library>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
source "$(dirname "$0")/message_box.sh"
save_player_init "$1" "$2" "$3"
no_locks=$4
nfs_flock=$5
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

# A refused copy B, started with A's data home (or the variables given), up to
# its box; E2E_WINDOW is the box.
start_refused_copy() { # what shot [VARIABLE=value...]
  local what=$1 shot=$2
  shift 2
  use_copy B
  : > "$E2E_LOG"
  e2e_start_program "$E2E_OUT" env "$@" "$program"
  e2e_until "$E2E_WAIT_SECONDS" message_box_shown || e2e_fail "$what: no message box"
  e2e_until_shot "$shot" "$E2E_WAIT_SECONDS" message_box_text_drawn "$shot" ||
    e2e_fail "$what: the box shows no text ($shot.png)"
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
e2e_box_key Return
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
e2e_box_key Return
e2e_wait_ticks 5
! e2e_logged "$ALREADY_RUNNING" || e2e_fail "a copy without locks was refused"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait_exit
[ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "a copy without locks ended with code $E2E_EXIT_CODE"

# B refused at its box, closed with Return: code 0 and the one line.
expect_refused_beside_a() { # what shot [VARIABLE=value...]
  start_refused_copy "$@"
  e2e_box_key Return
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$1: B ended with code $E2E_EXIT_CODE"
  expect_said_already_running "$1"
}

# A ends at a SIGTERM, with code 0.
end_a() { # what
  use_copy A
  kill -TERM "$E2E_PROGRAM_PID"
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "$1: A ended with code $E2E_EXIT_CODE"
}

# A lock file that cannot be used gives way to a lock on the save's folder:
# a second copy is refused all the same, and what stands at the name stays.
# (Mode 0000 stops only a user; root opens it anyway.)
end_a "A before the unusable lock files"
lock_file=$folder/plnkgame.dat.lock
for kind in "a link to /dev/null" "a folder" "a fifo" "mode 0000"; do
  [ "$kind" != "mode 0000" ] || [ "$(id -u)" != 0 ] || continue
  rm -rf "$lock_file"
  case $kind in
    "a link to /dev/null") ln -s /dev/null "$lock_file" ;;
    "a folder") mkdir "$lock_file" ;;
    "a fifo") mkfifo "$lock_file" ;;
    "mode 0000") : > "$lock_file" && chmod 000 "$lock_file" ;;
  esac
  # What stands at the name alone: a folder's listing holds its "..", the
  # save's folder, whose time a save moves.
  before_kind=$(ls -ladi --time-style=full-iso -- "$lock_file")
  use_copy A
  start_game
  expect_refused_beside_a "lock file $kind" "refused_${kind//[^a-z0-9]/_}"
  [ "$(ls -ladi --time-style=full-iso -- "$lock_file")" = "$before_kind" ] ||
    e2e_fail "lock file $kind: it was changed"
  end_a "lock file $kind"
done
rm -rf "$lock_file"

# On NFS a lock file its owner may not write (an old umask of 0277) is made
# 0600 and locked for writing; the folder's lock is no lock there. LD_PRELOAD
# splits its list at blanks: the library goes by its name alone, found through
# LD_LIBRARY_PATH, which does not.
nfs=(LD_LIBRARY_PATH="$(dirname "$nfs_flock")" LD_PRELOAD="$(basename "$nfs_flock")")
program_on_nfs="$E2E_OUT/plinkora on nfs"
printf '#!/bin/sh\nexec env %q %q %q "$@"\n' "${nfs[@]}" "$program" > "$program_on_nfs"
chmod +x "$program_on_nfs"
: > "$lock_file"
chmod 400 "$lock_file"
use_copy A
program=$program_on_nfs start_game
expect_refused_beside_a "on NFS, a lock file of mode 0400" refused_nfs "${nfs[@]}"
[ "$(stat -c %a "$lock_file")" = 600 ] || e2e_fail "on NFS the lock file is $(stat -c %a "$lock_file"), not 600"
end_a "A on NFS"
rm -f "$lock_file"

# Two data homes whose saves are links to one file not made yet share its
# lock: a copy with the second home is refused beside A with the first. A's
# save is written through the link, which stays.
shared="$E2E_OUT/synced folder/game.dat"
rm -rf "$(dirname "$shared")" "$E2E_OUT/linked one" "$E2E_OUT/linked two"
mkdir -p "$(dirname "$shared")"
for home in "linked one" "linked two"; do
  mkdir -p "$E2E_OUT/$home/plinkora"
  ln -s "$shared" "$E2E_OUT/$home/plinkora/plnkgame.dat"
done
use_copy A
XDG_DATA_HOME="$E2E_OUT/linked one" start_game
expect_refused_beside_a "B with the other linked home" refused_linked \
  XDG_DATA_HOME="$E2E_OUT/linked two"
end_a "A with a linked home"
[ -s "$shared" ] || e2e_fail "A wrote no save through its link"
for home in "linked one" "linked two"; do
  [ "$(readlink "$E2E_OUT/$home/plinkora/plnkgame.dat")" = "$shared" ] ||
    e2e_fail "the link in $home did not stay"
done

# A killed copy leaves no lock: the next one starts and plays.
use_copy A
start_game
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
  "also with a lock file that is a link to /dev/null, a folder, a fifo or of mode 0000, and" \
  "from another data home whose save links to the same file, and on NFS with a 0400 lock file;" \
  "another data home and a copy without locks (after its box) ran beside; A saved $after_score points" \
  "(was ${before_score:-none}); after a killed copy the next one started"
