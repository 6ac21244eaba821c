#!/usr/bin/env bash
# Probes that save the save file over and over kill themselves with SIGKILL,
# each after at least one finished save: two rounds of three at a random moment
# of a save's write, aimed by what the folder shows of its temporary file, the
# third at any moment of a save cycle. After every kill the file must load and
# hold one whole generation, never older than the last save the probe finished,
# never a damaged or a lost file. A kill inside a write leaves the write's
# temporary file behind; at least a third of the kills must, and the next
# probe's start must have removed it, as the program's start does. Then starts
# beside a saving probe, each cleaning also while it holds one of the probe's
# saves still inside its write, remove nothing of its: its saves go on
# succeeding.
set -euo pipefail
probe=$1
rounds=${2:-60}
starts_beside=${3:-20}
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
file=$dir/plnkgame.dat
# The probe says on this pipe what the file held when it started (so a round
# starts one process, not two) and then each save it finished; read and wait
# on it without starting a process.
mkfifo "$dir/ready"
exec 3<> "$dir/ready"
shopt -s nullglob

start_saving() { # round aim
  "$probe" "$file" save "$dir/ready" "$2" &
  pid=$!
  read -r -t 60 -u 3 now || { echo "FAIL: $1: the probe never began to save"; exit 1; }
  ((now >= 0)) || { echo "FAIL: $1: the file does not load"; exit 1; }
}

# The saves the probe finished before its end are read off the pipe: the file
# holds the last one or a newer one.
take_saves() {
  finished=0
  while read -r -t 0 -u 3; do
    read -r -u 3 saved
    finished=$((finished + 1))
  done
}

# A probe that aims ends by its own kill; any other end is a failed save or a
# probe that never found its moment (it says which on standard error).
await_kill() { # round
  local status=0
  wait "$pid" 2>/dev/null || status=$?
  pid=""
  ((status != 3)) || { echo "FAIL: $1: the probe never killed itself"; exit 1; }
  ((status == 128 + 9)) || { echo "FAIL: $1: the saving probe ended by itself ($status)"; exit 1; }
  take_saves
  ((finished > 0)) || { echo "FAIL: $1: the kill came before any save finished"; exit 1; }
}

# The probe beside the starts saves until the test kills it.
stop_saving() { # round
  local status=0
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  pid=""
  ((status == 128 + 9)) || { echo "FAIL: $1: the saving probe ended by itself ($status)"; exit 1; }
  take_saves
}

# A whole generation, never older than the last save finished.
expect_saved() { # round
  ((now >= saved)) || { echo "FAIL: $1: generation $now after generation $saved was saved"; exit 1; }
}

"$probe" "$file" init
last=$("$probe" "$file" check) || { echo "FAIL: the first file does not load"; exit 1; }
saved=$last
advanced=0
inside=0
kills=0
left=()
for ((round = 1; round <= rounds; round++)); do
  aim=write
  ((round % 3)) || aim=cycle
  start_saving "round $round" "$aim"
  for name in "${left[@]}"; do
    [ ! -e "$name" ] || { echo "FAIL: round $round: the start left ${name##*/}"; exit 1; }
  done
  expect_saved "round $round"
  # The start judges what the last round's kill left.
  if ((round > 1 && now > last)); then advanced=$((advanced + 1)); fi
  last=$now
  await_kill "round $round"
  kills=$round
  left=("$file".tmp-??????)
  ((${#left[@]} == 0)) || inside=$((inside + 1))
done
now=$("$probe" "$file" check) || { echo "FAIL: the last kill left a file that does not load"; exit 1; }
expect_saved "after the last kill"
if ((now > last)); then advanced=$((advanced + 1)); fi
counts="$kills kills, $inside inside a write, $advanced after new saves"
((inside * 3 >= kills)) || { echo "FAIL: less than a third of the kills inside a write: $counts"; exit 1; }

start_saving "beside" none
before=$now
# Each start also cleans while it holds a save of the probe still inside its write.
for ((start = 1; start <= starts_beside; start++)); do
  "$probe" "$file" clean "$pid" || {
    stop_saving "start $start beside it"
    echo "FAIL: start $start beside a saving probe failed"
    exit 1
  }
done
stop_saving "$starts_beside starts beside it"
now=$("$probe" "$file" check) || { echo "FAIL: the file does not load after the starts beside"; exit 1; }
expect_saved "after the starts beside"
((now > before)) || { echo "FAIL: no save finished beside $starts_beside starts"; exit 1; }
echo "kill test: $starts_beside starts beside a saving probe, generation $before to $now"
echo "kill test: $counts, last generation $before"
