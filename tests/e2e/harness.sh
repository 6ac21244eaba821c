# End-to-end harness: a virtual X display, the program under test in it,
# screenshots, pixel checks, clicks and keys. Source it from a test script:
#
#   source "$(dirname "$0")/harness.sh"
#   e2e_init "$output_dir"              # screenshots and logs go there
#   e2e_start_display                   # Xvfb on a free display; exports DISPLAY
#   e2e_start_window_manager            # openbox: full screen needs one
#   e2e_start_program "$work_dir" ./plinkora   # stdout+stderr -> $E2E_LOG
#   e2e_wait_window "Plinkora"          # sets E2E_WINDOW, E2E_WINDOW_X/Y/W/H
#   e2e_wait_log "ticking"              # a line the program printed
#   e2e_screenshot start                # -> $E2E_OUT/start.png
#   e2e_expect_pixel start 10 10 FF0000 # client (10, 10) of the window
#   e2e_click 400 300                   # left click at client (400, 300)
#   e2e_key Escape                      # an X key name (xdotool)
#   e2e_wait_exit 10                    # sets E2E_EXIT_CODE
#
# Everything started is stopped when the script exits (e2e_cleanup runs on
# EXIT). A failed check prints why and exits 1. Requires Xvfb, xdotool,
# ImageMagick and xdpyinfo.

E2E_OUT=""
E2E_LOG=""
E2E_XVFB_PID=""
E2E_WM_PID=""
E2E_PROGRAM_PID=""
E2E_WINDOW=""
E2E_SCREEN_W=0
E2E_SCREEN_H=0

# ImageMagick's own converter; another "convert" may come first on PATH.
E2E_CONVERT=$(command -v convert-im6.q16 || command -v convert)

e2e_fail() {
  echo "E2E FAIL: $*" >&2
  if [ -n "$E2E_LOG" ] && [ -s "$E2E_LOG" ]; then
    echo "--- program output ---" >&2
    cat "$E2E_LOG" >&2
  fi
  exit 1
}

e2e_init() {
  E2E_OUT=$1
  mkdir -p "$E2E_OUT"
  E2E_LOG="$E2E_OUT/program.log"
  : > "$E2E_LOG"
  trap e2e_cleanup EXIT
  for tool in Xvfb xdotool xdpyinfo xprop import; do
    command -v "$tool" > /dev/null || e2e_fail "$tool is not installed"
  done
  [ -n "$E2E_CONVERT" ] || e2e_fail "ImageMagick is not installed"
}

e2e_cleanup() {
  local code=$?
  if [ -n "$E2E_PROGRAM_PID" ] && kill -0 "$E2E_PROGRAM_PID" 2> /dev/null; then
    kill "$E2E_PROGRAM_PID" 2> /dev/null
    wait "$E2E_PROGRAM_PID" 2> /dev/null
  fi
  if [ -n "$E2E_WM_PID" ]; then
    kill "$E2E_WM_PID" 2> /dev/null
    wait "$E2E_WM_PID" 2> /dev/null
  fi
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2> /dev/null
    wait "$E2E_XVFB_PID" 2> /dev/null
  fi
  exit "$code"
}

# Xvfb picks a free display itself and writes its number when it is ready.
e2e_start_display() { # [width height]
  local width=${1:-1024} height=${2:-768}
  E2E_SCREEN_W=$width
  E2E_SCREEN_H=$height
  local fifo="$E2E_OUT/display.fifo"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset \
    3> "$fifo" 2> "$E2E_OUT/xvfb.log" &
  E2E_XVFB_PID=$!
  local number
  if ! read -r -t 20 number < "$fifo" || [ -z "$number" ]; then
    e2e_fail "Xvfb did not start (see $E2E_OUT/xvfb.log)"
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  xdpyinfo > /dev/null 2>&1 || e2e_fail "display $DISPLAY does not answer"
}

# A desktop has a window manager, and full screen is asked of it: without one
# the window keeps its size whatever the program asks.
e2e_start_window_manager() {
  command -v openbox > /dev/null || e2e_fail "openbox is not installed"
  openbox --sm-disable > "$E2E_OUT/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  local waited=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; do
    [ "$waited" -lt 100 ] || e2e_fail "openbox did not start (see $E2E_OUT/openbox.log)"
    sleep 0.1
    waited=$((waited + 1))
  done
}

e2e_start_program() { # work_dir command [arguments...]
  local dir=$1
  shift
  # The unit tests' headless video and audio drivers must not leak in here.
  (cd "$dir" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$@") >> "$E2E_LOG" 2>&1 &
  E2E_PROGRAM_PID=$!
}

e2e_window_geometry() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$E2E_WINDOW") || return 1
  E2E_WINDOW_X=$(sed -n 's/^X=//p' <<< "$geometry")
  E2E_WINDOW_Y=$(sed -n 's/^Y=//p' <<< "$geometry")
  E2E_WINDOW_W=$(sed -n 's/^WIDTH=//p' <<< "$geometry")
  E2E_WINDOW_H=$(sed -n 's/^HEIGHT=//p' <<< "$geometry")
}

e2e_wait_window() { # title [timeout seconds]
  local title=$1 timeout=${2:-20} waited=0
  while [ "$waited" -lt $((timeout * 10)) ]; do
    kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "program ended before its window showed"
    E2E_WINDOW=$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null | head -n 1)
    if [ -n "$E2E_WINDOW" ]; then
      e2e_window_geometry || e2e_fail "no geometry for window $E2E_WINDOW"
      return 0
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  e2e_fail "no visible window titled '$title' after ${timeout}s"
}

e2e_wait_log() { # text [timeout seconds]
  local text=$1 timeout=${2:-20} waited=0
  while ! grep -qF -- "$text" "$E2E_LOG"; do
    [ "$waited" -lt $((timeout * 10)) ] || e2e_fail "program never printed '$text'"
    kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "program ended before printing '$text'"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# Beside the PNG to look at, the same pixels as raw RGB bytes to read from.
e2e_screenshot() { # name -> $E2E_OUT/name.png (the whole display)
  import -window root "$E2E_OUT/$1.png" || e2e_fail "screenshot $1 failed"
  "$E2E_CONVERT" "$E2E_OUT/$1.png" -depth 8 "rgb:$E2E_OUT/$1.rgb" \
    || e2e_fail "screenshot $1 could not be read"
}

# The colour (RRGGBB, upper case) of screenshot `name` at client (x, y) of
# the window found by e2e_wait_window; nothing outside the display.
e2e_pixel() { # name x y
  local x=$((E2E_WINDOW_X + $2)) y=$((E2E_WINDOW_Y + $3))
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$x" -lt "$E2E_SCREEN_W" ] && [ "$y" -lt "$E2E_SCREEN_H" ] \
    || return 0
  od -An -tx1 -v -j $(((y * E2E_SCREEN_W + x) * 3)) -N 3 "$E2E_OUT/$1.rgb" | tr -d ' \n' \
    | tr 'a-f' 'A-F'
}

e2e_expect_pixel() { # name x y RRGGBB
  local got
  got=$(e2e_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || e2e_fail "$1.png at client ($2, $3): expected $4, got ${got:-nothing}"
}

# Waits until screenshot `name`, taken again and again, shows the colour at
# client (x, y): the program draws in its own time.
e2e_wait_pixel() { # name x y RRGGBB [timeout seconds]
  local timeout=${5:-10} waited=0
  while :; do
    e2e_screenshot "$1"
    [ "$(e2e_pixel "$1" "$2" "$3")" = "$4" ] && return 0
    [ "$waited" -lt $((timeout * 5)) ] || e2e_expect_pixel "$@"
    sleep 0.2
    waited=$((waited + 1))
  done
}

e2e_click() { # x y [button] in client pixels
  xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" click "${3:-1}" \
    || e2e_fail "click at ($1, $2) failed"
}

# Keys go through the X test extension to the focused window, as typed ones
# do (events sent to a window directly are marked as synthetic).
e2e_key() { # X key name, e.g. Escape, Return, F1, ctrl+v
  xdotool windowfocus "$E2E_WINDOW" 2> /dev/null
  xdotool key "$1" || e2e_fail "key $1 failed"
}

e2e_wait_exit() { # [timeout seconds]; sets E2E_EXIT_CODE
  local timeout=${1:-10} waited=0
  while kill -0 "$E2E_PROGRAM_PID" 2> /dev/null; do
    [ "$waited" -lt $((timeout * 10)) ] || e2e_fail "program still running after ${timeout}s"
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$E2E_PROGRAM_PID"
  E2E_EXIT_CODE=$?
  E2E_PROGRAM_PID=""
}
