# Sourced: start_sway starts a private headless sway (no outputs of the machine, no input
# devices, software rendering, our own config: no bar, no user config, no Xwayland) and
# exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK, SWAY_PID and SWAY_USER; stop_sway stops that
# compositor by its pid and removes its folder. sway refuses root: as root it runs as the
# user nobody, and so must its clients (sway_run CMD... runs one so; SWAY_USER names the
# user, empty when we are not root and everything runs as ourselves). The tests use only the
# compositor of PASTREL_WAYLAND_DISPLAY (its socket's full path), never a desktop's own.
start_sway() {
  if ! command -v sway >/dev/null; then
    echo "sway.sh: no sway; the Wayland tests will skip" >&2
    return 0
  fi
  SWAY_DIR=$(mktemp -d /tmp/pastrel-sway.XXXXXX)
  chmod 700 "$SWAY_DIR"
  mkdir -p "$SWAY_DIR/home"
  cat >"$SWAY_DIR/home/config" <<'CONF'
xwayland disable
swaynag_command -
output HEADLESS-1 mode 1280x1024 position 0 0
default_border none
focus_follows_mouse no
CONF
  SWAY_USER=
  if [[ $(id -u) -eq 0 ]]; then
    SWAY_USER=nobody
    chown -R nobody:nogroup "$SWAY_DIR"
  fi
  export SWAY_USER
  export XDG_RUNTIME_DIR="$SWAY_DIR"
  unset WAYLAND_DISPLAY SWAYSOCK
  # Started directly (no subshell between), so that SWAY_PID is the compositor's own.
  local cmd
  sway_command cmd env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$SWAY_DIR/home/config"
  "${cmd[@]}" >"$SWAY_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  export SWAY_PID
  local i s ipc
  for i in $(seq 1 100); do
    for s in "$SWAY_DIR"/wayland-*; do
      [[ -S $s ]] || continue
      for ipc in "$SWAY_DIR"/sway-ipc.*.sock; do
        [[ -S $ipc ]] || continue
        export WAYLAND_DISPLAY=${s##*/} SWAYSOCK=$ipc
        # The control socket comes last: once it answers, the compositor is set up.
        if sway_run swaymsg -t get_version >/dev/null 2>&1; then
          export PASTREL_WAYLAND_DISPLAY=$s
          return 0
        fi
      done
    done
    kill -0 "$SWAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "sway did not start:" >&2
  cat "$SWAY_DIR/sway.log" >&2
  stop_sway
  return 1
}

# Sets the array named $1 to the command line that runs the rest as the compositor's user,
# with its display and runtime folder.
sway_command() {
  local -n into=$1
  shift
  into=(env "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "HOME=$XDG_RUNTIME_DIR/home")
  [[ -n ${WAYLAND_DISPLAY:-} ]] && into+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY")
  [[ -n ${SWAYSOCK:-} ]] && into+=("SWAYSOCK=$SWAYSOCK")
  if [[ -n ${SWAY_USER:-} ]]; then
    into=(setpriv --reuid="$SWAY_USER" --regid=nogroup --clear-groups -- "${into[@]}")
  fi
  into+=("$@")
}

# Runs one command as the compositor's user.
sway_run() {
  local cmd
  sway_command cmd "$@"
  "${cmd[@]}"
}

stop_sway() {
  if [[ -n "${SWAY_PID:-}" ]]; then
    kill "$SWAY_PID" 2>/dev/null || true
    wait "$SWAY_PID" 2>/dev/null || true
    SWAY_PID=
  fi
  if [[ -n "${SWAY_DIR:-}" && -d $SWAY_DIR ]]; then
    rm -rf "$SWAY_DIR"
    SWAY_DIR=
  fi
  unset WAYLAND_DISPLAY SWAYSOCK PASTREL_WAYLAND_DISPLAY
}
