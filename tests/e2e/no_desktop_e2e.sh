#!/usr/bin/env bash
# Started where no desktop can show its window, the program says why in one
# line and ends with its exit code. Each group of cases:
#   unset       neither DISPLAY nor WAYLAND_DISPLAY set: with no video driver
#               asked for, where SDL's fallback driver would run it unseen,
#               and with the X11 or Wayland driver asked for
#   unanswered  the displays named do not answer: the line names each and why
#   seatless    a compositor without an input seat (weston's headless back
#               end): the line says it offers no pointer or keyboard
#   no_desktop_e2e.sh <plinkora> <output folder> [group, unset by default]
set -uo pipefail

program=$1
out=$2
group=${3:-unset}
readonly DEADLINE_SECONDS=60  # a program running unseen never ends by itself
readonly NO_DESKTOP_EXIT_CODE=1
readonly SKIP_CODE=77  # CTest's SKIP_RETURN_CODE: weston cannot run here

rm -rf "$out"
# An empty runtime folder: no default Wayland socket of a desktop that runs beside the test.
mkdir -p "$out/data-home" "$out/runtime"
chmod 700 "$out/runtime"

run_name="" run_err=""
weston_pid=""
trap '[ -z "$weston_pid" ] || { kill "$weston_pid"; wait "$weston_pid"; } 2> /dev/null' EXIT

fail() {
  echo "E2E FAIL: $run_name: $*" >&2
  echo "--- standard error ---" >&2
  cat "$run_err" >&2
  exit 1
}

# no_desktop_run <name> [VARIABLE=value...] -- <words...>: the program run
# with neither DISPLAY, WAYLAND_DISPLAY nor SDL_VIDEODRIVER but those given;
# its standard error must be one line that says each of the words.
no_desktop_run() {
  run_name=$1 run_err="$out/$1.err"
  shift
  local settings=() code words lines
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    XDG_RUNTIME_DIR="$out/runtime" XDG_DATA_HOME="$out/data-home" "${settings[@]}" \
    timeout "$DEADLINE_SECONDS" "$program" > "$out/$run_name.out" 2> "$run_err"
  code=$?
  [ "$code" != 124 ] || fail "still running after ${DEADLINE_SECONDS}s"
  [ "$code" = "$NO_DESKTOP_EXIT_CODE" ] || fail "exit code $code, not $NO_DESKTOP_EXIT_CODE"
  for words in "$@"; do
    grep -qF -- "$words" "$run_err" || fail "standard error does not say '$words'"
  done
  mapfile -t lines < "$run_err"
  [ "${#lines[@]}" = 1 ] || fail "${#lines[@]} lines on standard error, not one"
  echo "no desktop e2e: $run_name: exit code $code: ${lines[0]}"
}

readonly WHAT_TO_SET=(DISPLAY WAYLAND_DISPLAY "graphical desktop")

# An X display number that no server holds: it has no lock file.
unused_display() {
  local number=999
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
  done
  echo ":$number"
}

# Weston's headless back end, on a socket of the runtime folder.
start_seatless_compositor() {
  command -v weston > /dev/null || { echo "E2E SKIP: weston is not installed"; exit "$SKIP_CODE"; }
  XDG_RUNTIME_DIR="$out/runtime" weston --backend=headless-backend.so --socket=seatless \
    --idle-time=0 > "$out/weston.log" 2>&1 &
  weston_pid=$!
  local waited=0
  until [ -S "$out/runtime/seatless" ]; do
    if ! kill -0 "$weston_pid" 2> /dev/null || [ "$waited" -ge $((DEADLINE_SECONDS * 10)) ]; then
      echo "E2E SKIP: weston's headless compositor did not start: $(tail -n 1 "$out/weston.log")"
      exit "$SKIP_CODE"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

case $group in
  unset)
    no_desktop_run no_driver -- "No graphical desktop was found" "${WHAT_TO_SET[@]}"
    no_desktop_run x11 SDL_VIDEODRIVER=x11 -- "No graphical desktop was found" "${WHAT_TO_SET[@]}"
    no_desktop_run wayland SDL_VIDEODRIVER=wayland -- "No graphical desktop was found" \
      "${WHAT_TO_SET[@]}"
    ;;
  unanswered)
    display=$(unused_display)
    x11_words="the X display $display (DISPLAY) did not answer ("
    wayland_words="the Wayland display plk-none (WAYLAND_DISPLAY) did not answer (No such file"
    no_desktop_run x11_unanswered "DISPLAY=$display" -- "$x11_words" "${WHAT_TO_SET[@]}"
    no_desktop_run x11_driver_unanswered SDL_VIDEODRIVER=x11 "DISPLAY=$display" -- "$x11_words"
    no_desktop_run wayland_unanswered WAYLAND_DISPLAY=plk-none -- "$wayland_words" \
      "${WHAT_TO_SET[@]}"
    no_desktop_run both_unanswered "DISPLAY=$display" WAYLAND_DISPLAY=plk-none -- \
      "$x11_words" "$wayland_words"
    ;;
  seatless)
    start_seatless_compositor
    seatless_words="The Wayland desktop seatless offers no pointer or keyboard"
    no_desktop_run seatless WAYLAND_DISPLAY=seatless -- "$seatless_words"
    no_desktop_run seatless_driver SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=seatless -- \
      "$seatless_words"
    ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
echo "no desktop e2e: $group: passed"
