#!/usr/bin/env bash
# Where fontconfig finds no font at all, the game still plays (its text drawn
# blank) and says once on standard error what is missing and what to
# install, however much text it draws: the intro's, the help's.
#   missing_font_e2e.sh <plinkora> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
source "$(dirname "$0")/player.sh"
export XDG_DATA_HOME="$E2E_OUT/data-home"
rm -rf "$XDG_DATA_HOME"
readonly MISSING='fontconfig finds no usable font for "Arial"'

# A configuration that names no font folder; its cache stays in the output folder.
export FONTCONFIG_FILE="$E2E_OUT/no-fonts.conf"
cat > "$FONTCONFIG_FILE" << CONF || e2e_fail "cannot write $FONTCONFIG_FILE"
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$E2E_OUT/font-cache</cachedir></fontconfig>
CONF

e2e_start_display 1024 768
start_program
e2e_wait_log "$MISSING"
e2e_click 200 200  # ends the intro
wait_window_size 800 600 "$E2E_WAIT_SECONDS"
settle
click_settled ${HELP_BUTTON} help_open
key_settled Escape help_closed
exit_program

mapfile -t said < <(grep -F "$MISSING" "$E2E_LOG")
[ "${#said[@]}" = 1 ] || e2e_fail "${#said[@]} lines say '$MISSING', not one"
[[ ${said[0]} == *"install the package fonts-liberation2"* ]] ||
  e2e_fail "the line does not say what to install: ${said[0]}"
echo "missing font e2e: said once: ${said[0]}"
echo "missing font e2e: passed"
