#!/usr/bin/env bash
# The window on a real X display: the picture it blits is what the screen
# shows, the window sits where SetPosition put it, a click reaches the window
# at client pixels, and Esc closes it with exit code 0.
#   window_e2e.sh <demo program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

demo=$1
e2e_init "$2"
e2e_start_display 1024 768
e2e_start_window_manager
e2e_start_program "$E2E_OUT" "$demo"
e2e_wait_window "Plinkora e2e"
e2e_wait_log "ticking"
# The window manager may take a moment to place it.
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" 50 40

e2e_wait_pixel shown 10 10 FF0000
for point in "0 0 FF0000" "399 249 FF0000" "400 0 00FF00" "799 299 00FF00" \
             "0 300 0000FF" "399 599 0000FF" "450 350 FFFF00" "799 599 FFFF00" \
             "350 250 808080" "449 349 808080" "349 250 FF0000" "350 249 FF0000" \
             "450 250 00FF00" "349 349 0000FF" "449 350 FFFF00"; do
  read -r x y color <<< "$point"
  e2e_expect_pixel shown "$x" "$y" "$color"
done
# Outside the window the desktop stays black.
[ "$(e2e_pixel shown -1 -1)" = "000000" ] || e2e_fail "desktop left of the window is not black"

e2e_click 600 500
e2e_wait_log "click 600 500 cursor 600 500"
e2e_wait_pixel clicked 600 500 FFFFFF
e2e_expect_pixel clicked 590 490 FFFFFF
e2e_expect_pixel clicked 609 509 FFFFFF
e2e_expect_pixel clicked 611 511 FFFF00

# Full screen shows the same 800 x 600 game pixels over the whole display,
# and the mouse still speaks in game pixels.
e2e_key F2
e2e_wait_log "full screen 1"
e2e_wait_window "Plinkora e2e"
# The program asked for it; the window manager sizes and moves it later.
e2e_wait_geometry 1024 768 "$E2E_WAIT_SECONDS" 0 0
# The far corner is yellow only once the picture is drawn scaled.
e2e_wait_pixel full 1022 766 FFFF00
e2e_expect_pixel full 1 1 FF0000
e2e_expect_pixel full 512 384 808080
e2e_click 256 576
e2e_wait_log "click 200 450 cursor 200 450"
e2e_wait_pixel full_clicked 256 576 FFFFFF

e2e_key F4
e2e_wait_log "windowed 1"
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" 50 40

e2e_key Escape
e2e_wait_log "key 27"
e2e_wait_exit
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
grep -q "destroyed" "$E2E_LOG" || e2e_fail "OnDestroy did not run"
echo "window e2e: 1 passed, 0 failed"
