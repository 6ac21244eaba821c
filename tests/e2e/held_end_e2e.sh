#!/usr/bin/env bash
# A window manager or compositor that does not answer (stopped with SIGSTOP)
# holds the program in a call into the window system; SIGTERM, SIGINT and
# SIGHUP each end it within 3 s all the same, with code 0, saying so in one
# line, and with a move made saved:
#   start    openbox stopped before the start: the window's map waits for it;
#   play     openbox stopped after a move: the full-screen switch it never
#            grants is waited for by a poll of ours, not by a call into the
#            window system, so the signal ends that poll and the loop ends the
#            game, which blames nobody (its client context binds no buttons,
#            so the click reaches the game; the request is seen on the root
#            window);
#   wayland  weston stopped before the start (the first roundtrip waits), and
#            while the intro plays (its frames wait for buffers) with no input
#            asked of the compositor; the save then holds the game, which the
#            one made at the start does not.
#   held_end_e2e.sh <plinkora program> <output folder> <e2e_save_text program> <case>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$1" "$2" "$3"
readonly CASE=$4
readonly END_MS=3000
readonly START_SECONDS=6  # how long the stopped window system holds a start
readonly FULL_SCREEN_BUTTON="692 20"
readonly HELD_LINE="plinkora: a signal ends the game while the window system holds it up."
# Whoever started us may have left SIGINT ignored, which a program keeps.
readonly SIGNAL_DEFAULTS=(env --default-signal=INT,HUP,TERM)

stopped_pid=""
stop_process() { # pid
  kill -STOP "$1" || e2e_fail "cannot stop $1"
  stopped_pid=$1
}
resume_stopped() {
  [ -z "$stopped_pid" ] || kill -CONT "$stopped_pid" 2> /dev/null
  stopped_pid=""
}
watcher_pid=""
stop_watcher() {
  [ -z "$watcher_pid" ] || { kill "$watcher_pid" 2> /dev/null; wait "$watcher_pid" 2> /dev/null; }
  watcher_pid=""
}
# A stopped process would not end at the harness's cleanup.
trap 'status=$?; stop_watcher; resume_stopped; (exit "$status"); e2e_cleanup' EXIT

# Each signal starts from a data home of its own.
data_home=$XDG_DATA_HOME
use_data_home() { # name
  export XDG_DATA_HOME="$data_home/$1"
  save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"
}

# Sends the signal to the held program and waits for its end: sets ended_ms,
# the milliseconds from the signal to the end seen.
signal_and_time() { # signal
  local start end
  start=$(date +%s%N)
  kill "-$1" "$E2E_PROGRAM_PID" || e2e_fail "SIG$1 could not be sent"
  e2e_wait_exit
  end=$(date +%s%N)
  ended_ms=$(((end - start) / 1000000))
}

# The end came in time, with code 0, from the held call (the held line said),
# or from the loop (no line of a hold), and saved `before` points more when
# given.
expect_end() { # held|loop signal what [score before the move]
  local from=$1
  shift
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "SIG$1 $2: exit code $E2E_EXIT_CODE, not 0"
  [ "$ended_ms" -le "$END_MS" ] || e2e_fail "SIG$1 $2: the program ended $ended_ms ms after it"
  local said
  said=$(tail -n "+$((E2E_LOG_START + 1))" "$E2E_LOG")
  if [ "$from" = held ]; then
    grep -qxF "$HELD_LINE" <<< "$said" || e2e_fail "SIG$1 $2: not said: $HELD_LINE"
  elif grep -F "holds it up" <<< "$said"; then
    e2e_fail "SIG$1 $2: the loop's end was said to be held"
  fi
  local how="through the loop"
  [ "$from" = loop ] || how="from the held call"
  if [ $# -gt 2 ]; then
    local after
    after=$(saved_score)
    [ "${after:-0}" -gt "${3:-0}" ] ||
      e2e_fail "SIG$1 $2: the save holds the score ${after:-none}, not more than ${3:-none}"
    echo "held end e2e: SIG$1 $2 ended it $how in $ended_ms ms with code 0; the save holds" \
      "$after points (was ${3:-none})"
  else
    echo "held end e2e: SIG$1 $2 ended it $how in $ended_ms ms with code 0"
  fi
}

# The window was made and its map asked for, and the window manager holds it:
# not shown.
window_made() { [ -n "$(xdotool search --name '^Plinkora$' 2> /dev/null)" ]; }
held_unmapped() {
  e2e_program_alive "its window was made"
  window_made && ! e2e_window_found Plinkora
}

# The program's loop has not ticked for 2 s: a call holds it.
held_loop() {
  e2e_read_report || return 1
  local tick=$E2E_TICK
  e2e_sleep 2
  e2e_program_alive "its loop was held"
  e2e_read_report && [ "$E2E_TICK" = "$tick" ]
}

# Connected to the compositor (its only socket) and no tick: the first
# roundtrip waits.
connected() { ss -xpH 2> /dev/null | grep -qF "pid=$E2E_PROGRAM_PID,"; }

start_held_by() { # stopped pid; waits START_SECONDS and for `held` to hold
  local held=$2
  stop_process "$1"
  e2e_start_program "$E2E_OUT" "${SIGNAL_DEFAULTS[@]}" "$program"
  e2e_sleep "$START_SECONDS"
  e2e_until "$E2E_WAIT_SECONDS" "$held" || e2e_fail "the start was not held by the window system"
  ! e2e_read_report || e2e_fail "the held start ticked"
}

x11_start() {
  e2e_start_window_manager
  for signal in TERM INT HUP; do
    use_data_home "start-$signal"
    start_held_by "$E2E_WM_PID" held_unmapped
    signal_and_time "$signal"
    resume_stopped
    expect_end held "$signal" "with the window's map held"
  done
}

full_screen_asked() { grep -q "(_NET_WM_STATE)" "$E2E_OUT/root.log"; }
watcher_ready() { grep -q "(_PLK_WATCHED)" "$E2E_OUT/root.log"; }
# What is sent to the root window, where the window manager would read it.
watch_root() {
  xev -root -event substructure -event property > "$E2E_OUT/root.log" 2>&1 &
  watcher_pid=$!
  e2e_until "$E2E_WAIT_SECONDS" eval 'xprop -root -f _PLK_WATCHED 8s -set _PLK_WATCHED 1; watcher_ready' ||
    e2e_fail "xev does not watch the root window"
}

x11_play() {
  command -v xev > /dev/null || e2e_fail "xev is not installed"
  cat > "$E2E_OUT/openbox.xml" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><mouse></mouse></openbox_config>
EOF
  e2e_start_window_manager --config-file "$E2E_OUT/openbox.xml"
  for signal in TERM INT HUP; do
    use_data_home "play-$signal"
    start_game "${SIGNAL_DEFAULTS[@]}"
    park_mouse dealt
    learn_piece_colours dealt
    before=$(saved_score)
    clear_a_cluster played dealt
    stop_process "$E2E_WM_PID"
    watch_root
    # The click's event count comes only after the switch the held manager
    # holds: the request on the root window confirms that the click arrived.
    e2e_pointer_ready ${FULL_SCREEN_BUTTON}
    xdotool click 1 || e2e_fail "the click on the full-screen button failed"
    e2e_until "$E2E_WAIT_SECONDS" full_screen_asked ||
      e2e_fail "the full-screen button's request never reached the root window"
    signal_and_time "$signal"
    stop_watcher
    resume_stopped
    expect_end loop "$signal" "in a full-screen switch" "$before"
  done
}

# The board's size is saved with the game, not with the options alone.
game_saved() { "$save_text" "$save_file" 2> /dev/null | grep -qx 'size=[0-9]*'; }

wayland() {
  e2e_start_wayland
  for signal in TERM INT HUP; do
    use_data_home "wayland-start-$signal"
    start_held_by "$E2E_COMPOSITOR_PID" connected
    signal_and_time "$signal"
    resume_stopped
    expect_end held "$signal" "with the compositor's first roundtrip held"

    use_data_home "wayland-play-$signal"
    e2e_start_program "$E2E_OUT" "${SIGNAL_DEFAULTS[@]}" "$program"
    e2e_wait_ticks 1
    game_saved && e2e_fail "the game was saved before the end"
    stop_process "$E2E_COMPOSITOR_PID"
    e2e_until "$E2E_WAIT_SECONDS" held_loop || e2e_fail "the stopped compositor never held the loop"
    signal_and_time "$signal"
    resume_stopped
    expect_end held "$signal" "with the intro's frames held"
    game_saved || e2e_fail "SIG$signal: the save does not hold the game"
  done
}

e2e_start_display 1024 768
case_ended=0
case $CASE in
  start) x11_start; case_ended=1 ;;
  play) x11_play; case_ended=1 ;;
  wayland) wayland; case_ended=1 ;;
  *) e2e_fail "no case $CASE" ;;
esac
# A failed arithmetic expansion drops the rest of the command it is in, checks
# and all, and bash goes on with the next one.
[ "$case_ended" = 1 ] || e2e_fail "the $CASE case stopped before its end"
echo "held end e2e: $CASE passed"
