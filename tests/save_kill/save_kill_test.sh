#!/usr/bin/env bash
# Kills a program with SIGKILL at random moments while it saves the save file,
# 100 times; after every kill the file must load and hold one whole generation,
# the one it held before or a newer one, never a damaged or a lost file.
set -euo pipefail
probe=$1
rounds=${2:-100}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/plnkgame.dat

"$probe" "$file" init
last=$("$probe" "$file" check) || { echo "FAIL: the first file does not load"; exit 1; }
advanced=0
for ((round = 1; round <= rounds; round++)); do
  "$probe" "$file" save &
  pid=$!
  sleep "$(printf '0.%03d' $((RANDOM % 40)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null && { echo "FAIL: the saving probe ended by itself"; exit 1; }
  now=$("$probe" "$file" check) || { echo "FAIL: round $round: the file does not load"; exit 1; }
  if ((now < last)); then
    echo "FAIL: round $round: generation $now after $last"
    exit 1
  fi
  ((now > last)) && advanced=$((advanced + 1))
  last=$now
  # A killed save leaves its temporary file; clear them so the folder stays small.
  rm -f "$file".??????
done
echo "kill test: $rounds kills, $advanced after new saves, last generation $last"
# Kills that all came before the first write would test nothing.
if ((advanced < rounds / 4)); then
  echo "FAIL: only $advanced of $rounds kills came after a save"
  exit 1
fi
