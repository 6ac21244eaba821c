#!/usr/bin/env bash
# Started where there is no desktop (neither DISPLAY nor WAYLAND_DISPLAY set,
# no video driver asked for), the program says that it needs one and ends
# with its exit code, where SDL's fallback driver would run it unseen.
#   no_desktop_e2e.sh <plinkora> <output folder>
set -uo pipefail

program=$1
out=$2
readonly DEADLINE_SECONDS=60  # a program running unseen never ends by itself
readonly NO_DESKTOP_EXIT_CODE=1

fail() {
  echo "E2E FAIL: $*" >&2
  echo "--- standard error ---" >&2
  cat "$out/stderr.txt" >&2
  exit 1
}

rm -rf "$out"
# An empty runtime folder: no default Wayland socket of a desktop that runs beside the test.
mkdir -p "$out/data-home" "$out/runtime"
chmod 700 "$out/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  XDG_RUNTIME_DIR="$out/runtime" XDG_DATA_HOME="$out/data-home" \
  timeout "$DEADLINE_SECONDS" "$program" > "$out/stdout.txt" 2> "$out/stderr.txt"
code=$?
[ "$code" != 124 ] || fail "still running after ${DEADLINE_SECONDS}s"
[ "$code" = "$NO_DESKTOP_EXIT_CODE" ] || fail "exit code $code, not $NO_DESKTOP_EXIT_CODE"
for words in "graphical desktop" DISPLAY WAYLAND_DISPLAY; do
  grep -q "$words" "$out/stderr.txt" || fail "standard error does not say '$words'"
done
echo "no desktop e2e: passed (exit code $code: $(cat "$out/stderr.txt"))"
