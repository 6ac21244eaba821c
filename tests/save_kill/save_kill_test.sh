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
# The probe says on this pipe what the file held when it started (so a round
# starts one process, not two) and that its saves begin; read and wait on it
# without starting a process (read -t is also the shell's own short sleep).
mkfifo "$dir/ready"
exec 3<> "$dir/ready"

"$probe" "$file" init
last=$("$probe" "$file" check) || { echo "FAIL: the first file does not load"; exit 1; }
advanced=0
inside=0
for ((round = 1; round <= rounds; round++)); do
  "$probe" "$file" save "$dir/ready" &
  pid=$!
  read -r -t 20 -u 3 now || { echo "FAIL: round $round: the probe never began to save"; exit 1; }
  ((now >= 0)) || { echo "FAIL: round $round: the file does not load"; exit 1; }
  if ((now < last)); then
    echo "FAIL: round $round: generation $now after $last"
    exit 1
  fi
  ((now > last)) && advanced=$((advanced + 1))
  last=$now
  # From the moment the saves begin, a random wait of up to 30 ms.
  printf -v delay '0.%03d' $((RANDOM % 30))
  read -r -t "$delay" -u 3 _ || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null && { echo "FAIL: the saving probe ended by itself"; exit 1; }
  pid=""
  # A kill inside a write leaves the write's temporary file behind.
  if compgen -G "$file.??????" >/dev/null; then
    inside=$((inside + 1))
    rm -f "$file".??????
  fi
done
now=$("$probe" "$file" check) || { echo "FAIL: the last kill left a file that does not load"; exit 1; }
((now >= last)) || { echo "FAIL: generation $now after $last"; exit 1; }
((now > last)) && advanced=$((advanced + 1))
last=$now
echo "kill test: $rounds kills, $inside inside a write, $advanced after new saves," \
  "last generation $last"
# A run whose kills never met a write, or never followed a finished one, proved nothing.
if ((inside == 0 || advanced == 0)); then
  echo "FAIL: the kills missed the saves"
  exit 1
fi
