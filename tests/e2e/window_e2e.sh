#!/usr/bin/env bash
# The window on a real X display: the picture it blits is what the screen
# shows, the window sits where SetPosition put it, a click reaches the window
# at client pixels, full screen shows the whole picture scaled with the mouse
# in picture pixels and goes back, and Esc closes it with exit code 0. The
# picture reaches the X server without OpenGL unless SDL's own setting asks
# for it.
#   window_e2e.sh <demo program> <output folder> [WIDTHxHEIGHTxDEPTH] [wm|bare] [gl]
# The display is 1024x768x24 by default; "bare" runs it without a window
# manager; "gl" sets SDL_FRAMEBUFFER_ACCELERATION=1 and expects OpenGL.
set -uo pipefail
source "$(dirname "$0")/harness.sh"

demo=$1
e2e_init "$2"
IFS=x read -r screen_w screen_h depth <<< "${3:-1024x768x24}"
manager=${4:-wm}
opengl=${5:-}
e2e_start_display "$screen_w" "$screen_h" "$depth"
[ "$manager" = bare ] || e2e_start_window_manager
if [ -n "$opengl" ]; then
  e2e_start_program "$E2E_OUT" env SDL_FRAMEBUFFER_ACCELERATION=1 "$demo"
else
  e2e_start_program "$E2E_OUT" "$demo"
fi
e2e_wait_window "Plinkora e2e"
e2e_wait_log "ticking"
# The window manager may take a moment to place it.
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" 50 40

# A 16-bit display keeps 5 or 6 bits of a channel: the grey comes back near.
tolerance=0
[ "$depth" = 16 ] && tolerance=8
expect_colour() { # name x y RRGGBB
  [ "$(e2e_count_near "$1" "$2" "$3" 1 1 "$4" "$tolerance")" = 1 ] \
    || e2e_fail "$1.png at client ($2, $3): expected $4, got $(e2e_pixel "$1" "$2" "$3")"
}

e2e_wait_pixel shown 10 10 FF0000
for point in "0 0 FF0000" "399 249 FF0000" "400 0 00FF00" "799 299 00FF00" \
             "0 300 0000FF" "399 599 0000FF" "450 350 FFFF00" "799 599 FFFF00" \
             "350 250 808080" "449 349 808080" "349 250 FF0000" "350 249 FF0000" \
             "450 250 00FF00" "349 349 0000FF" "449 350 FFFF00"; do
  read -r x y color <<< "$point"
  expect_colour shown "$x" "$y" "$color"
done
# Outside the window the desktop stays black.
[ "$(e2e_pixel shown -1 -1)" = "000000" ] || e2e_fail "desktop left of the window is not black"

# SDL loads OpenGL only to draw through it.
if grep -q -E 'libGLX_mesa|_dri\.so' "/proc/$E2E_PROGRAM_PID/maps"; then
  [ -n "$opengl" ] || e2e_fail "the window is drawn through OpenGL"
else
  [ -z "$opengl" ] || e2e_fail "SDL_FRAMEBUFFER_ACCELERATION=1 did not draw through OpenGL"
fi

e2e_click 600 500
e2e_wait_log "click 600 500 cursor 600 500"
e2e_wait_pixel clicked 600 500 FFFFFF
e2e_expect_pixel clicked 590 490 FFFFFF
e2e_expect_pixel clicked 609 509 FFFFFF
e2e_expect_pixel clicked 611 511 FFFF00

# Full screen shows the same 800 x 600 game pixels as large as the display
# holds them with their aspect, centred, and the mouse still speaks in game
# pixels. The window pixel showing the middle of game pixel (x, y):
if [ $((screen_w * 600)) -gt $((screen_h * 800)) ]; then
  picture_w=$((screen_h * 800 / 600)) picture_h=$screen_h
else
  picture_w=$screen_w picture_h=$((screen_w * 600 / 800))
fi
left=$(((screen_w - picture_w) / 2)) top=$(((screen_h - picture_h) / 2))
shown_x() { echo $((left + (2 * $1 + 1) * picture_w / 1600)); }
shown_y() { echo $((top + (2 * $1 + 1) * picture_h / 1200)); }

e2e_key F2
e2e_wait_log "full screen 1"
e2e_wait_window "Plinkora e2e"
# The program asked for it; the window manager (or the program itself, where
# there is none) sizes and moves it later.
e2e_wait_geometry "$screen_w" "$screen_h" "$E2E_WAIT_SECONDS" 0 0
# The far corner is yellow only once the picture is drawn scaled.
e2e_wait_pixel full "$(shown_x 799)" "$(shown_y 599)" FFFF00
for point in "0 0 FF0000" "799 0 00FF00" "0 599 0000FF" "400 300 808080" "449 349 808080" \
             "450 350 FFFF00" "349 249 FF0000"; do
  read -r x y color <<< "$point"
  expect_colour full "$(shown_x "$x")" "$(shown_y "$y")" "$color"
done
# Beside the picture, the window's background.
if [ "$left" -gt 0 ]; then
  e2e_expect_pixel full $((left - 1)) 100 000000
  e2e_expect_pixel full $((left + picture_w)) 100 000000
fi
e2e_click "$(shown_x 200)" "$(shown_y 450)"
e2e_wait_log "click 200 450 cursor 200 450"
e2e_wait_pixel full_clicked "$(shown_x 200)" "$(shown_y 450)" FFFFFF

e2e_key F4
e2e_wait_log "windowed 1"
e2e_wait_geometry 800 600 "$E2E_WAIT_SECONDS" 50 40
# The whole picture back, drawn in the program's own time.
windowed_shown() {
  e2e_grab windowed
  [ "$(e2e_pixel windowed 0 0)" = FF0000 ] &&
    [ "$(e2e_count_near windowed 799 599 1 1 FFFF00 "$tolerance")" = 1 ] &&
    [ "$(e2e_count_near windowed 400 300 1 1 808080 "$tolerance")" = 1 ]
}
e2e_until_shot windowed "$E2E_WAIT_SECONDS" windowed_shown || {
  e2e_expect_pixel windowed 0 0 FF0000
  expect_colour windowed 799 599 FFFF00
  expect_colour windowed 400 300 808080
}

e2e_key Escape
e2e_wait_log "key 27"
e2e_wait_exit
[ "$E2E_EXIT_CODE" -eq 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
grep -q "destroyed" "$E2E_LOG" || e2e_fail "OnDestroy did not run"
echo "window e2e: 1 passed, 0 failed"
