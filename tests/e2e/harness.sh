# End-to-end harness: a virtual X display, the program under test in it,
# screenshots, pixel checks, clicks and keys. Source it from a test script:
#
#   source "$(dirname "$0")/harness.sh"
#   e2e_init "$output_dir"              # screenshots and logs go there
#   e2e_start_display                   # Xvfb on a free display; exports DISPLAY
#   e2e_start_xorg 1024 768             # Xorg's dummy driver instead, with real modes
#   e2e_start_window_manager            # openbox: full screen needs one
#   e2e_start_program "$work_dir" ./plinkora   # stdout+stderr -> $E2E_LOG
#   e2e_wait_window "Plinkora"          # sets E2E_WINDOW, E2E_WINDOW_X/Y/W/H
#   e2e_wait_log "ticking"              # a line the program printed
#   e2e_screenshot start                # -> $E2E_OUT/start.png
#   e2e_expect_pixel start 10 10 FF0000 # client (10, 10) of the window
#   e2e_pixels start 10,10 20,20        # many colours from one reading
#   e2e_wait_region_still board 10 10 580 580   # the board stopped moving
#   e2e_expect_no_frames 100 "at rest"  # nothing presented over 100 of its ticks, no polling
#   e2e_expect_cpu_below 25             # the program does not spin (% of one core)
#   e2e_click 400 300                   # left click at client (400, 300), confirmed
#   e2e_key Escape                      # an X key name (xdotool), confirmed
#   e2e_press 300 5 mousedown 1         # buttons at a client point, confirmed
#   e2e_input mouseup 1                 # any xdotool input, confirmed
#   e2e_pointer_ready_at 640 360        # the pointer taken at a display point
#   e2e_wm_close                        # the window manager's close, confirmed
#   e2e_kill_window_manager             # openbox dies under the program
#   e2e_slow_window_manager             # openbox acts late (e2e_prompt_window_manager)
#   e2e_wait_exit                       # sets E2E_EXIT_CODE
#   e2e_kill_display                    # the X server dies under the program
#   e2e_start_wayland                   # weston in the X display; programs use it
#   e2e_start_xwayland                  # the same with its X server; programs use that
#   e2e_start_weston [options]          # weston alone (the two above start it)
#   e2e_start_sway [xwayland]           # sway instead, native or its Xwayland
#   e2e_start_mutter                    # GNOME's mutter instead (native)
#   e2e_wait_wayland_window 800 600     # sets E2E_WINDOW_X/Y from the screen
#   e2e_kill_compositor                 # weston dies under the program
#
# Everything started is stopped when the script exits (e2e_cleanup runs on
# EXIT). A failed check prints why and exits 1. Every wait is for a condition
# and has a deadline in wall-clock seconds, so that a busy machine only makes
# it slower; by default E2E_WAIT_SECONDS, a bound for a hang, not for speed.
# The program reports its ticks, presented frames, waits and events (under
# PLK_REPORT_FRAMES); spans that must be long enough for
# something to happen are counted in its ticks, which a starved program cannot
# skip. Input through the window system is confirmed by the program: its
# pointer first enters where the input goes until the program took that
# motion, and the input is done once the count of events it handled rose (a
# key not taken is sent again). Times and the tools whose output is read do
# not depend on the locale. Requires Xvfb, xdotool, ImageMagick, xdpyinfo and
# our e2e_pixels (beside the output folder, or named by E2E_PIXELS).

E2E_OUT=""
E2E_LOG=""
E2E_XVFB_PID=""
# The nested compositor (weston, sway or mutter: E2E_COMPOSITOR), and the
# session bus that mutter needs.
E2E_COMPOSITOR_PID="" E2E_COMPOSITOR="" E2E_DBUS_PID=""
E2E_WAYLAND_DIR=""
# The X display weston's Xwayland serves, which programs use once it runs.
E2E_XWAYLAND_DISPLAY=""
# The video driver of the programs started (Wayland once weston runs).
E2E_VIDEO_DRIVER=x11
# Their audio driver: SDL's silent one, or "" for SDL's own choice (the sound
# server's, once sound_server.sh started one).
E2E_AUDIO_DRIVER=dummy
# A test that cannot run here ends with this code (CTest's SKIP_RETURN_CODE).
readonly E2E_SKIP_CODE=77
E2E_WM_PID=""
E2E_PROGRAM_PID=""
E2E_WINDOW=""
E2E_SCREEN_W=0
E2E_SCREEN_H=0
E2E_PIXELS_TOOL=""
E2E_REGION_SUM=""
E2E_IDLE_FD=""
# From the program's last frame report.
E2E_TICK=0 E2E_MS=0 E2E_FRAMES=0 E2E_WAITS=0 E2E_EVENTS=0
E2E_LOG_START=0  # lines of the log before the program started
# How long a wait waits by default: what the program or the window manager is
# to do may take this long on a busy machine before it counts as never done.
readonly E2E_WAIT_SECONDS=60

# ImageMagick's own converter; another "convert" may come first on PATH.
E2E_CONVERT=$(command -v convert-im6.q16 || command -v convert)
# It runs in the C locale: under a Turkish one it finds no "info:" format
# (there "i" has another upper case than "I") and writes a file of that name.
e2e_convert() { LC_ALL=C "$E2E_CONVERT" "$@"; }

e2e_fail() {
  echo "E2E FAIL: $*" >&2
  if [ -n "$E2E_LOG" ] && [ -s "$E2E_LOG" ]; then
    echo "--- program output (frame reports left out) ---" >&2
    grep -v '^frames: tick=' "$E2E_LOG" >&2
  fi
  exit 1
}

e2e_skip() {
  echo "E2E SKIP: $*"
  exit "$E2E_SKIP_CODE"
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
  E2E_PIXELS_TOOL=${E2E_PIXELS:-$(dirname "$E2E_OUT")/e2e_pixels}
  [ -x "$E2E_PIXELS_TOOL" ] || e2e_fail "no pixel reader at $E2E_PIXELS_TOOL (build e2e_pixels)"
  # A pipe nobody writes to: reading it with a timeout is a sleep that starts
  # no process (on a busy machine every process start is slow).
  rm -f "$E2E_OUT/idle.fifo"
  mkfifo "$E2E_OUT/idle.fifo" || e2e_fail "cannot make $E2E_OUT/idle.fifo"
  exec {E2E_IDLE_FD}<> "$E2E_OUT/idle.fifo"
}

e2e_sleep() { # seconds
  read -r -t "$1" -u "$E2E_IDLE_FD" _ || true
}

# Wall-clock microseconds in E2E_NOW_US: EPOCHREALTIME's digits only, as the
# locale may write its decimal mark as a comma (a number whose arithmetic
# would end the command, its "|| e2e_fail" too). Its seconds start the
# digits, so they never read as octal.
e2e_clock() {
  E2E_NOW_US=${EPOCHREALTIME//[![:digit:]]/}
}

# Runs the command again and again until it succeeds; false when `seconds`
# (a whole number) of wall-clock time passed first.
e2e_until() { # seconds command [arguments...]
  [[ $1 =~ ^[0-9]+$ ]] || { echo "E2E: e2e_until's bound '$1' is no whole number" >&2; return 2; }
  local deadline
  e2e_clock
  deadline=$((E2E_NOW_US + 10#$1 * 1000000))
  shift
  until "$@"; do
    e2e_clock
    ((E2E_NOW_US < deadline)) || return 1
    e2e_sleep 0.05
  done
}

# e2e_until for a condition on screenshot `name`, taken again and again; the
# last one is kept as a PNG to look at, whether the condition came or not
# (only when it did not with E2E_PNG_ONLY_ON_FAILURE=1).
e2e_until_shot() { # name seconds command [arguments...]
  local name=$1 status=0
  shift
  e2e_until "$@" || status=1
  [ "$status" = 0 ] && [ "${E2E_PNG_ONLY_ON_FAILURE:-}" = 1 ] || e2e_png "$name"
  return "$status"
}

# A program that does not end when asked (stuck in a modal box, say) is
# killed after E2E_WAIT_SECONDS, and the test fails saying so.
e2e_stop_program() {
  kill "$E2E_PROGRAM_PID" 2> /dev/null
  if e2e_until "$E2E_WAIT_SECONDS" e2e_program_ended; then
    wait "$E2E_PROGRAM_PID" 2> /dev/null
    return 0
  fi
  kill -KILL "$E2E_PROGRAM_PID" 2> /dev/null
  wait "$E2E_PROGRAM_PID" 2> /dev/null
  echo "E2E FAIL: the program did not end within ${E2E_WAIT_SECONDS}s of SIGTERM; killed" >&2
  return 1
}

e2e_cleanup() {
  local code=$?
  if [ -n "$E2E_PROGRAM_PID" ] && kill -0 "$E2E_PROGRAM_PID" 2> /dev/null; then
    e2e_stop_program || [ "$code" != 0 ] || code=1
  fi
  e2e_prompt_window_manager
  if [ -n "$E2E_WM_PID" ]; then
    kill "$E2E_WM_PID" 2> /dev/null
    wait "$E2E_WM_PID" 2> /dev/null
  fi
  # A compositor that died already (a test's failure) leaves the rest to stop.
  if [ -n "$E2E_COMPOSITOR_PID" ]; then
    kill -TERM "$E2E_COMPOSITOR_PID" 2> /dev/null
    wait "$E2E_COMPOSITOR_PID" 2> /dev/null
  fi
  if [ -n "$E2E_DBUS_PID" ]; then
    kill "$E2E_DBUS_PID" 2> /dev/null
    wait "$E2E_DBUS_PID" 2> /dev/null
  fi
  [ -z "$E2E_WAYLAND_DIR" ] || rm -rf "$E2E_WAYLAND_DIR"
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2> /dev/null
    wait "$E2E_XVFB_PID" 2> /dev/null
  fi
  e2e_remove_stale_display_sockets
  exit "$code"
}

# An X server killed with its compositor (Xwayland under a killed weston)
# can leave its socket with no lock, or a lock naming a process gone: weston's
# Xwayland then takes that display and crashes, and another user cannot
# remove the file. Ours only; a live server's lock names it.
e2e_remove_stale_display_sockets() {
  local socket number owner
  for socket in /tmp/.X11-unix/X*; do
    [ -S "$socket" ] && [ -O "$socket" ] || continue
    number=${socket##*/X}
    owner=""
    read -r owner 2> /dev/null < "/tmp/.X$number-lock"
    [[ $owner =~ ^[0-9]+$ ]] && kill -0 "$owner" 2> /dev/null && continue
    rm -f "$socket"
    [ -z "$owner" ] || rm -f "/tmp/.X$number-lock"
  done
}

# Xvfb picks a free display itself and writes its number when it is ready.
e2e_start_display() { # [width height [depth]]
  local width=${1:-1024} height=${2:-768} depth=${3:-24}
  E2E_SCREEN_W=$width
  E2E_SCREEN_H=$height
  local fifo="$E2E_OUT/display.fifo"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x$depth" -nolisten tcp -noreset \
    3> "$fifo" 2> "$E2E_OUT/xvfb.log" &
  E2E_XVFB_PID=$!
  local number
  if ! read -r -t "$E2E_WAIT_SECONDS" number < "$fifo" || [ -z "$number" ]; then
    e2e_fail "Xvfb did not start (see $E2E_OUT/xvfb.log)"
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  xdpyinfo > /dev/null 2>&1 || e2e_fail "display $DISPLAY does not answer"
}

# Xorg with its dummy video driver instead of Xvfb: a display with modes
# (the size asked for and 800x600, the game's) that a program could switch.
# It runs as a plain process on a free display with its own config and log,
# sharing the console's VT so that it switches none. Skips the test where it
# cannot start.
e2e_start_xorg() { # width height
  command -v Xorg > /dev/null || e2e_skip "Xorg is not installed (package xserver-xorg-core)"
  E2E_SCREEN_W=$1
  E2E_SCREEN_H=$2
  local config="$E2E_OUT/xorg.conf" fifo="$E2E_OUT/display.fifo" number
  printf '%s\n' 'Section "ServerFlags"' '  Option "AutoAddDevices" "false"' \
    '  Option "DontVTSwitch" "true"' 'EndSection' \
    'Section "Device"' '  Identifier "card"' '  Driver "dummy"' '  VideoRam 16384' 'EndSection' \
    'Section "Monitor"' '  Identifier "monitor"' '  HorizSync 28.0-80.0' \
    '  VertRefresh 48.0-75.0' 'EndSection' \
    'Section "Screen"' '  Identifier "screen"' '  Device "card"' '  Monitor "monitor"' \
    '  DefaultDepth 24' '  SubSection "Display"' '    Depth 24' \
    "    Modes \"$1x$2\" \"800x600\"" '  EndSubSection' 'EndSection' > "$config"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$config" -logfile "$E2E_OUT/xorg.log" -noreset -nolisten tcp \
    -sharevts -novtswitch 3> "$fifo" > "$E2E_OUT/xorg.out" 2>&1 &
  E2E_XVFB_PID=$!
  if ! read -r -t "$E2E_WAIT_SECONDS" number < "$fifo" || [ -z "$number" ]; then
    kill "$E2E_XVFB_PID" 2> /dev/null
    wait "$E2E_XVFB_PID" 2> /dev/null
    E2E_XVFB_PID=""
    e2e_skip "Xorg could not start a display with its dummy driver:" \
      "$(grep -m 1 '(EE)' "$E2E_OUT/xorg.log" 2> /dev/null || tail -n 1 "$E2E_OUT/xorg.out")"
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  xdpyinfo > /dev/null 2>&1 || e2e_fail "display $DISPLAY does not answer"
  [ "$(e2e_display_mode)" = "$1x$2" ] || e2e_fail "Xorg started in mode $(e2e_display_mode), not $1x$2"
}

# The mode of the display's first connected output, as xrandr has it now.
e2e_display_mode() {
  LC_ALL=C xrandr --current 2> /dev/null |
    sed -n 's/^[^ ]* connected \(primary \)\{0,1\}\([0-9]*x[0-9]*\)+.*/\2/p' | head -n 1
}

# Ends the display under the program, as a crashed or killed X server does;
# the cleanup then has no display left to stop.
e2e_kill_display() { # [signal]
  kill "-${1:-KILL}" "$E2E_XVFB_PID" 2> /dev/null || e2e_fail "the display was already gone"
  wait "$E2E_XVFB_PID" 2> /dev/null
  e2e_remove_dead_display_files
  E2E_XVFB_PID=""
}

# A killed X server leaves its socket and lock file behind. Xvfb clears such
# leftovers, but weston's Xwayland, finding the socket of a free display
# number taken, starts no X server at all (and weston 10 then crashes), and a
# user cannot remove another's. Removed while the lock still names our server.
e2e_remove_dead_display_files() {
  local number=${DISPLAY#:} owner
  # The error's redirection first: it then covers the lock's.
  read -r owner 2> /dev/null < "/tmp/.X$number-lock" || return 0
  [ "$owner" = "$E2E_XVFB_PID" ] || return 0
  rm -f "/tmp/.X11-unix/X$number" "/tmp/.X$number-lock"
}

# The compositor and the window manager run in sessions of their own, as
# tests stop them (SIGSTOP): in the test's process group, a stopped one gets
# SIGHUP from the kernel when an exit leaves that group orphaned (ctest's
# group, once the shell that started ctest ends). setsid keeps the PID: a
# background job of a script leads no group, so it does not fork.

# Wayland: weston nested in the X display with its X11 backend (its headless
# one has no input seat, without which SDL's Wayland driver cannot start). Its
# output window stands at 0,0 of the display, so screenshots, the pointer and
# the keyboard of the display reach what it composes; it is E2E_WAYLAND_MARGIN
# pixels narrower and lower than the display, as weston takes the pointer only
# when it enters its window: from E2E_OUTSIDE_X,E2E_OUTSIDE_Y (e2e_pointer_ready).
# Programs started afterwards use it. Skips the test where weston is missing
# or cannot start. Keys reach it once it has the X focus (e2e_key):
# E2E_WINDOW is its window.
readonly E2E_WAYLAND_MARGIN=64
E2E_OUTSIDE_X=0 E2E_OUTSIDE_Y=0
# The size of weston's output, which a full screen there covers.
E2E_OUTPUT_W=0 E2E_OUTPUT_H=0
# The compositor's output window on the display: weston's by its class, the
# others' as the one window there (they give it no name, or not the same).
e2e_compositor_window() {
  if [ "$E2E_COMPOSITOR" = weston ]; then
    xdotool search --onlyvisible --class '^Weston Compositor$' 2> /dev/null
    return
  fi
  local root window
  root=$(xwininfo -root 2> /dev/null) || return 1
  [[ $root =~ Window\ id:\ (0x[0-9a-f]+) ]] || return 1
  root=$((BASH_REMATCH[1]))
  for window in $(xdotool search --maxdepth 1 --onlyvisible --name '' 2> /dev/null); do
    [ "$window" = "$root" ] || { echo "$window"; return 0; }
  done
  return 1
}
e2e_wayland_ready() {
  kill -0 "$E2E_COMPOSITOR_PID" 2> /dev/null && [ -S "$E2E_WAYLAND_DIR/$WAYLAND_DISPLAY" ] &&
    E2E_WINDOW=$(e2e_compositor_window) && [ -n "$E2E_WINDOW" ]
}
# A runtime folder of its own (0700, as the protocol wants), short enough for
# the socket's path (107 bytes); the output's size and the point outside it.
e2e_wayland_runtime() {
  if [ -z "$E2E_WAYLAND_DIR" ]; then
    E2E_WAYLAND_DIR=$(mktemp -d "${TMPDIR:-/tmp}/plk-wayland.XXXXXX")
    if [ "${#E2E_WAYLAND_DIR}" -gt 80 ]; then
      rm -rf "$E2E_WAYLAND_DIR"
      E2E_WAYLAND_DIR=$(mktemp -d /tmp/plk-wayland.XXXXXX)
    fi
  fi
  [ -d "$E2E_WAYLAND_DIR" ] || e2e_fail "cannot make a runtime folder for the compositor"
  export XDG_RUNTIME_DIR=$E2E_WAYLAND_DIR WAYLAND_DISPLAY=wayland-plk-$$
  E2E_OUTSIDE_X=$((E2E_SCREEN_W - E2E_WAYLAND_MARGIN / 2))
  E2E_OUTSIDE_Y=$((E2E_SCREEN_H - E2E_WAYLAND_MARGIN / 2))
  E2E_OUTPUT_W=$((E2E_SCREEN_W - E2E_WAYLAND_MARGIN)) E2E_OUTPUT_H=$((E2E_SCREEN_H - E2E_WAYLAND_MARGIN))
}
# Waits for the compositor started last to serve on WAYLAND_DISPLAY; skips
# the test where it never does, with the last line of its log. The X focus
# stays on its window from then on: left to follow the pointer, it would
# leave as the pointer does, and weston, when it comes back, gives the
# keyboard to the surface it had before, which may be none.
e2e_compositor_serves() { # log
  if ! e2e_until 30 e2e_wayland_ready; then
    e2e_kill_compositor TERM
    e2e_skip "$E2E_COMPOSITOR could not start a compositor on $DISPLAY: $(tail -n 1 "$1")"
  fi
  e2e_focus_window
}
e2e_start_weston() { # [weston options...]
  command -v weston > /dev/null || e2e_skip "weston is not installed: no Wayland compositor to test under"
  e2e_wayland_runtime
  E2E_COMPOSITOR=weston
  setsid weston --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" \
    --width="$E2E_OUTPUT_W" --height="$E2E_OUTPUT_H" \
    --idle-time=0 "$@" > "$E2E_OUT/weston.log" 2>&1 &
  E2E_COMPOSITOR_PID=$!
  e2e_compositor_serves "$E2E_OUT/weston.log"
}
e2e_start_wayland() {
  e2e_start_weston
  E2E_VIDEO_DRIVER=wayland
}

# Xwayland, as a Wayland desktop runs X11 programs: weston as above with its X
# server, whose display weston names in its log. Sets E2E_XWAYLAND_DISPLAY
# (":N") once that display answers with weston's window manager on it;
# programs started afterwards run there with the x11 driver (WAYLAND_DISPLAY
# set as well, as in a desktop session), while the harness's own tools keep
# to the Xvfb display. Windows are found as under Wayland
# (e2e_wait_wayland_window) and clicked at display points. Skips the test
# where weston or Xwayland is missing or cannot start.
e2e_xwayland_named() {
  [[ $(< "$E2E_OUT/weston.log") =~ xserver\ listening\ on\ display\ (:[0-9]+) ]] &&
    E2E_XWAYLAND_DISPLAY=${BASH_REMATCH[1]}
}
e2e_xwayland_ready() {
  kill -0 "$E2E_COMPOSITOR_PID" 2> /dev/null &&
    DISPLAY=$E2E_XWAYLAND_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"
}
e2e_start_xwayland() {
  command -v Xwayland > /dev/null || e2e_skip "Xwayland is not installed (package xwayland)"
  e2e_start_weston --xwayland
  if ! e2e_until 30 e2e_xwayland_named; then
    # It may have crashed on the way: it is ended, or reaped, here.
    kill -TERM "$E2E_COMPOSITOR_PID" 2> /dev/null
    wait "$E2E_COMPOSITOR_PID" 2> /dev/null
    E2E_COMPOSITOR_PID=""
    e2e_skip "weston started no Xwayland display:" \
      "$(grep -m 1 'failed to bind to /' "$E2E_OUT/weston.log" || tail -n 1 "$E2E_OUT/weston.log")"
  fi
  # Weston starts its X server on the first connection: the check makes one.
  e2e_until "$E2E_WAIT_SECONDS" e2e_xwayland_ready ||
    e2e_fail "weston's Xwayland $E2E_XWAYLAND_DISPLAY did not answer with its window manager:" \
      "$(tail -n 1 "$E2E_OUT/weston.log")"
  E2E_VIDEO_DRIVER=x11
}

# Sway as weston above, on wlroots' X11 back end with its software renderer,
# its wallpaper one colour (E2E_SWAY_BACKGROUND), with its Xwayland when asked
# ("xwayland": E2E_XWAYLAND_DISPLAY as from e2e_start_xwayland, which sway
# gives its clients in DISPLAY). It names its own socket (wayland-N), and its
# IPC socket, for swaymsg, is E2E_SWAYSOCK. Sway refuses to run as root: there
# it runs in a user namespace of its own, as another user of the same files.
# Skips the test where sway is missing or cannot start.
readonly E2E_SWAY_BACKGROUND=204060
E2E_SWAYSOCK=""
e2e_sway_sockets() {
  local socket
  for socket in "$E2E_WAYLAND_DIR"/wayland-* "$E2E_WAYLAND_DIR"/sway-ipc.*.sock; do
    [ -S "$socket" ] || continue
    case ${socket##*/} in
      wayland-*) export WAYLAND_DISPLAY=${socket##*/} ;;
      *) E2E_SWAYSOCK=$socket ;;
    esac
  done
  [ -n "$E2E_SWAYSOCK" ]
}
e2e_sway_named() {
  [ -s "$E2E_OUT/sway-display" ] && read -r E2E_XWAYLAND_DISPLAY < "$E2E_OUT/sway-display"
}
e2e_start_sway() { # [xwayland]
  command -v sway > /dev/null || e2e_skip "sway is not installed (package sway)"
  local xwayland=disable as_other_user=()
  if [ "${1:-}" = xwayland ]; then
    command -v Xwayland > /dev/null || e2e_skip "Xwayland is not installed (package xwayland)"
    xwayland=enable
  fi
  e2e_wayland_runtime
  unset WAYLAND_DISPLAY
  E2E_COMPOSITOR=sway
  rm -f "$E2E_OUT/sway-display"
  {
    echo "output * resolution ${E2E_OUTPUT_W}x$E2E_OUTPUT_H position 0 0" \
      "bg #$E2E_SWAY_BACKGROUND solid_color"
    echo "xwayland $xwayland"
    [ "$xwayland" = disable ] || echo "exec printenv DISPLAY > '$E2E_OUT/sway-display'"
  } > "$E2E_OUT/sway.config"
  [ "$(id -u)" != 0 ] || as_other_user=(unshare --user --map-user=1 --map-group=1)
  WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setsid "${as_other_user[@]}" sway --config "$E2E_OUT/sway.config" > "$E2E_OUT/sway.log" 2>&1 &
  E2E_COMPOSITOR_PID=$!
  e2e_until 30 e2e_sway_sockets || export WAYLAND_DISPLAY=wayland-none
  e2e_compositor_serves "$E2E_OUT/sway.log"
  E2E_VIDEO_DRIVER=wayland
  [ "$xwayland" = enable ] || return 0
  e2e_until 30 e2e_sway_named || e2e_skip "sway named no Xwayland display: $(tail -n 1 "$E2E_OUT/sway.log")"
  e2e_until "$E2E_WAIT_SECONDS" e2e_xwayland_ready ||
    e2e_fail "sway's Xwayland $E2E_XWAYLAND_DISPLAY did not answer with its window manager:" \
      "$(tail -n 1 "$E2E_OUT/sway.log")"
  E2E_VIDEO_DRIVER=x11
}

# GNOME's mutter nested the same way (its output's size through its dummy
# monitors), native Wayland alone, on a session bus of its own, which it
# needs. Skips the test where mutter is missing or cannot start.
e2e_start_mutter() {
  command -v mutter > /dev/null || e2e_skip "mutter is not installed (package mutter)"
  command -v dbus-daemon > /dev/null || e2e_skip "dbus-daemon is not installed: mutter needs a session bus"
  e2e_wayland_runtime
  E2E_COMPOSITOR=mutter
  local address=""
  rm -f "$E2E_OUT/dbus.address"
  dbus-daemon --session --nofork --print-address=3 3> "$E2E_OUT/dbus.address" \
    > "$E2E_OUT/dbus.log" 2>&1 &
  E2E_DBUS_PID=$!
  e2e_until 30 test -s "$E2E_OUT/dbus.address" && read -r address < "$E2E_OUT/dbus.address"
  [ -n "$address" ] || e2e_skip "no session bus for mutter: $(tail -n 1 "$E2E_OUT/dbus.log")"
  DBUS_SESSION_BUS_ADDRESS=$address MUTTER_DEBUG_DUMMY_MODE_SPECS=${E2E_OUTPUT_W}x$E2E_OUTPUT_H \
    setsid mutter --nested --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" \
    > "$E2E_OUT/mutter.log" 2>&1 &
  E2E_COMPOSITOR_PID=$!
  e2e_compositor_serves "$E2E_OUT/mutter.log"
  E2E_VIDEO_DRIVER=wayland
}

# Ends the compositor under the program (KILL: as a crash does).
e2e_kill_compositor() { # [signal]
  kill "-${1:-KILL}" "$E2E_COMPOSITOR_PID" 2> /dev/null || e2e_fail "the compositor was already gone"
  wait "$E2E_COMPOSITOR_PID" 2> /dev/null
  E2E_COMPOSITOR_PID=""
}

# A Wayland window's place is known neither to its client nor to any tool:
# it is found in a screenshot, as the box of the pixels of a colour that the
# window's edges show. Waits until that box has the window's size; sets
# E2E_WINDOW_X and E2E_WINDOW_Y to its corner on the display, E2E_WINDOW_W
# and E2E_WINDOW_H to its size.
e2e_wayland_window_is() { # width height RRGGBB
  local box left top right bottom
  box=$("$E2E_PIXELS_TOOL" --grab "$E2E_OUT/wayland.rgb" "$E2E_SCREEN_W" 0 0 bounds "$3")
  [[ $box =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] || return 1
  read -r left top right bottom <<< "$box"
  [ "$((right - left + 1))x$((bottom - top + 1))" = "$1x$2" ] || return 1
  E2E_WINDOW_X=$left E2E_WINDOW_Y=$top E2E_WINDOW_W=$1 E2E_WINDOW_H=$2
}
e2e_wait_wayland_window() { # width height RRGGBB [timeout seconds]
  e2e_until "${4:-60}" e2e_wayland_window_is "$1" "$2" "$3" ||
    e2e_fail "no $1x$2 window edged with $3 on the display after ${4:-60}s"
}

# A desktop has a window manager, and full screen is asked of it: without one
# the window keeps its size whatever the program asks. One that runs: the
# window the root names names itself (a killed one leaves the root's word).
e2e_wm_check_window() { # [window]: the window that names itself a manager's
  xprop ${1:+-id "$1"} ${1:--root} _NET_SUPPORTING_WM_CHECK 2> /dev/null |
    sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
e2e_wm_ready() {
  local named
  named=$(e2e_wm_check_window) && [ -n "$named" ] && [ "$(e2e_wm_check_window "$named")" = "$named" ]
}
e2e_start_window_manager() { # [openbox arguments...]
  command -v openbox > /dev/null || e2e_fail "openbox is not installed"
  setsid openbox --sm-disable "$@" > "$E2E_OUT/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_until "$E2E_WAIT_SECONDS" e2e_wm_ready ||
    e2e_fail "openbox did not start (see $E2E_OUT/openbox.log)"
}

# Ends the window manager under the program (KILL: as a crash does); its word
# on the root window stays.
e2e_kill_window_manager() { # [signal]
  kill "-${1:-KILL}" "$E2E_WM_PID" 2> /dev/null || e2e_fail "the window manager was already gone"
  wait "$E2E_WM_PID" 2> /dev/null
  E2E_WM_PID=""
}

# The window manager acts late on what it is asked, as on a busy machine: it
# runs 3 ms in every 100 ms (longer than SDL waits for a window to move) until
# e2e_prompt_window_manager.
E2E_WM_SLOWER_PID=""
e2e_slow_window_manager() {
  (
    trap 'kill -CONT "$E2E_WM_PID"; exit 0' TERM
    while :; do
      kill -STOP "$E2E_WM_PID" && e2e_sleep 0.1 && kill -CONT "$E2E_WM_PID" && e2e_sleep 0.003 || exit 0
    done
  ) &
  E2E_WM_SLOWER_PID=$!
}
e2e_prompt_window_manager() {
  [ -n "$E2E_WM_SLOWER_PID" ] || return 0
  kill -TERM "$E2E_WM_SLOWER_PID" 2> /dev/null
  wait "$E2E_WM_SLOWER_PID" 2> /dev/null
  E2E_WM_SLOWER_PID=""
  [ -z "$E2E_WM_PID" ] || kill -CONT "$E2E_WM_PID" 2> /dev/null
}

e2e_start_program() { # work_dir command [arguments...]
  local dir=$1
  shift
  local lines
  mapfile -t lines < "$E2E_LOG"
  E2E_LOG_START=${#lines[@]}
  # The unit tests' headless video and audio drivers must not leak in here.
  (cd "$dir" && if [ -n "$E2E_AUDIO_DRIVER" ]; then export SDL_AUDIODRIVER=$E2E_AUDIO_DRIVER
    else unset SDL_AUDIODRIVER; fi &&
    DISPLAY=${E2E_XWAYLAND_DISPLAY:-$DISPLAY} SDL_VIDEODRIVER=$E2E_VIDEO_DRIVER \
    PLK_REPORT_FRAMES=1 exec "$@") \
    >> "$E2E_LOG" 2>&1 &
  E2E_PROGRAM_PID=$!
}

e2e_window_geometry() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$E2E_WINDOW") || return 1
  local key value
  while IFS='=' read -r key value; do
    case $key in
      X) E2E_WINDOW_X=$value ;;
      Y) E2E_WINDOW_Y=$value ;;
      WIDTH) E2E_WINDOW_W=$value ;;
      HEIGHT) E2E_WINDOW_H=$value ;;
    esac
  done <<< "$geometry"
}

e2e_program_alive() { # what the program was waited for
  kill -0 "$E2E_PROGRAM_PID" 2> /dev/null || e2e_fail "program ended before $1"
}

# The program's message boxes bear its name too: a dialog is not its window.
e2e_window_found() { # title
  e2e_program_alive "its window showed"
  local found
  for found in $(xdotool search --onlyvisible --name "^${1}\$" 2> /dev/null); do
    xprop -id "$found" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && continue
    E2E_WINDOW=$found
    return 0
  done
  E2E_WINDOW=""
  return 1
}

e2e_wait_window() { # title [timeout seconds]
  local title=$1 timeout=${2:-$E2E_WAIT_SECONDS}
  e2e_until "$timeout" e2e_window_found "$title" \
    || e2e_fail "no visible window titled '$title' after ${timeout}s"
  e2e_window_geometry || e2e_fail "no geometry for window $E2E_WINDOW"
}

e2e_geometry_is() { # width height [x y]
  e2e_window_geometry || return 1
  [ "${E2E_WINDOW_W}x$E2E_WINDOW_H" = "$1x$2" ] || return 1
  [ -z "${3:-}" ] || [ "$E2E_WINDOW_X,$E2E_WINDOW_Y" = "$3,$4" ] || return 1
  # Without a place, a window the display shows whole: the manager may have
  # resized it and not moved it yet.
  [ -n "${3:-}" ] || { [ "$E2E_WINDOW_X" -ge 0 ] && [ "$E2E_WINDOW_Y" -ge 0 ] &&
    [ $((E2E_WINDOW_X + E2E_WINDOW_W)) -le "$E2E_SCREEN_W" ] &&
    [ $((E2E_WINDOW_Y + E2E_WINDOW_H)) -le "$E2E_SCREEN_H" ]; }
}

# Waits until the window has the size (and the place, when given, else any
# place where it is seen whole); sets the geometry variables. The window
# manager may size and move it in two steps.
e2e_wait_geometry() { # width height timeout-seconds [x y]
  e2e_until "$3" e2e_geometry_is "$1" "$2" "${4:-}" "${5:-}" ||
    e2e_fail "window at $E2E_WINDOW_X,$E2E_WINDOW_Y ${E2E_WINDOW_W}x$E2E_WINDOW_H, not ${4:+$4,$5 }$1x$2"
}

e2e_logged() { # text, printed by the program started last
  local lines
  mapfile -t lines < "$E2E_LOG"
  [[ "${lines[*]:E2E_LOG_START}" == *"$1"* ]] && return 0
  e2e_program_alive "printing '$1'"
  return 1
}

e2e_wait_log() { # text [timeout seconds]
  e2e_until "${2:-$E2E_WAIT_SECONDS}" e2e_logged "$1" || e2e_fail "program never printed '$1'"
}

# The display's pixels as raw RGB bytes to read from: $E2E_OUT/name.rgb.
e2e_grab() { # name
  "$E2E_PIXELS_TOOL" --grab "$E2E_OUT/$1.rgb" "$E2E_SCREEN_W" 0 0 || e2e_fail "screenshot $1 failed"
}

# The same as a PNG to look at: $E2E_OUT/name.png.
e2e_png() { # name
  e2e_convert -size "${E2E_SCREEN_W}x$E2E_SCREEN_H" -depth 8 "rgb:$E2E_OUT/$1.rgb" \
    "$E2E_OUT/$1.png" || e2e_fail "screenshot $1 could not be written"
}

e2e_screenshot() { # name -> $E2E_OUT/name.png (the whole display) and name.rgb
  e2e_grab "$1"
  e2e_png "$1"
}

# Asks e2e_pixels about screenshot `name`, in client pixels of the window
# found by e2e_wait_window; e2e_grab_read takes the screenshot in the same call.
e2e_read_pixels() { # name command [arguments...]
  local name=$1
  shift
  "$E2E_PIXELS_TOOL" "$E2E_OUT/$name.rgb" "$E2E_SCREEN_W" "$E2E_WINDOW_X" "$E2E_WINDOW_Y" "$@" \
    || e2e_fail "cannot read $* from $name.rgb"
}
e2e_grab_read() { # name command [arguments...]
  local name=$1
  shift
  "$E2E_PIXELS_TOOL" --grab "$E2E_OUT/$name.rgb" "$E2E_SCREEN_W" "$E2E_WINDOW_X" "$E2E_WINDOW_Y" "$@" \
    || e2e_fail "cannot take screenshot $name and read $* from it"
}

# The colours (RRGGBB, upper case) of many client points of screenshot `name`,
# one a line, "-" for a point outside the display.
e2e_pixels() { # name x,y [x,y...]
  local name=$1
  shift
  e2e_read_pixels "$name" at "$@"
}

# The colour of one client point; nothing outside the display.
e2e_pixel() { # name x y
  local colour
  colour=$(e2e_pixels "$1" "$2,$3")
  [ "$colour" = "-" ] || echo "$colour"
}

# A checksum of a client region of screenshot `name` (inside the display).
e2e_region_sum() { # name x y width height
  e2e_read_pixels "$1" sum "$2" "$3" "$4" "$5"
}

# How many pixels of a client region of screenshot `name` differ from the
# same region of screenshot `other`, or from its region at (other x, other y).
e2e_pixels_differing() { # name x y width height other [other-x other-y]
  e2e_read_pixels "$1" differ "$E2E_OUT/$6.rgb" "$2" "$3" "$4" "$5" "${7:-$2}" "${8:-$3}"
}

# How many pixels of a client region lie within `tolerance` of the colour in
# each channel.
e2e_count_near() { # name x y width height RRGGBB tolerance
  e2e_read_pixels "$1" count "$2" "$3" "$4" "$5" "$6" "$7"
}

e2e_expect_pixel() { # name x y RRGGBB
  local got
  got=$(e2e_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || e2e_fail "$1.png at client ($2, $3): expected $4, got ${got:-nothing}"
}

e2e_shot_pixel_is() { # name x y RRGGBB
  [ "$(e2e_grab_read "$1" at "$2,$3")" = "$4" ]
}

# Waits until screenshot `name`, taken again and again, shows the colour at
# client (x, y): the program draws in its own time.
e2e_wait_pixel() { # name x y RRGGBB [timeout seconds]
  e2e_until_shot "$1" "${5:-$E2E_WAIT_SECONDS}" e2e_shot_pixel_is "$1" "$2" "$3" "$4" ||
    e2e_expect_pixel "$1" "$2" "$3" "$4"
}

e2e_shot_region_differs() { # name x y width height sum
  E2E_REGION_SUM=$(e2e_grab_read "$1" sum "$2" "$3" "$4" "$5")
  [ "$E2E_REGION_SUM" != "$6" ]
}

# Takes screenshot `name` again and again until the client region shows
# something else than the checksum `sum` (from e2e_region_sum).
e2e_wait_region_change() { # name x y width height sum [timeout seconds]
  e2e_until_shot "$1" "${7:-$E2E_WAIT_SECONDS}" e2e_shot_region_differs "$@" \
    || e2e_fail "$1.png: client region $2 $3 $4 $5 did not change in ${7:-$E2E_WAIT_SECONDS}s"
}

e2e_shot_region_is() { # name x y width height sum
  ! e2e_shot_region_differs "$@"
}

# Takes screenshot `name` again and again until the client region shows the
# checksum `sum` again.
e2e_wait_region_sum() { # name x y width height sum [timeout seconds]
  e2e_until_shot "$1" "${7:-$E2E_WAIT_SECONDS}" e2e_shot_region_is "$@" \
    || e2e_fail "$1.png: client region $2 $3 $4 $5 did not come back in ${7:-$E2E_WAIT_SECONDS}s"
}

# Whether the client region shows the checksum `sum` in every screenshot taken
# over `milliseconds`: what blinks there shows in one of them.
e2e_region_keeps() { # name x y width height sum milliseconds
  local end status=0
  e2e_clock
  end=$((E2E_NOW_US + 10#$7 * 1000))
  while e2e_clock && ((E2E_NOW_US < end)); do
    e2e_shot_region_differs "$1" "$2" "$3" "$4" "$5" "$6" && status=1 && break
  done
  e2e_png "$1"
  return "$status"
}

# The program's last frame report: sets E2E_TICK, E2E_MS, E2E_FRAMES,
# E2E_WAITS and E2E_EVENTS; false before its first one (a program started
# earlier does not count).
e2e_read_report() {
  local lines i
  local pattern='^frames: tick=([0-9]+) ms=([0-9]+) presented=([0-9]+) waits=([0-9]+) events=([0-9]+)$'
  mapfile -t lines < "$E2E_LOG"
  for ((i = ${#lines[@]} - 1; i >= E2E_LOG_START; i--)); do
    if [[ ${lines[i]} =~ $pattern ]]; then
      E2E_TICK=${BASH_REMATCH[1]} E2E_MS=${BASH_REMATCH[2]} E2E_FRAMES=${BASH_REMATCH[3]}
      E2E_WAITS=${BASH_REMATCH[4]} E2E_EVENTS=${BASH_REMATCH[5]}
      return 0
    fi
  done
  return 1
}

e2e_report_after() { # tick
  e2e_read_report && [ "$E2E_TICK" -ge "$1" ] && return 0
  e2e_program_alive "it ticked"
  return 1
}

# Waits until the program has ticked at least `ticks` times more than its last
# report says now; the report it waited for is read (e2e_read_report).
e2e_wait_ticks() { # ticks [timeout seconds]
  local seconds=${2:-$E2E_WAIT_SECONDS}
  e2e_until "$seconds" e2e_read_report || e2e_fail "the program never reported its frames"
  local until=$((E2E_TICK + $1))
  e2e_until "$seconds" e2e_report_after "$until" \
    || e2e_fail "the program did not tick $1 times in ${seconds}s"
}

# Counts what the program does over `ticks` of its ticks; sets
# E2E_SPAN_TICKS, E2E_SPAN_MS (its own clock), E2E_SPAN_FRAMES (presented),
# E2E_SPAN_WAITS (its loop's waits for an event) and E2E_SPAN_EVENTS, and
# logs them.
e2e_count_frames() { # ticks what
  e2e_wait_ticks 0
  local tick=$E2E_TICK ms=$E2E_MS frames=$E2E_FRAMES waits=$E2E_WAITS events=$E2E_EVENTS
  e2e_wait_ticks "$1"
  E2E_SPAN_TICKS=$((E2E_TICK - tick)) E2E_SPAN_MS=$((E2E_MS - ms))
  E2E_SPAN_FRAMES=$((E2E_FRAMES - frames)) E2E_SPAN_WAITS=$((E2E_WAITS - waits))
  E2E_SPAN_EVENTS=$((E2E_EVENTS - events))
  echo "frames $2: $E2E_SPAN_FRAMES over $E2E_SPAN_TICKS ticks ($E2E_SPAN_MS ms)," \
    "$E2E_SPAN_WAITS waits, $E2E_SPAN_EVENTS events"
}

# A loop that sleeps waits once before each tick and once after each event;
# a busy machine makes it wait less (a late tick is due at once), never more.
# One that polls waits many times a tick. The bound leaves one wait a tick
# to spare.
readonly E2E_WAITS_PER_TICK=2

# The span counted last: the loop slept between its ticks and events.
e2e_expect_loop_sleeps() { # what
  local most=$((E2E_SPAN_TICKS * E2E_WAITS_PER_TICK + E2E_SPAN_EVENTS))
  [ "$E2E_SPAN_WAITS" -le "$most" ] \
    || e2e_fail "the loop waited $E2E_SPAN_WAITS times over $E2E_SPAN_TICKS ticks and" \
      "$E2E_SPAN_EVENTS events $1 (at most $most): it polls"
}

# Nothing presented over `ticks` of the program's ticks, and its loop slept:
# it rests.
e2e_expect_no_frames() { # ticks what
  e2e_count_frames "$1" "$2"
  [ "$E2E_SPAN_FRAMES" = 0 ] || e2e_fail "the program presented $E2E_SPAN_FRAMES frames $2"
  e2e_expect_loop_sleeps "$2"
}

# At least one frame over `ticks` ticks and no more than one every `period`
# milliseconds of the program's clock, plus one, and its loop slept: what
# blinks, and nothing else.
e2e_expect_frames_at_blink_rate() { # ticks period-ms what
  e2e_count_frames "$1" "$3"
  local most=$((E2E_SPAN_MS / $2 + 1))
  [ "$E2E_SPAN_FRAMES" -ge 1 ] || e2e_fail "the program presented no frame $3: nothing blinked"
  [ "$E2E_SPAN_FRAMES" -le "$most" ] \
    || e2e_fail "the program presented $E2E_SPAN_FRAMES frames $3 (at most $most)"
  e2e_expect_loop_sleeps "$3"
}

# A region has come to rest when two screenshots show it the same with the
# program ticking in between: the second waits for this many ticks past the
# last report, which comes every 5 ticks, so at least 5 lie between the shots.
readonly E2E_STILL_TICKS=10

e2e_shot_region_kept() { # name x y width height
  local before=$E2E_REGION_SUM
  e2e_wait_ticks "$E2E_STILL_TICKS"
  e2e_shot_region_differs "$@" "$before" && return 1
  return 0
}

# Takes screenshot `name` again and again until the client region is the same
# in two shots in a row with the program ticking in between: what moved there
# has come to rest. Sets E2E_REGION_SUM to the region's checksum.
e2e_wait_region_still() { # name x y width height [timeout seconds]
  E2E_REGION_SUM=$(e2e_grab_read "$1" sum "$2" "$3" "$4" "$5")
  e2e_until_shot "$1" "${6:-$E2E_WAIT_SECONDS}" e2e_shot_region_kept "$1" "$2" "$3" "$4" "$5" \
    || e2e_fail "$1.png: client region $2 $3 $4 $5 never held still in ${6:-$E2E_WAIT_SECONDS}s"
}

# Does something (a click, a key) that changes the client region, then waits
# until the region changed and came to rest; screenshot `name` shows it then.
e2e_act() { # name x y width height command [arguments...]
  local name=$1 x=$2 y=$3 w=$4 h=$5 before
  shift 5
  before=$(e2e_grab_read "$name" sum "$x" "$y" "$w" "$h")
  "$@"
  E2E_PNG_ONLY_ON_FAILURE=1 e2e_wait_region_change "$name" "$x" "$y" "$w" "$h" "$before"
  e2e_wait_region_still "$name" "$x" "$y" "$w" "$h"
}

# Input that the window system passes on (a press, a key, the window
# manager's close) is confirmed by the program: the events it handled, which
# its frame reports count, rise past the count of a report made after the
# last input was sent, so nothing sent before is still on its way into it.
# An input not taken while the program ticked this many times did not reach
# it (each tick it takes what waits for it first).
readonly E2E_INPUT_TICKS=60
E2E_INPUT_EVENTS=0 E2E_INPUT_TICK=0
e2e_input_baseline() {
  e2e_wait_ticks 5
  E2E_INPUT_EVENTS=$E2E_EVENTS E2E_INPUT_TICK=$E2E_TICK
}
# True once taken, or once the program ended (what the caller waits for then
# tells whether it was); false while neither.
e2e_input_settled() {
  e2e_program_ended && return 0
  e2e_read_report || return 1
  [ "$E2E_EVENTS" -gt "$E2E_INPUT_EVENTS" ] || [ "$E2E_TICK" -ge $((E2E_INPUT_TICK + E2E_INPUT_TICKS)) ]
}
# Whether the input sent since e2e_input_baseline was taken.
e2e_input_taken() {
  e2e_until "$E2E_WAIT_SECONDS" e2e_input_settled ||
    e2e_fail "the program neither took the input nor ticked in ${E2E_WAIT_SECONDS}s"
  e2e_program_ended || [ "$E2E_EVENTS" -gt "$E2E_INPUT_EVENTS" ]
}

# The pointer to a client point, so that the program receives its motion
# there: inside weston's window (Wayland and Xwayland) it comes from outside
# that window (which takes the pointer only as it enters), else from the
# pixel beside.
e2e_pointer_enters() { # x y in client pixels
  if [ -n "$E2E_COMPOSITOR_PID" ]; then
    e2e_pointer_enters_at $((E2E_WINDOW_X + $1)) $((E2E_WINDOW_Y + $2))
  else
    xdotool mousemove --window "$E2E_WINDOW" $(($1 + 1)) "$2" mousemove --window "$E2E_WINDOW" "$1" "$2"
  fi
}
e2e_pointer_enters_at() { # x y on the display
  if [ -n "$E2E_COMPOSITOR_PID" ]; then
    xdotool mousemove "$E2E_OUTSIDE_X" "$E2E_OUTSIDE_Y" mousemove $(($1 + 1)) "$2" mousemove "$1" "$2"
  else
    xdotool mousemove $(($1 + 1)) "$2" mousemove "$1" "$2"
  fi
}
e2e_pointer_taken() { # enter-command x y
  e2e_program_alive "it took the pointer"
  e2e_input_baseline
  "$1" "$2" "$3" && e2e_input_taken
}
# The pointer at a point with the program receiving it: it enters again
# until the program took its motion.
e2e_pointer_ready() { # x y in client pixels
  e2e_until "$E2E_WAIT_SECONDS" e2e_pointer_taken e2e_pointer_enters "$1" "$2" ||
    e2e_fail "the program received no pointer motion at ($1, $2) in ${E2E_WAIT_SECONDS}s"
}
e2e_pointer_ready_at() { # x y on the display
  e2e_until "$E2E_WAIT_SECONDS" e2e_pointer_taken e2e_pointer_enters_at "$1" "$2" ||
    e2e_fail "the program received no pointer motion at display ($1, $2) in ${E2E_WAIT_SECONDS}s"
}

# Input sent by xdotool, then a wait until the program took it.
e2e_input() { # xdotool commands...
  e2e_input_baseline
  xdotool "$@" || e2e_fail "xdotool $* failed"
  e2e_input_taken || e2e_fail "the program did not receive xdotool $*"
}

# Mouse buttons (xdotool's "click 1", "mousedown 1", ...) at a client point,
# once the program receives the pointer there; then a wait until it took them.
e2e_press() { # x y xdotool commands...
  e2e_pointer_ready "$1" "$2"
  e2e_input "${@:3}"
}

e2e_click() { # x y [button] in client pixels
  e2e_press "$1" "$2" click "${3:-1}"
}

# Whether the X focus is on the window; asked for again where it is not.
e2e_window_focused() {
  [ "$(xdotool getwindowfocus 2> /dev/null)" = "$E2E_WINDOW" ] && return 0
  xdotool windowfocus "$E2E_WINDOW" 2> /dev/null
  return 1
}
# Under Xwayland a key reaches the X window with the focus of weston's X
# server, which weston's window manager gives on a click, a while after it.
e2e_xwayland_focused() {
  local focus
  focus=$(DISPLAY=$E2E_XWAYLAND_DISPLAY xdotool getwindowfocus 2> /dev/null) &&
    DISPLAY=$E2E_XWAYLAND_DISPLAY xdotool search --pid "$E2E_PROGRAM_PID" 2> /dev/null |
    grep -qx "$focus"
}
e2e_focus_window() {
  e2e_until "$E2E_WAIT_SECONDS" e2e_window_focused ||
    e2e_fail "the window $E2E_WINDOW never took the X focus"
  if [ -n "$E2E_XWAYLAND_DISPLAY" ] && [ -n "$E2E_COMPOSITOR_PID" ] && [ -n "$E2E_PROGRAM_PID" ]; then
    e2e_until "$E2E_WAIT_SECONDS" e2e_xwayland_focused ||
      e2e_fail "the program's window never had the focus of $E2E_XWAYLAND_DISPLAY"
  fi
}

# A key sent (by `command...`) with the X focus on the window, until the
# program took it: one not taken in E2E_INPUT_TICKS ticks never reached it,
# and is sent once more.
e2e_key_taken() { # what command...
  local what=$1
  shift
  e2e_focus_window
  e2e_input_baseline
  "$@" || e2e_fail "$what failed"
  e2e_input_taken
}
e2e_send_key() { # what command...
  e2e_until "$E2E_WAIT_SECONDS" e2e_key_taken "$@" ||
    e2e_fail "the program never received $1 in ${E2E_WAIT_SECONDS}s"
}

# Keys go through the X test extension to the focused window, as typed ones
# do (events sent to a window directly are marked as synthetic).
e2e_key() { # X key name, e.g. Escape, Return, F1, ctrl+v
  e2e_send_key "key $1" xdotool key "$1"
}

# A key to a message box: its own loop, not the program's, takes it, so only
# the focus is confirmed; what the key does tells the rest.
e2e_box_key() { # X key name
  e2e_focus_window
  xdotool key "$1" || e2e_fail "key $1 failed"
}

# Gone, or ended and not reaped yet: inside a trap (the script stopped by a
# signal) the shell reaps it only later.
e2e_program_ended() {
  local stat
  { read -r stat < "/proc/$E2E_PROGRAM_PID/stat"; } 2> /dev/null || return 0
  [[ ${stat##*) } == Z* ]]
}

# The window manager's close (Alt+F4) acts on the window it holds active, and
# it may take a while to make ours so: the key waits until it says it has.
# The program takes the close as an event.
e2e_window_active() {
  xdotool windowactivate "$E2E_WINDOW" 2> /dev/null
  [ "$(xdotool getactivewindow 2> /dev/null)" = "$E2E_WINDOW" ]
}
e2e_active_key() { # X key name
  e2e_until "$E2E_WAIT_SECONDS" e2e_window_active ||
    e2e_fail "the window manager never made the window active for its close"
  xdotool key "$1"
}
# The close is taken once the program ends: its Alt alone may reach the
# program and count as an event while the window manager's close does not.
e2e_close_settled() {
  e2e_program_ended && return 0
  e2e_read_report || return 1
  [ "$E2E_TICK" -ge $((E2E_INPUT_TICK + E2E_INPUT_TICKS)) ]
}
e2e_close_taken() {
  e2e_program_ended && return 0
  e2e_input_baseline
  e2e_active_key alt+F4
  e2e_until "$E2E_WAIT_SECONDS" e2e_close_settled ||
    e2e_fail "the program neither ended nor ticked in ${E2E_WAIT_SECONDS}s"
  e2e_program_ended
}
e2e_wm_close() {
  e2e_until "$E2E_WAIT_SECONDS" e2e_close_taken ||
    e2e_fail "the program never took the window manager's close in ${E2E_WAIT_SECONDS}s"
}

e2e_wait_exit() { # [timeout seconds]; sets E2E_EXIT_CODE
  local seconds=${1:-$E2E_WAIT_SECONDS}
  e2e_until "$seconds" e2e_program_ended || e2e_fail "program still running after ${seconds}s"
  wait "$E2E_PROGRAM_PID"
  E2E_EXIT_CODE=$?
  E2E_PROGRAM_PID=""
}

# User plus system time of the program, in clock ticks (fields 14 and 15 of
# /proc/PID/stat, counted after the command name, which may hold spaces).
e2e_cpu_ticks() { # [pid, the program's by default]
  local stat fields
  stat=$(< "/proc/${1:-$E2E_PROGRAM_PID}/stat") || e2e_fail "process ${1:-$E2E_PROGRAM_PID} is gone"
  read -r -a fields <<< "${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# A process's (the program's) user + system time over `seconds` of wall-clock time: sets
# E2E_CPU_PPM (millionths of one core) and E2E_CPU_WALL_MS.
e2e_cpu_share() { # seconds [pid, the program's by default]
  local ticks_per_second start_ticks start_us used_ticks wall_us
  ticks_per_second=$(getconf CLK_TCK)
  start_ticks=$(e2e_cpu_ticks "${2:-}")
  e2e_clock
  start_us=$E2E_NOW_US
  e2e_sleep "$1"
  used_ticks=$(($(e2e_cpu_ticks "${2:-}") - start_ticks))
  e2e_clock
  wall_us=$((E2E_NOW_US - start_us))
  E2E_CPU_PPM=$((used_ticks * 1000000000000 / ticks_per_second / wall_us))
  E2E_CPU_WALL_MS=$((wall_us / 1000))
}

# Measures the program's CPU use over `seconds` of wall-clock time, logs it,
# and fails when it is above `percent` of one core. What a busy machine makes
# each cycle cost varies, so callers ask only for "no spin" (25 %); what the
# program does is checked by counting its frames.
e2e_expect_cpu_below() { # percent [seconds] [what the program is doing]
  local percent
  e2e_program_alive "its CPU use was measured"
  e2e_cpu_share "${2:-3}"
  # Tenths of a percent of one core.
  percent=$((E2E_CPU_PPM / 1000))
  echo "CPU ${3:-at rest}: $((percent / 10)).$((percent % 10)) % of one core over $E2E_CPU_WALL_MS ms"
  [ "$percent" -le $(($1 * 10)) ] \
    || e2e_fail "the program used $((percent / 10)).$((percent % 10)) % of a core ${3:-at rest} (at most $1 %)"
}
