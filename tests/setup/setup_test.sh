#!/usr/bin/env bash
# setup_test.sh play|fuzz <source folder> <work folder>
# Configures the source tree as that set-up does and reads, from a dry run of
# the default build, which programs it would link.
set -euo pipefail
setup=$1
source=$2
work=$3

fail() { echo "SETUP FAIL ($setup): $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
case "$setup" in
  play) # The game must configure where GoogleTest and Google Benchmark are missing.
    options=(-DPLK_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
             -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON) ;;
  fuzz) export CC=clang CXX=clang++
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLK_FUZZ=ON) ;;
  *) fail "no such set-up" ;;
esac
cmake -G "Unix Makefiles" -S "$source" -B "$work" "${options[@]}" >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log" >&2; fail "configure failed"; }

# The default build's pass, dry and without descending into each target's
# own makefile: one "-f <dir>/CMakeFiles/<target>.dir/build.make" a target.
make -n -C "$work" -f CMakeFiles/Makefile2 all MAKE=true >"$work/dry-run.log" 2>&1 \
  || { tail -20 "$work/dry-run.log" >&2; fail "dry run failed"; }
linked=$(grep -o -- '-f [^ ]*/build\.make' "$work/dry-run.log" | sort -u | while read -r _ makefile; do
  [ -f "$work/$makefile" ] || fail "the dry run names $makefile, which is not there"
  ! grep -q 'Linking CXX executable' "$work/$makefile" || basename "$(dirname "$makefile")" .dir
done | sort)
[ -n "$linked" ] || fail "the default build links no program (see $work/dry-run.log)"
echo "links:" $linked

case "$setup" in
  play)
    grep -qx plinkora <<<"$linked" || fail "the game is not built"
    ! grep -E '^(test|bench|e2e)_' <<<"$linked" || fail "a test program is built" ;;
  fuzz) # The fuzz targets and the data kit that makes the game data they read.
    expected=$( (echo plk_datakit
                 for target in "$source"/fuzz/fuzz_*.cpp; do basename "$target" .cpp; done) | sort)
    [ "$linked" = "$expected" ] || fail "links $(echo $linked), not $(echo $expected)" ;;
esac
echo "setup $setup: ok"
