#!/usr/bin/env bash
# Every game brings its own side panel back after a restart: with Autosave
# ticked, each of the five games is dealt by its box, its side panel is
# photographed, the program is ended and started again, and the restored
# game's side panel is the same, pixel for pixel.
# The rows of the Fighter and the Chaser rise slowly here: on a busy machine
# the test is slow, and a game that ends meanwhile takes the clicks.
#   panels_e2e.sh <plinkora> <data kit> <data sources> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1 datakit=$2 sources=$3
e2e_init "$4"
source "$(dirname "$0")/player.sh"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
readonly ROW_MS=600000
tuned_data "$datakit" "$sources" '
  path == "/CollapseGame/easy" { sub(/timeBuildLine = [0-9]+/, "timeBuildLine = " slow) }
  path == "/CClassicCollapseGame/easy/level0" { sub(/timeRow(Begin|End) = [0-9]+/, $1 " = " slow) }
' -v slow="$ROW_MS"

readonly PANEL="650 254 150 20" LAMP_ON=FF5A3A  # below the score digits
readonly AUTOSAVE_BOX="244 464"
box_y() { # game index -> y of its box (Creator, Fighter, Destructor, Duel, Chaser)
  local ys=(430 490 400 520 460)
  echo "${ys[$1]}"
}

start_playing() {
  start_program
  e2e_click 200 200  # ends the intro
  wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84
}

# The game's lamp lit, then its side panel at rest in screenshot `name`. The
# Chaser's next row builds all the time: only the side panel comes to rest.
panel_shown() { # name lamp-x lamp-y
  park_away
  e2e_wait_pixel "$1" "$2" "$3" "$LAMP_ON"
  e2e_wait_region_still "$1" ${PANEL}
}

e2e_start_display 1024 768
e2e_start_window_manager
start_playing
settle
click_settled ${OPTIONS_BUTTON} options
click_settled ${AUTOSAVE_BOX} autosave
click_settled ${OPTIONS_OK} closed

for kind in 2 4 1 3 0; do
  lamp="646 $(($(box_y "$kind") + 14))"
  e2e_click 700 $(($(box_y "$kind") + 14))
  panel_shown "dealt$kind" ${lamp}
  dealt=$(crop "dealt$kind" ${PANEL})
  exit_program
  start_playing
  panel_shown "restarted$kind" ${lamp}
  differing=$(pixels_differing "$dealt" "$(crop "restarted$kind" ${PANEL})")
  [ "$differing" = "0" ] \
    || e2e_fail "game $kind: the restored side panel differs from the dealt one in $differing pixels"
  echo "game $kind: the same side panel after the restart"
done
exit_program
echo "panels e2e: passed"
