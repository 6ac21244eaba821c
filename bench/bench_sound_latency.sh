#!/usr/bin/env bash
# How soon a move's sound starts after the game has rested, through a real
# PulseAudio (the stream closed, the sink suspended): from the press to the
# first sample other than silence in a recording of the sink, the median of
# `count` moves each after `rest` seconds of rest. Goal: 100 ms after 30 s.
#   bench_sound_latency.sh <plinkora program> [output folder] [count] [rest seconds]
# The pixel reader e2e_pixels is taken from the build beside the program
# unless E2E_PIXELS names it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
out=${2:-$(mktemp -d)/bench_sound_latency}
count=${3:-20}
rest=${4:-30}
export E2E_PIXELS=${E2E_PIXELS:-$(dirname "$program")/../tests/e2e/e2e_pixels}
source "$here/../tests/e2e/harness.sh"
e2e_init "$out"
export XDG_DATA_HOME="$E2E_OUT/home"
rm -rf "$XDG_DATA_HOME"
source "$here/../tests/e2e/player.sh"
source "$here/../tests/e2e/save_player.sh"
source "$here/../tests/e2e/sound_server.sh"

# A poll as tight as a shell's: the figure's own error.
heard_after() { # bytes; prints the microseconds from MOVE_US to the sound
  local deadline=$((MOVE_US + E2E_WAIT_SECONDS * 1000000))
  until sound_heard_since "$1"; do
    e2e_clock
    ((E2E_NOW_US < deadline)) || e2e_fail "a move made no sound"
  done
  e2e_clock
  echo $((E2E_NOW_US - MOVE_US))
}

e2e_start_display 1024 768
sound_server_start
sound_record_start
start_game
park_mouse dealt
learn_piece_colours dealt
latencies=()
for ((i = 1; i <= count; i++)); do
  e2e_sleep "$rest"
  park_mouse "before-$i"
  read -r cx cy <<< "$(find_cluster "before-$i")"
  [ -n "${cx:-}" ] || e2e_fail "no cluster left on the board"
  e2e_pointer_ready "$cx" "$cy"
  bytes=$(sound_bytes)
  e2e_clock
  MOVE_US=$E2E_NOW_US
  xdotool click 1 || e2e_fail "the click failed"
  latencies+=("$(heard_after "$bytes")")
  echo "move $i: $((latencies[-1] / 1000)) ms"
done
median=$(printf '%s\n' "${latencies[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }')
printf 'ratio sound_latency_ms/100 = %d.%03d\n' $((median / 100000)) $((median / 100 % 1000))
