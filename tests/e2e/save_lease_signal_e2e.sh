#!/usr/bin/env bash
# A good save under another process's write lease, held 40 s after the break as
# a slow file server might: the start waits in its open. SIGTERM, and SIGINT as
# Ctrl+C sends it, in that wait end the program at once with code 0, saying the
# file is left as it is; the file keeps every byte and nothing is set aside.
#   save_lease_signal_e2e.sh <plinkora program> <output folder> <e2e_save_text program>
#                            <e2e_lease_holder program>
set -uo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/player.sh"
source "$(dirname "$0")/save_player.sh"
save_player_init "$1" "$2" "$3"
holder=$4
# The holder lets go this long after the break, before the kernel's own end of
# a lease (/proc/sys/fs/lease-break-time, 45 s by default).
readonly HOLD_SECONDS=40
# Generous bounds for a busy machine: a start, and an end after a signal.
readonly START_SECONDS=60
readonly END_SECONDS=60

good_save() { "$save_text" "$save_file" > /dev/null 2>&1; }

e2e_start_display 1024 768
# The start writes a save at once, before its window shows.
e2e_start_program "$E2E_OUT" "$program"
e2e_until "$START_SECONDS" good_save || e2e_fail "the first start wrote no good save"
kill "$E2E_PROGRAM_PID"
e2e_wait_exit "$END_SECONDS"
before=$(sha256sum < "$save_file")

holder_log="$E2E_OUT/holder.log"
holder_pid=""
stop_holder() {
  [ -n "$holder_pid" ] || return 0
  kill "$holder_pid" 2> /dev/null
  wait "$holder_pid" 2> /dev/null
  holder_pid=""
}
# The harness's cleanup takes the script's exit code from $?.
trap 'status=$?; stop_holder; (exit "$status"); e2e_cleanup' EXIT

held() { grep -q "^held " "$holder_log" || grep -q "no leases" "$holder_log"; }
broken() { grep -q "^broken" "$holder_log"; }
in_open() { [ "$(cut -d' ' -f1 "/proc/$E2E_PROGRAM_PID/syscall" 2> /dev/null)" = "$openat" ]; }

for signal in TERM INT; do
  "$holder" "$save_file" "$HOLD_SECONDS" > "$holder_log" 2>&1 &
  holder_pid=$!
  e2e_until "$E2E_WAIT_SECONDS" held || e2e_fail "the lease holder did not start: $(cat "$holder_log")"
  if grep -q "no leases" "$holder_log"; then
    echo "save lease signal e2e: skipped, this file system gives no leases"
    exit 0
  fi
  openat=$(sed -n 's/^held //p' "$holder_log")
  # Whoever started us may have left SIGINT ignored, which a program keeps.
  e2e_start_program "$E2E_OUT" env --default-signal=INT "$program"
  e2e_until "$START_SECONDS" broken || e2e_fail "the start never opened its save"
  e2e_until "$E2E_WAIT_SECONDS" in_open || e2e_fail "the start is not waiting in its open"
  kill "-$signal" "$E2E_PROGRAM_PID"
  e2e_wait_exit "$END_SECONDS"
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "SIG$signal ended the waiting start with code $E2E_EXIT_CODE"
  kill -0 "$holder_pid" 2> /dev/null ||
    e2e_fail "SIG$signal: the start ended only after the holder let go"
  # Still holding, the holder would make our own reads wait as well.
  stop_holder
  [ "$(sha256sum < "$save_file")" = "$before" ] || e2e_fail "SIG$signal: the save file changed"
  # Only the save and the lock that keeps other copies off it.
  [ -z "$(ls "$(dirname "$save_file")" | grep -v -x -e plnkgame.dat -e plnkgame.dat.lock)" ] ||
    e2e_fail "SIG$signal: beside the save: $(ls "$(dirname "$save_file")")"
  line="plinkora: cannot read $save_file: Interrupted system call; it is left as it is and"
  line+=" nothing is saved over it"
  tail -n "+$((E2E_LOG_START + 1))" "$E2E_LOG" | grep -qxF "$line" ||
    e2e_fail "SIG$signal: not said: $line"
done
echo "save lease signal e2e: SIGTERM and SIGINT in the lease wait ended the start with code 0;" \
  "the save kept every byte"
