#!/usr/bin/env bash
# Times the start of the program with the start sound set against the start without, on a
# private X server and a private sound server (both stopped by their pids at the end).
# Usage: bench/startsound/run.sh BUILD_DIR [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/bench}"
source scripts/xvfb.sh
source scripts/pulse.sh
trap 'stop_pulse; stop_xvfb' EXIT
start_xvfb
start_pulse
[[ -n ${PASTREL_TEST_SINK:-} ]] || echo "no sound server: the sound cannot play, the figures say little" >&2
"$build/bin/startsound_bench" "$build/bin" "${2:-21}"
