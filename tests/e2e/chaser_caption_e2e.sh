#!/usr/bin/env bash
# The Chaser's level caption follows the level: on a data folder whose easy
# first level ends after one pushed row and whose second level is a bonus
# round, a Chaser is dealt; when the first level ends the caption beside the
# board changes from "Level 1" to "Level 2" while the fill and the bonus round
# run, long before the round is over.
#   chaser_caption_e2e.sh <plinkora> <data kit> <data sources> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1 datakit=$2 sources=$3
e2e_init "$4"
source "$(dirname "$0")/player.sh"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"

readonly CHASER_BOX="700 474" CHASER_LAMP="646 474" LAMP_ON=FF5A3A
readonly CAPTION="630 315 170 25"
# The level ends some 30 s after the deal, long after the caption is seen at
# rest on a busy machine; a caption that changes only after the round comes
# long after the wait's bound.
readonly FIRST_ROW_MS=30000 BONUS_ROUND_MS=180000

# The shipped tuning with a short first level and a bonus round after it.
tuned_data "$datakit" "$sources" '
  path == "/CClassicCollapseGame/easy/level0" {
    sub(/rowCount = [0-9]+/, "rowCount = 1")
    sub(/timeRowBegin = [0-9]+/, "timeRowBegin = " row)
    sub(/timeRowEnd = [0-9]+/, "timeRowEnd = 6000")
  }
  path == "/CClassicCollapseGame/easy/level1" {
    if ($1 ~ /^(rowBegin|rowCount|bonusesCount)$/) sub(/[0-9]+$/, "0")
    sub(/timeOnLevel = [0-9]+/, "timeOnLevel = " round)
  }' -v row="$FIRST_ROW_MS" -v round="$BONUS_ROUND_MS"
grep -q "timeOnLevel = $BONUS_ROUND_MS" "$E2E_OUT/tuned-data/plnkgame.cfg.txt" \
  || e2e_fail "the short tuning has no bonus round"

e2e_start_display 1024 768
e2e_start_window_manager
start_program
e2e_click 200 200  # ends the intro
wait_window_size 800 600 "$E2E_WAIT_SECONDS" 112 84

# No wait for a still board: the next row builds all the time. The caption
# comes to rest.
e2e_click ${CHASER_BOX}
e2e_wait_pixel level1 ${CHASER_LAMP} "$LAMP_ON"
e2e_wait_region_still level1 ${CAPTION}
start=$SECONDS
e2e_wait_region_change level2 ${CAPTION} "$E2E_REGION_SUM"
echo "the caption changed $((SECONDS - start))s after the Chaser was dealt"
exit_program
echo "chaser caption e2e: passed"
