#!/usr/bin/env bash
# What the real program costs under Xvfb (a desktop without GPU): CPU time
# over wall time at rest on the game screen, paused, with each dialog open,
# and while the demo plays, on SDL's silent audio driver; then at rest again
# with a real PulseAudio, 10 s after a sound, with the server's own share.
# Goal on a quiet machine: at most 0.02 (2 % of one core) each at rest, 0.08
# for the demo, the game with PulseAudio within 0.005 of its silent share at
# rest, the server under 0.01. A program that stopped ticking, a
# game that is not paused, or a demo that does not play costs little too: such
# a figure fails instead of being printed.
#   bench_idle.sh <plinkora program> [output folder] [seconds per figure]
# The pixel reader e2e_pixels is taken from the build beside the program
# unless E2E_PIXELS names it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
out=${2:-$(mktemp -d)/bench_idle}
seconds=${3:-5}
export E2E_PIXELS=${E2E_PIXELS:-$(dirname "$program")/../tests/e2e/e2e_pixels}
source "$here/../tests/e2e/harness.sh"
e2e_init "$out"
export XDG_DATA_HOME="$E2E_OUT/home"
rm -rf "$XDG_DATA_HOME"
source "$here/../tests/e2e/player.sh"

# The program ticks every TICK_MS milliseconds and reports every REPORT_TICKS
# ticks; a pause overlay blinks once every BLINK_MS.
readonly TICK_MS=30 REPORT_TICKS=5 BLINK_MS=600

# Prints the figure: the program's user + system time over `seconds` of wall
# time. It fails when the program did not tick through them, at least 3 ticks
# in 4 (a report read at either end may be a report's worth old), or, given
# a blink period, when it did not present what blinks and nothing more, or,
# given "playing", when it presented fewer frames than one every second tick.
measure() { # name [blink period ms | playing]
  e2e_wait_ticks 0
  local tick=$E2E_TICK frames=$E2E_FRAMES
  e2e_cpu_share "$seconds"
  e2e_read_report
  local ticked=$((E2E_TICK - tick)) shown=$((E2E_FRAMES - frames))
  local least=$((E2E_CPU_WALL_MS * 3 / 4 / TICK_MS - REPORT_TICKS))
  [ "$ticked" -ge "$least" ] \
    || e2e_fail "$1: the program ticked $ticked times over $E2E_CPU_WALL_MS ms (at least $least)"
  if [ "${2:-}" = playing ]; then
    [ $((shown * 2)) -ge "$ticked" ] \
      || e2e_fail "$1: the program presented $shown frames over $ticked ticks (at least half)"
  elif [ -n "${2:-}" ]; then
    local most=$((E2E_CPU_WALL_MS / $2 + 1))
    [ "$shown" -ge 1 ] && [ "$shown" -le "$most" ] \
      || e2e_fail "$1: the program presented $shown frames over $E2E_CPU_WALL_MS ms (1 to $most)"
  fi
  print_share "$1"
}

print_share() { # name
  printf 'ratio cpu/wall_%s = %d.%04d\n' "$1" $((E2E_CPU_PPM / 1000000)) $((E2E_CPU_PPM % 1000000 / 100))
}

# A dialog opened by a click, measured at rest, closed with Escape.
measure_dialog() { # name x y
  click_settled "$2" "$3"
  measure "$1"
  key_settled Escape
}

# A cell of two touching pieces of one colour on the board at rest, as "x y":
# the colours of all cell middles, row by row, and the first left one of a pair.
pair_cell() {
  local points=() i
  for ((i = 0; i < ROWS * COLUMNS; i++)); do
    points+=("$((BOARD + i % COLUMNS * CELL + CELL / 2)),$((BOARD + i / COLUMNS * CELL + CELL / 2))")
  done
  e2e_grab_read board at "${points[@]}" | awk -v columns="$COLUMNS" -v board="$BOARD" -v cell="$CELL" '
    NR > 1 && $0 == last && (NR - 1) % columns != 0 {
      i = NR - 2
      print board + i % columns * cell + cell / 2, board + int(i / columns) * cell + cell / 2
      found = 1
      exit
    }
    { last = $0 }
    END { exit !found }'
}

e2e_start_display 1024 768
e2e_start_window_manager
start_program
e2e_key space  # ends the intro
wait_window_size 800 600 20
settle
measure rest

e2e_key Escape  # pauses; the overlay blinks, so the picture never holds still
e2e_wait_ticks 30
measure paused "$BLINK_MS"
e2e_key space
settle

measure_dialog options ${OPTIONS_BUTTON}
measure_dialog help ${HELP_BUTTON}
measure_dialog top10 ${TOP10_BUTTON}
measure_dialog exit ${EXIT_BUTTON}

# Game over with the name box: a scoring click, then F1 gives the game up.
cell=$(pair_cell) || e2e_fail "no pair of pieces on the board"
click_settled ${cell}
key_settled F1
measure game_over
key_settled Escape
settle

click_away ${DEMO_BUTTON}
e2e_wait_ticks 30
measure demo playing
key_settled space  # ends the demo
settle
exit_program

# The same rest through a real sound server, once the move's sound is 10 s
# past.
source "$here/../tests/e2e/sound_server.sh"
sound_server_start
start_program
e2e_key space
wait_window_size 800 600 20
settle
cell=$(pair_cell) || e2e_fail "no pair of pieces on the board"
click_settled ${cell}
e2e_sleep 10
measure rest_pulseaudio
e2e_cpu_share "$seconds" "$SOUND_SERVER_PID"
print_share pulseaudio_server_at_rest
exit_program
