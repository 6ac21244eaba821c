#!/usr/bin/env bash
# Set up, build and then play or test Plinkora on Debian 12.
#   bash scripts/plinkora.sh play   install what the game lacks, build the program and its data, start the game
#   bash scripts/plinkora.sh test   install what the game and the tests lack, build everything, run every test
# Both are idempotent: installed packages and up-to-date builds are skipped.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-play}
jobs=$(nproc)

# What building and running the game needs (xdg-open opens the web page).
game_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libwayland-dev libfreetype-dev libfontconfig-dev fonts-liberation2 libjpeg62-turbo-dev
  xdg-utils
)
# What the tests, benchmarks and fuzz targets need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils openbox weston xwayland sway mutter dbus-daemon locales
  pulseaudio pulseaudio-utils
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() { # install_missing <package...>
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# The main build, in build/: play makes the program and its data there, test
# everything. A warning never stops the player's build (a newer compiler warns
# of more); the test command keeps the code free of them. So a switch between
# the two recompiles the game's sources.
play_options=(-DCMAKE_BUILD_TYPE=Release -DPLK_TESTS=OFF -DPLK_WERROR=OFF)
test_options=(-DCMAKE_BUILD_TYPE=Release -DPLK_TESTS=ON -DPLK_WERROR=ON)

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
  configure "$root/build" "${play_options[@]}"
  cmake --build "$root/build" -j "$jobs" --target plinkora plk_game_data
  # The program finds its data folder (build/game) from its own place.
  exec "$root/build/screens/plinkora"
}

run_tests() {
  # Main build: every unit and end-to-end test.
  build "$root/build" "${test_options[@]}"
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

# The tests' own waits are checked in locales that write numbers with a
# decimal comma (and case letters the Turkish way): the test command makes
# them where the machine lacks them.
readonly test_locales=(tr_TR.UTF-8 de_DE.UTF-8)
generate_test_locales() {
  local name missing=()
  for name in "${test_locales[@]}"; do
    [ -z "$(LC_ALL=$name locale 2>&1 >/dev/null)" ] || missing+=("$name")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  for name in "${missing[@]}"; do
    as_root sed -i "s/^# *\($name UTF-8\)$/\1/" /etc/locale.gen
    grep -qx "$name UTF-8" /etc/locale.gen || echo "$name UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  done
  as_root locale-gen
}

case "$mode" in
  play) install_missing "${game_packages[@]}"; play ;;
  test) install_missing "${game_packages[@]}" "${test_packages[@]}"; generate_test_locales; run_tests ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac
