#!/usr/bin/env bash
# Kills a program with SIGKILL at random moments of its saves of the save file
# until enough kills have landed inside a write and enough after new saves;
# after every kill the file must load and hold one whole generation, never
# older than the last save the program finished, never a damaged or a lost
# file. The temporary file a kill leaves is gone once the next probe has
# started, as at the program's start. Then starts beside a saving probe remove
# nothing of its: every one of its saves goes on succeeding.
set -euo pipefail
probe=$1
want=${2:-10}
starts_beside=${3:-20}
# A probe whose kills keep missing its writes fails instead of running on; a
# sound one has needed fewer than 10 kills for each one inside a write.
kill_limit=$((want * 40))
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
file=$dir/plnkgame.dat
# The probe says on this pipe what the file held when it started (so a round
# starts one process, not two) and then each save it finished; read and wait
# on it without starting a process.
mkfifo "$dir/ready" "$dir/idle"
exec 3<> "$dir/ready"
# Nothing writes to this pipe: a read -t of it is the shell's own short sleep.
exec 4<> "$dir/idle"
shopt -s nullglob

start_saving() { # round
  "$probe" "$file" save "$dir/ready" &
  pid=$!
  read -r -t 60 -u 3 now || { echo "FAIL: $1: the probe never began to save"; exit 1; }
  ((now >= 0)) || { echo "FAIL: $1: the file does not load"; exit 1; }
}

# One finished save: its generation and the microseconds it took to fill the
# values and to write the file.
await_save() { # round
  read -r -t 60 -u 3 saved fill write || { echo "FAIL: $1: no save finished"; exit 1; }
}

# The probe saves until it is killed; any other end is a failed save. The saves
# it finished before the kill are read off the pipe: the file holds the last
# one or a newer one.
stop_saving() { # round
  local status=0
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  pid=""
  ((status == 128 + 9)) || { echo "FAIL: $1: the saving probe ended by itself ($status)"; exit 1; }
  while read -r -t 0 -u 3; do read -r -u 3 saved _; done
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
while ((inside < want || advanced < want)); do
  if ((kills == kill_limit)); then
    echo "FAIL: the kills missed the saves: $kills kills, $inside inside a write," \
      "$advanced after new saves"
    exit 1
  fi
  round=$((kills + 1))
  start_saving "round $round"
  for name in "${left[@]}"; do
    [ ! -e "$name" ] || { echo "FAIL: round $round: the start left ${name##*/}"; exit 1; }
  done
  expect_saved "round $round"
  ((now > last)) && advanced=$((advanced + 1))
  last=$now
  # After a finished save, a kill at a random moment of the next save's write
  # as long as the last one took: the probe's own pace, whatever its speed.
  await_save "round $round"
  delay=$((fill + write * RANDOM / 32768))
  printf -v delay '%d.%06d' $((delay / 1000000)) $((delay % 1000000))
  read -r -t "$delay" -u 4 _ || true
  stop_saving "round $round"
  kills=$round
  # A kill inside a write leaves the write's temporary file behind.
  left=("$file".tmp-??????)
  ((${#left[@]} == 0)) || inside=$((inside + 1))
done
now=$("$probe" "$file" check) || { echo "FAIL: the last kill left a file that does not load"; exit 1; }
expect_saved "after the last kill"
echo "kill test: $kills kills, $inside inside a write, $advanced after new saves," \
  "last generation $now"

start_saving "beside"
before=$now
for ((start = 1; start <= starts_beside; start++)); do
  "$probe" "$file" clean
done
stop_saving "$starts_beside starts beside it"
now=$("$probe" "$file" check) || { echo "FAIL: the file does not load after the starts beside"; exit 1; }
expect_saved "after the starts beside"
((now > before)) || { echo "FAIL: no save finished beside $starts_beside starts"; exit 1; }
echo "kill test: $starts_beside starts beside a saving probe, generation $before to $now"
