#!/usr/bin/env bash
# Times the start of the program and its resident memory against a bare Qt window, on a
# private X server with openbox and a private sound server (all stopped by their pids at the
# end). PASTREL_BENCH_DISPLAY=:N uses that X server instead (openbox is started on it unless a
# window manager runs there).
# Usage: bench/startup/run.sh BUILD_DIR [ROUNDS]
#        PASTREL_BENCH=settings bench/startup/run.sh BUILD_DIR [MEGABYTES...]  (a large settings file)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/bench}"
source scripts/xvfb.sh
source scripts/pulse.sh
wm_pid=
wm_home=
stop_wm() {
  if [[ -n $wm_pid ]]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  [[ -n $wm_home ]] && rm -rf "$wm_home"
  return 0
}
trap 'stop_wm; stop_pulse; stop_xvfb' EXIT
if [[ -n ${PASTREL_BENCH_DISPLAY:-} ]]; then
  export DISPLAY=$PASTREL_BENCH_DISPLAY
else
  start_xvfb
fi
start_pulse
[[ -n ${PASTREL_TEST_SINK:-} ]] || echo "no sound server: the program starts without one" >&2
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if ! wm_running; then
  wm_home=$(mktemp -d)
  HOME=$wm_home XDG_CONFIG_HOME=$wm_home XDG_CACHE_HOME=$wm_home XDG_DATA_HOME=$wm_home \
    openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do wm_running && break; sleep 0.1; done
fi
if [[ ${PASTREL_BENCH:-} == settings ]]; then
  "$build/bin/settings_file_bench" "$build/bin" "${@:2}"
else
  "$build/bin/startup_bench" "$build/bin" "${2:-15}"
fi
