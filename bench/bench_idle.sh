#!/usr/bin/env bash
# What the real program costs while nothing moves, under Xvfb: CPU time over
# wall time at rest on the game screen, paused, and with each dialog open.
# Goal on a quiet machine: at most 0.02 (2 % of one core) each.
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

# Prints the figure: the program's user + system time over `seconds` of wall time.
measure() { # name
  e2e_cpu_share "$seconds"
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
measure paused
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
exit_program
