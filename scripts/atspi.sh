# Sourced: start_atspi starts a private D-Bus session bus and, on it, the accessibility bus
# (at-spi-bus-launcher, which starts at-spi2-registryd), and exports the session bus address
# as PASTREL_A11Y_BUS for the accessibility tests only; stop_atspi stops the session bus and
# the launcher by their pids (the registry and the accessibility bus end with them) and
# removes the folder. Nothing of the user's session is read: the bus has its own config,
# and HOME, XDG_RUNTIME_DIR and the config folders point into our folder.
start_atspi() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  if ! command -v dbus-daemon >/dev/null || [[ ! -x $launcher ]]; then
    echo "atspi.sh: no dbus-daemon or at-spi-bus-launcher (scripts/install-deps.sh test installs them); the accessibility tests will skip" >&2
    return 0
  fi
  ATSPI_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pastrel-atspi.XXXXXX")
  mkdir -p "$ATSPI_DIR/home/.config" "$ATSPI_DIR/runtime"
  chmod 700 "$ATSPI_DIR/runtime"
  # A session bus of our own: services come from the system's folders (the accessibility
  # bus's own service file among them), the socket lies in our folder.
  cat >"$ATSPI_DIR/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$ATSPI_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  local out
  out=$(env HOME="$ATSPI_DIR/home" XDG_RUNTIME_DIR="$ATSPI_DIR/runtime" \
          dbus-daemon --config-file="$ATSPI_DIR/session.conf" --fork --print-address=1 --print-pid=1 2>"$ATSPI_DIR/dbus.log") || {
    echo "atspi.sh: the private session bus did not start; the accessibility tests will skip" >&2
    stop_atspi
    return 0
  }
  ATSPI_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  ATSPI_DBUS_PID=$(sed -n 2p <<<"$out")

  env HOME="$ATSPI_DIR/home" XDG_RUNTIME_DIR="$ATSPI_DIR/runtime" \
      XDG_CONFIG_HOME="$ATSPI_DIR/home/.config" DBUS_SESSION_BUS_ADDRESS="$ATSPI_BUS_ADDRESS" \
      "$launcher" --launch-immediately >"$ATSPI_DIR/launcher.log" 2>&1 &
  ATSPI_LAUNCHER_PID=$!

  # Ready when the launcher answers with the accessibility bus's address.
  local i
  for i in $(seq 1 50); do
    if DBUS_SESSION_BUS_ADDRESS="$ATSPI_BUS_ADDRESS" timeout 5 dbus-send --session --print-reply \
         --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | grep -q 'unix:'; then
      export PASTREL_A11Y_BUS="$ATSPI_BUS_ADDRESS"
      return 0
    fi
    kill -0 "$ATSPI_LAUNCHER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "atspi.sh: the accessibility bus did not start; the accessibility tests will skip:" >&2
  tail -5 "$ATSPI_DIR/launcher.log" >&2
  stop_atspi
  return 0
}

stop_atspi() {
  if [[ -n "${ATSPI_LAUNCHER_PID:-}" ]]; then
    kill "$ATSPI_LAUNCHER_PID" 2>/dev/null || true
    wait "$ATSPI_LAUNCHER_PID" 2>/dev/null || true
    ATSPI_LAUNCHER_PID=
  fi
  if [[ -n "${ATSPI_DBUS_PID:-}" ]]; then
    kill "$ATSPI_DBUS_PID" 2>/dev/null || true
    ATSPI_DBUS_PID=
  fi
  if [[ -n "${ATSPI_DIR:-}" && -d $ATSPI_DIR ]]; then
    rm -rf "$ATSPI_DIR"
    ATSPI_DIR=
  fi
  unset PASTREL_A11Y_BUS
}
