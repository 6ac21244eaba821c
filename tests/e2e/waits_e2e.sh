#!/usr/bin/env bash
# The harness's own waits in one locale (LANG and LC_ALL): a wait for what
# never holds fails every time and only after its bound, one for what comes
# holds, a span of wall clock is measured whole, and a test script whose wait
# fails says so and stops what it started. Locales with a decimal
# comma change how bash writes the clock.
#   waits_e2e.sh <output folder> <locale>
set -uo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
e2e_init "$1"

# A locale the machine lacks leaves everything in C and would prove nothing.
[ -z "$(LC_ALL=$2 locale 2>&1 > /dev/null)" ] ||
  e2e_fail "the locale $2 is not generated here (the test command generates it)"
export LANG=$2 LC_ALL=$2

# The tries are spread over some seconds of the clock: what a wait makes of
# it may go wrong only in some tenths of each second.
readonly TRIES=300
failed=0
for ((try = 0; try < TRIES; try++)); do
  e2e_until 0 false || failed=$((failed + 1))
  e2e_sleep 0.013
done
[ "$failed" = "$TRIES" ] || e2e_fail "a wait for what never holds failed $failed times of $TRIES"

# Nanoseconds from date, whose %s and %N no locale changes.
tries=0
never() { tries=$((tries + 1)); false; }
started=$(date +%s%N)
e2e_until 1 never && e2e_fail "a wait of 1s for what never holds held"
waited_ms=$((($(date +%s%N) - started) / 1000000))
[ "$waited_ms" -ge 1000 ] || e2e_fail "a wait of 1s gave up after $waited_ms ms"
[ "$tries" -ge 2 ] || e2e_fail "a wait of 1s tried its condition $tries times"

tries=0
fifth_try() { tries=$((tries + 1)); [ "$tries" -ge 5 ]; }
e2e_until "$E2E_WAIT_SECONDS" fifth_try || e2e_fail "a wait gave up after $tries tries of what holds"
[ "$tries" = 5 ] || e2e_fail "a wait tried $tries times for what holds at the fifth"

# The CPU share of a sleeping process over 1 s of wall clock.
sleep 600 &
E2E_PROGRAM_PID=$!
e2e_cpu_share 1
[ "$E2E_CPU_WALL_MS" -ge 1000 ] && [ "$E2E_CPU_WALL_MS" -lt $((E2E_WAIT_SECONDS * 1000)) ] ||
  e2e_fail "the CPU share of 1s was measured over $E2E_CPU_WALL_MS ms"
[ "$E2E_CPU_PPM" -lt 100000 ] || e2e_fail "a sleeping process used $E2E_CPU_PPM ppm of a core"
e2e_stop_program

# A test script whose wait never holds fails, says why and stops its program.
readonly SCRIPTS=20
export E2E_PIXELS=$E2E_PIXELS_TOOL
for ((run = 0; run < SCRIPTS; run++)); do
  said=$(bash -c 'source "$1/harness.sh"; e2e_init "$2"; e2e_start_program "$2" sleep 600
    echo "$E2E_PROGRAM_PID"; e2e_until 0 false || e2e_fail "it never held"' _ "$here" \
    "$E2E_OUT/script" 2>&1)
  status=$?
  child=${said%%$'\n'*}
  [ "$status" = 1 ] && [[ $said == *"E2E FAIL: it never held"* ]] ||
    e2e_fail "run $run: a script whose wait never held ended with $status, saying: $said"
  [[ $child =~ ^[0-9]+$ ]] || e2e_fail "run $run: no program started: $said"
  ! kill -0 "$child" 2> /dev/null || {
    kill "$child"
    e2e_fail "run $run: the script's program $child outlived it"
  }
done
echo "waits e2e ($2): $TRIES waits for what never holds failed, one of 1s after $waited_ms ms;" \
  "one for what held at the fifth try held; $SCRIPTS scripts failed and stopped their program"
