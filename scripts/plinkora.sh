#!/usr/bin/env bash
# Set up, build and then play or test Plinkora on Debian 12.
#   bash scripts/plinkora.sh play   install what is missing, build the program and its data, start the game
#   bash scripts/plinkora.sh test   install what is missing, build everything, run every test
# Both are idempotent: installed packages and up-to-date builds are skipped.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-play}
jobs=$(nproc)

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libwayland-dev libfreetype-dev libfontconfig-dev fonts-liberation2 libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils openbox weston xwayland
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# The main build, in build/: play makes the program and its data there, test
# everything. Both configure it alike, so neither rebuilds what the other built
# there; warnings are errors in it (the test command keeps it free of them).
main_options=(-DCMAKE_BUILD_TYPE=Release -DPLK_WERROR=ON)

configure() { # configure <dir> <cmake options...>
  local dir=$1; shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
}

build() { # build <dir> <cmake options...>: every target
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

play() {
  # The program and its data only: no test or benchmark program.
  configure "$root/build" "${main_options[@]}"
  cmake --build "$root/build" -j "$jobs" --target plinkora plk_game_data
  # The program finds its data folder (build/game) from its own place.
  exec "$root/build/screens/plinkora"
}

run_tests() {
  # Main build: every unit and end-to-end test.
  build "$root/build" "${main_options[@]}"
  (cd "$root/build" && ctest --output-on-failure -j "$jobs")

  # Sanitizer build: the unit tests again under address and undefined-behaviour checks
  # (the shuffled whole-program runs only in the main build: here they would take minutes).
  build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPLK_SANITIZE=ON -DPLK_WERROR=ON
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE "e2e|shuffle")

  # Fuzz targets: built alone with clang (no tests or benchmarks), each run for a
  # minute from its seed corpus.
  CC=clang CXX=clang++ build "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLK_FUZZ=ON
  bash "$root/fuzz/run_all.sh" "$root/build-fuzz" "${PLK_FUZZ_SECONDS:-60}"
}

install_missing
case "$mode" in
  play) play ;;
  test) run_tests ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac
