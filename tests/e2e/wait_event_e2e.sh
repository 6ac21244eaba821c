#!/usr/bin/env bash
# The SDL platform's wait for events on a real X display: the test program
# (wait_event.cpp) in a virtual display, with the video driver that talks to it.
#   wait_event_e2e.sh <test program> <output folder>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
e2e_start_display 1024 768
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" || e2e_fail "the wait tests failed"
echo "wait event e2e passed"
