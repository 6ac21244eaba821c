#!/usr/bin/env bash
# The game's sound through a real PulseAudio (sound_server.sh), as a desktop
# runs it:
#   rest     a sound opens a stream, which closes at rest: 10 s after the
#            last sound the sink is suspended and the server idles; with
#            sound off in Options no stream opens at all;
#   restart  the server killed during a sound and at rest, then started
#            again: the game plays on silently, says so once for each
#            outage, and the next sound is heard within 5 s of the server
#            being back;
#   hung     the server stopped (SIGSTOP) before the start: the game reaches
#            its board and plays; sound comes once the server goes on;
#   hung_end the server stopped before the start: SIGTERM, SIGINT and SIGHUP
#            each end the game within 3 s with code 0 and its save;
#   none     no server and no sound card: at most one line, the game's own,
#            says it plays without sound.
#   sound_e2e.sh <plinkora program> <output folder> <e2e_save_text program> <case>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$1" "$2" "$3"
source "$(dirname "$0")/sound_server.sh"
readonly CASE=$4
readonly SOUND_LINES='^plinkora: (no sound output answers|the sound output went away)'
readonly SIGNAL_DEFAULTS=(env --default-signal=INT,HUP,TERM)

program_lines() { tail -n "+$((E2E_LOG_START + 1))" "$E2E_LOG" | grep -v '^frames: tick='; }
sound_line_count() { program_lines | grep -cE "$SOUND_LINES"; }

# A board at rest to play on: screenshot `name`.
board_at_rest() { # name
  park_mouse "$1"
}

# Past the intro to a dealt board, whose pieces' colours are learnt.
start_dealt() { # [command the program runs under...]
  start_game "$@"
  park_mouse dealt
  learn_piece_colours dealt
}

# Clicks a cluster of the board at rest in screenshot `before`, without
# waiting for it to clear; MOVE_US is when the click was sent, MOVE_BYTES
# what the recording held then.
move_sent() { # before
  local cx cy
  read -r cx cy <<< "$(find_cluster "$1")"
  [ -n "${cx:-}" ] || e2e_fail "no cluster on the board of $1.png"
  MOVE_BYTES=0
  [ -z "$SOUND_RECORDER_PID" ] || MOVE_BYTES=$(sound_bytes)
  e2e_clock
  MOVE_US=$E2E_NOW_US
  e2e_click "$cx" "$cy"
}
move_heard() { sound_heard_since "$MOVE_BYTES"; }
streams_open() { [ "$(sound_streams)" -gt 0 ]; }

no_stream_and_suspended() { [ "$(sound_streams)" = 0 ] && [ "$(sink_state)" = SUSPENDED ]; }

rest() {
  sound_server_start
  start_dealt
  # The intro's sound over, the stream closes.
  e2e_until "$E2E_WAIT_SECONDS" eval '[ "$(sound_streams)" = 0 ]' ||
    e2e_fail "the game's stream stayed open after the intro"
  move_sent dealt
  e2e_until "$E2E_WAIT_SECONDS" streams_open || e2e_fail "the move's sound opened no stream"
  e2e_until "$E2E_WAIT_SECONDS" eval '[ "$(sound_streams)" = 0 ]' ||
    e2e_fail "the game's stream stayed open at rest"
  e2e_clock
  local closed=$E2E_NOW_US
  e2e_until 10 no_stream_and_suspended ||
    e2e_fail "10 s after the last sound: $(sound_streams) streams, the sink $(sink_state)"
  e2e_clock
  echo "sound e2e: the stream closed; the sink suspended $(((E2E_NOW_US - closed) / 1000)) ms later"
  e2e_cpu_share 5 "$SOUND_SERVER_PID"
  echo "sound e2e: the server at rest: $((E2E_CPU_PPM / 10000)).$((E2E_CPU_PPM / 1000 % 10)) % of a core"
  ((E2E_CPU_PPM < 10000)) || e2e_fail "the server spends $E2E_CPU_PPM ppm of a core at rest"

  # Sound off: a move makes no stream.
  e2e_click ${OPTIONS_BUTTON}
  e2e_act options-off ${SOUND_BOX_AREA} e2e_click ${SOUND_BOX}
  e2e_click ${OPTIONS_OK}
  board_at_rest silent-before
  clear_a_cluster silent silent-before
  e2e_wait_ticks 60
  [ "$(sound_streams)" = 0 ] || e2e_fail "a stream opened with sound off"
}

# The server is back: the next move is heard within 5 s of that (of the
# move, when the harness took longer to make it).
heard_after_restart() { # name
  local back heard_us from_us
  sound_server_start
  e2e_clock
  back=$E2E_NOW_US
  sound_record_start "$1"
  board_at_rest "$1-before"
  move_sent "$1-before"
  # Seen in the recording no later than this.
  e2e_until "$E2E_WAIT_SECONDS" move_heard || e2e_fail "$1: no sound after the server's return"
  e2e_clock
  heard_us=$E2E_NOW_US
  from_us=$((MOVE_US > back ? MOVE_US : back))
  echo "sound e2e: $1: heard $(((heard_us - back) / 1000)) ms after the server was back," \
    "$(((heard_us - MOVE_US) / 1000)) ms after the move"
  ((heard_us - from_us <= 5000000)) || e2e_fail "$1: heard $(((heard_us - from_us) / 1000)) ms late"
  park_mouse "$1"
}

restart() {
  sound_server_start
  sound_record_start first
  start_dealt
  move_sent dealt
  e2e_until "$E2E_WAIT_SECONDS" move_heard || e2e_fail "the first move was not heard"

  # Killed while a stream plays.
  board_at_rest during-before
  move_sent during-before
  e2e_until "$E2E_WAIT_SECONDS" move_heard || e2e_fail "the second move was not heard"
  sound_server_kill
  board_at_rest silent-before
  clear_a_cluster silent silent-before
  e2e_until "$E2E_WAIT_SECONDS" eval '[ "$(sound_line_count)" -ge 1 ]' ||
    e2e_fail "the lost sound was not told"
  heard_after_restart back
  [ "$(sound_line_count)" = 1 ] || e2e_fail "the outage was told $(sound_line_count) times"

  # Killed at rest, the stream closed.
  e2e_until "$E2E_WAIT_SECONDS" eval '[ "$(sound_streams)" = 0 ]' || e2e_fail "the stream stayed open"
  sound_server_kill
  board_at_rest rest-silent-before
  clear_a_cluster rest-silent rest-silent-before
  heard_after_restart back-again
  [ "$(sound_line_count)" -le 2 ] || e2e_fail "the outages were told $(sound_line_count) times"
  program_lines | grep -v -E "$SOUND_LINES" | grep -q . && e2e_fail "other lines: $(program_lines)"
  true
}

stop_sound_server() { kill -STOP "$SOUND_SERVER_PID" || e2e_fail "cannot stop the sound server"; }

hung() {
  sound_server_start
  sound_record_start hung
  stop_sound_server
  start_dealt
  clear_a_cluster played dealt
  e2e_expect_cpu_below 25 3 "with the server stopped"
  kill -CONT "$SOUND_SERVER_PID"
  board_at_rest after-before
  move_sent after-before
  e2e_until "$E2E_WAIT_SECONDS" move_heard || e2e_fail "no sound after the server went on"
}

hung_end() {
  local signal start end
  sound_server_start
  stop_sound_server
  for signal in TERM INT HUP; do
    export XDG_DATA_HOME="$E2E_OUT/data home/$signal"
    save_file="$XDG_DATA_HOME/plinkora/plnkgame.dat"
    start_dealt "${SIGNAL_DEFAULTS[@]}"
    clear_a_cluster "$signal-played" dealt
    start=$(date +%s%N)
    kill "-$signal" "$E2E_PROGRAM_PID" || e2e_fail "SIG$signal could not be sent"
    e2e_wait_exit
    end=$(date +%s%N)
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "SIG$signal: exit code $E2E_EXIT_CODE"
    (((end - start) / 1000000 <= 3000)) || e2e_fail "SIG$signal: ended $(((end - start) / 1000000)) ms after it"
    [ "$(saved_score)" -gt 0 ] 2> /dev/null || e2e_fail "SIG$signal: the save holds no score"
    echo "sound e2e: SIG$signal ended it in $(((end - start) / 1000000)) ms, saved $(saved_score) points"
  done
}

none() {
  [ ! -e /proc/asound/cards ] || ! grep -q '^ *[0-9]' /proc/asound/cards ||
    e2e_skip "this machine has a sound card"
  sound_tools
  # A server named that is not there, as on a desktop without one.
  export PULSE_SERVER="unix:$E2E_OUT/no-server"
  E2E_AUDIO_DRIVER=""
  start_dealt
  clear_a_cluster played dealt
  e2e_until "$E2E_WAIT_SECONDS" eval '[ "$(sound_line_count)" = 1 ]' ||
    e2e_fail "the game never said it plays without sound"
  board_at_rest again-before
  clear_a_cluster again again-before
  e2e_wait_ticks 60
  [ "$(program_lines | wc -l)" = 1 ] || e2e_fail "more than the game's one line: $(program_lines)"
  echo "sound e2e: said: $(program_lines)"
}

e2e_start_display 1024 768
case_ended=0
case $CASE in
  rest | restart | hung | hung_end | none) "$CASE" && case_ended=1 ;;
  *) e2e_fail "no case $CASE" ;;
esac
[ "$case_ended" = 1 ] || e2e_fail "the $CASE case stopped before its end"
echo "sound e2e: $CASE passed"
