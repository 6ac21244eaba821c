# A real sound server for the e2e tests: PulseAudio started as a plain
# process (no systemd, no session bus) in a private runtime folder, with one
# null sink whose monitor the tests record, and the suspend of idle sinks a
# desktop has. Source it after harness.sh and e2e_init:
#
#   sound_server_start             # PulseAudio; the programs started use it
#   sound_server_kill              # SIGKILL, as a crash does
#   sound_record_start             # the sink's monitor -> $SOUND_RECORDING
#   sound_heard_since BYTES        # a sample other than silence past BYTES
#   sound_bytes                    # what the recording holds now
#   sound_streams                  # the game's streams on the server now
#   sink_state                     # RUNNING, IDLE or SUSPENDED
#
# Everything it starts is stopped by PID when the script exits.

SOUND_SERVER_PID="" SOUND_DIR="" SOUND_RECORDER_PID="" SOUND_RECORDING=""
readonly SOUND_SINK=plk_sink

sound_server_cleanup() {
  local status=$?
  sound_record_stop
  [ -z "$SOUND_SERVER_PID" ] || { kill -CONT "$SOUND_SERVER_PID"; kill -KILL "$SOUND_SERVER_PID"; } 2> /dev/null
  [ -z "$SOUND_SERVER_PID" ] || wait "$SOUND_SERVER_PID" 2> /dev/null
  [ -z "$SOUND_DIR" ] || rm -rf "$SOUND_DIR"
  (exit "$status")
  e2e_cleanup
}
trap sound_server_cleanup EXIT

sound_tools() {
  for tool in pulseaudio pactl parec; do
    command -v "$tool" > /dev/null || e2e_fail "$tool is not installed (pulseaudio, pulseaudio-utils)"
  done
}

# In the C locale: its words and numbers are read.
sound_ctl() { LC_ALL=C pactl "$@" 2> /dev/null; }
sound_server_ready() { sound_ctl info > /dev/null; }

# Its socket's path must fit a socket address: the folder is short, in /tmp.
sound_server_start() {
  sound_tools
  [ -n "$SOUND_DIR" ] || SOUND_DIR=$(mktemp -d /tmp/plk-sound.XXXXXX) || e2e_fail "no folder for the sound server"
  export PULSE_SERVER="unix:$SOUND_DIR/native" PULSE_COOKIE="$SOUND_DIR/cookie"
  HOME=$SOUND_DIR XDG_RUNTIME_DIR=$SOUND_DIR setsid pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
    --load="module-native-protocol-unix socket=$SOUND_DIR/native auth-anonymous=1" \
    --load="module-null-sink sink_name=$SOUND_SINK" --load=module-suspend-on-idle \
    >> "$E2E_OUT/pulseaudio.log" 2>&1 < /dev/null &
  SOUND_SERVER_PID=$!
  e2e_until "$E2E_WAIT_SECONDS" sound_server_ready ||
    e2e_fail "PulseAudio did not start (see $E2E_OUT/pulseaudio.log)"
  sound_ctl set-default-sink "$SOUND_SINK" || e2e_fail "PulseAudio has no sink $SOUND_SINK"
  E2E_AUDIO_DRIVER=""
}

sound_server_kill() {
  sound_record_stop
  kill -KILL "$SOUND_SERVER_PID" || e2e_fail "cannot kill the sound server"
  wait "$SOUND_SERVER_PID" 2> /dev/null
  SOUND_SERVER_PID=""
  rm -f "$SOUND_DIR/native"
}

sound_record_stop() {
  [ -n "$SOUND_RECORDER_PID" ] || return 0
  kill "$SOUND_RECORDER_PID" 2> /dev/null
  wait "$SOUND_RECORDER_PID" 2> /dev/null
  SOUND_RECORDER_PID=""
}

sound_recording() { sound_ctl list source-outputs short | grep -q .; }
sound_record_start() { # [name]
  sound_record_stop
  SOUND_RECORDING="$E2E_OUT/${1:-recording}.raw"
  parec -d "$SOUND_SINK.monitor" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=10 > "$SOUND_RECORDING" 2>> "$E2E_OUT/parec.log" &
  SOUND_RECORDER_PID=$!
  e2e_until "$E2E_WAIT_SECONDS" sound_recording || e2e_fail "parec never recorded the sink"
}

sound_bytes() { stat -c %s "$SOUND_RECORDING"; }

# A sample other than silence in the recording past `bytes`. The recording
# pauses while the sink is suspended: its offsets are no clock.
sound_heard_since() { # bytes
  [[ $(tail -c "+$(($1 + 1))" "$SOUND_RECORDING" | LC_ALL=C cmp - /dev/zero 2> /dev/null) == *differ:* ]]
}

# The server's clients named for the program, and their playing streams.
sound_client_ids() { sound_ctl list clients | awk '/^Client #/ { id = substr($2, 2) } /application.process.id = "'"$E2E_PROGRAM_PID"'"/ { print id }'; }
sound_streams() {
  local ids
  ids=$(sound_client_ids | paste -sd'|')
  [ -n "$ids" ] || { echo 0; return; }
  sound_ctl list sink-inputs short | awk -v ids="^($ids)\$" '$3 ~ ids' | wc -l
}

sink_state() { sound_ctl list sinks short | awk -v sink="$SOUND_SINK" '$2 == sink { print $NF }'; }
