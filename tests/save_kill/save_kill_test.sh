#!/usr/bin/env bash
# Kills a program with SIGKILL at random moments while it saves the save file,
# 100 times; after every kill the file must load and hold one whole generation,
# the one it held before or a newer one, never a damaged or a lost file.
set -euo pipefail
probe=$1
rounds=${2:-100}
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
file=$dir/plnkgame.dat

"$probe" "$file" init
last=$("$probe" "$file" check) || { echo "FAIL: the first file does not load"; exit 1; }
advanced=0
inside=0
for ((round = 1; round <= rounds; round++)); do
  rm -f "$dir/ready"
  "$probe" "$file" save "$dir/ready" &
  pid=$!
  # From the moment the saves begin, a random wait of up to 30 ms.
  for ((wait = 0; wait < 5000; wait++)); do
    [ -e "$dir/ready" ] && break
    sleep 0.001
  done
  sleep "$(printf '0.%03d' $((RANDOM % 30)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null && { echo "FAIL: the saving probe ended by itself"; exit 1; }
  pid=""
  now=$("$probe" "$file" check) || { echo "FAIL: round $round: the file does not load"; exit 1; }
  if ((now < last)); then
    echo "FAIL: round $round: generation $now after $last"
    exit 1
  fi
  ((now > last)) && advanced=$((advanced + 1))
  last=$now
  # A kill inside a write leaves the write's temporary file behind.
  if compgen -G "$file.??????" >/dev/null; then
    inside=$((inside + 1))
    rm -f "$file".??????
  fi
done
echo "kill test: $rounds kills, $inside inside a write, $advanced after new saves," \
  "last generation $last"
# A run whose kills never met a write, or never followed a finished one, proved nothing.
if ((inside == 0 || advanced == 0)); then
  echo "FAIL: the kills missed the saves"
  exit 1
fi
