#!/usr/bin/env bash
# Started where there is no desktop (neither DISPLAY nor WAYLAND_DISPLAY set),
# the program says that it needs one and ends with its exit code: with no video
# driver asked for, where SDL's fallback driver would run it unseen, and with
# the X11 or Wayland driver asked for, which cannot start there at all.
#   no_desktop_e2e.sh <plinkora> <output folder>
set -uo pipefail

program=$1
out=$2
readonly DEADLINE_SECONDS=60  # a program running unseen never ends by itself
readonly NO_DESKTOP_EXIT_CODE=1

rm -rf "$out"
# An empty runtime folder: no default Wayland socket of a desktop that runs beside the test.
mkdir -p "$out/data-home" "$out/runtime"
chmod 700 "$out/runtime"

run_name="" run_err=""

fail() {
  echo "E2E FAIL: $run_name: $*" >&2
  echo "--- standard error ---" >&2
  cat "$run_err" >&2
  exit 1
}

# no_desktop_run <name> [<video driver>]: standard error goes to $out/<name>.err.
no_desktop_run() {
  run_name=$1 run_err="$out/$1.err"
  local driver=(-u SDL_VIDEODRIVER) code words
  [ $# -lt 2 ] || driver=("SDL_VIDEODRIVER=$2")
  env -u DISPLAY -u WAYLAND_DISPLAY "${driver[@]}" SDL_AUDIODRIVER=dummy \
    XDG_RUNTIME_DIR="$out/runtime" XDG_DATA_HOME="$out/data-home" \
    timeout "$DEADLINE_SECONDS" "$program" > "$out/$run_name.out" 2> "$run_err"
  code=$?
  [ "$code" != 124 ] || fail "still running after ${DEADLINE_SECONDS}s"
  [ "$code" = "$NO_DESKTOP_EXIT_CODE" ] || fail "exit code $code, not $NO_DESKTOP_EXIT_CODE"
  for words in "graphical desktop" DISPLAY WAYLAND_DISPLAY; do
    grep -qw "$words" "$run_err" || fail "standard error does not say '$words'"
  done
  echo "no desktop e2e: $run_name: exit code $code: $(cat "$run_err")"
}

no_desktop_run no_driver
no_desktop_run x11 x11
no_desktop_run wayland wayland
echo "no desktop e2e: passed"
