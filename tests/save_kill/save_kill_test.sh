#!/usr/bin/env bash
# Kills a program with SIGKILL at random moments while it saves the save file,
# 100 times; after every kill the file must load and hold one whole generation,
# the one it held before or a newer one, never a damaged or a lost file. The
# temporary file a kill leaves is gone once the next probe has started, as at
# the program's start. Then starts beside a saving probe remove nothing of its:
# every one of its saves goes on succeeding.
set -euo pipefail
probe=$1
rounds=${2:-100}
starts_beside=${3:-20}
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
file=$dir/plnkgame.dat
# The probe says on this pipe what the file held when it started (so a round
# starts one process, not two) and that its saves begin; read and wait on it
# without starting a process (read -t is also the shell's own short sleep).
mkfifo "$dir/ready"
exec 3<> "$dir/ready"
shopt -s nullglob

start_saving() { # round
  "$probe" "$file" save "$dir/ready" &
  pid=$!
  read -r -t 20 -u 3 now || { echo "FAIL: $1: the probe never began to save"; exit 1; }
  ((now >= 0)) || { echo "FAIL: $1: the file does not load"; exit 1; }
}

# The probe saves until it is killed; any other end is a failed save.
stop_saving() { # round
  local status=0
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  pid=""
  ((status == 128 + 9)) || { echo "FAIL: $1: the saving probe ended by itself ($status)"; exit 1; }
}

"$probe" "$file" init
last=$("$probe" "$file" check) || { echo "FAIL: the first file does not load"; exit 1; }
advanced=0
inside=0
left=()
for ((round = 1; round <= rounds; round++)); do
  start_saving "round $round"
  for name in "${left[@]}"; do
    [ ! -e "$name" ] || { echo "FAIL: round $round: the start left ${name##*/}"; exit 1; }
  done
  if ((now < last)); then
    echo "FAIL: round $round: generation $now after $last"
    exit 1
  fi
  ((now > last)) && advanced=$((advanced + 1))
  last=$now
  # From the moment the saves begin, a random wait of up to 30 ms.
  printf -v delay '0.%03d' $((RANDOM % 30))
  read -r -t "$delay" -u 3 _ || true
  stop_saving "round $round"
  # A kill inside a write leaves the write's temporary file behind.
  left=("$file".tmp-??????)
  ((${#left[@]} == 0)) || inside=$((inside + 1))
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

start_saving "beside"
before=$now
for ((start = 1; start <= starts_beside; start++)); do
  "$probe" "$file" clean
done
stop_saving "$starts_beside starts beside it"
now=$("$probe" "$file" check) || { echo "FAIL: the file does not load after the starts beside"; exit 1; }
((now > before)) || { echo "FAIL: no save finished beside $starts_beside starts"; exit 1; }
echo "kill test: $starts_beside starts beside a saving probe, generation $before to $now"
