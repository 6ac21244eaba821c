#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds, side by side.
# A crash, leak or sanitizer report makes the run fail.
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
# The sanitizer splits its options at blanks and colons, so the path is quoted
# (in double quotes where it holds a single one).
quote=\'
[[ $here != *\'* ]] || quote=\"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$quote$here/lsan.supp$quote}
shopt -s nullglob
pids=()
names=()
# Each target grows a copy of its seeds, gone once the run ends.
corpora=()
trap 'rm -rf "${corpora[@]}"' EXIT
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  corpora+=("$corpus")
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$corpus/"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" \
    >"$build/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: clean"
  else
    echo "fuzz ${names[$i]}: FAILED"
    tail -40 "$build/${names[$i]}.log"
    status=1
  fi
done
exit $status
