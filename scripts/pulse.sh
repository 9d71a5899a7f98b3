# Sourced: start_pulse starts a private PulseAudio server whose only output is a null sink
# (its monitor records what was played), exports PULSE_SERVER, PULSE_CLIENTCONFIG,
# PULSE_COOKIE and PASTREL_TEST_SINK for the tests and sets PULSE_PID; stop_pulse stops that
# server by its pid and removes its folder. Everything it keeps lies in one temporary
# folder: nothing of the machine's or the user's sound configuration is read or written.
# Works as root (the server only warns) and as a normal user.
start_pulse() {
  if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
    echo "pulse.sh: no pulseaudio or pactl (scripts/install-deps.sh test installs them); the real audio tests will skip" >&2
    return 0
  fi
  PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pastrel-pulse.XXXXXX")
  mkdir -p "$PULSE_DIR/home" "$PULSE_DIR/runtime" "$PULSE_DIR/state"
  chmod 700 "$PULSE_DIR/runtime"
  cat >"$PULSE_DIR/server.pa" <<EOF
load-module module-null-sink sink_name=pastrel_null rate=44100 channels=2
load-module module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1
set-default-sink pastrel_null
EOF
  # Clients never start a server of their own when ours is gone.
  printf 'autospawn = no\n' >"$PULSE_DIR/client.conf"

  # -n: no default script, so no hardware, D-Bus or X11 modules. The server refuses root
  # only with a warning; HOME and the runtime, state and config folders point into our folder,
  # and no D-Bus session can be found or started.
  env -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$PULSE_DIR/home" XDG_CONFIG_HOME="$PULSE_DIR/home/.config" \
    XDG_RUNTIME_DIR="$PULSE_DIR/runtime" PULSE_RUNTIME_PATH="$PULSE_DIR/runtime" \
    PULSE_STATE_PATH="$PULSE_DIR/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$PULSE_DIR/no-bus" \
    pulseaudio --daemonize=no --system=no -n -F "$PULSE_DIR/server.pa" \
      --exit-idle-time=-1 --disallow-exit=yes --disallow-module-loading=no --use-pid-file=no \
      --disable-shm=yes --realtime=no --high-priority=no \
      --log-target=file:"$PULSE_DIR/server.log" >/dev/null 2>&1 &
  PULSE_PID=$!

  # Clients (the tests, the program, parec) find this server only, and keep the cookie
  # they make in our folder, not in the user's home.
  export PULSE_SERVER="unix:$PULSE_DIR/native"
  export PULSE_CLIENTCONFIG="$PULSE_DIR/client.conf"
  export PULSE_COOKIE="$PULSE_DIR/cookie"
  local i
  for i in $(seq 1 50); do
    if [[ -S $PULSE_DIR/native ]] && timeout 5 pactl info >/dev/null 2>&1; then
      export PASTREL_TEST_SINK=pastrel_null
      return 0
    fi
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.1
  done
  # PULSE_SERVER stays at the dead socket, so nothing plays on the machine's own server.
  echo "pulse.sh: the private PulseAudio server did not start; the real audio tests will skip:" >&2
  [[ -f $PULSE_DIR/server.log ]] && tail -5 "$PULSE_DIR/server.log" >&2
  stop_pulse
  return 0
}

stop_pulse() {
  if [[ -n "${PULSE_PID:-}" ]]; then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=
  fi
  if [[ -n "${PULSE_DIR:-}" && -d $PULSE_DIR ]]; then
    rm -rf "$PULSE_DIR"
    PULSE_DIR=
  fi
}
