#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the offscreen tests,
# the tests on a real X server (Xvfb, with xclip and xdotool as the other programs), the
# printing tests on a private CUPS server, the screen-reader tests on a private accessibility bus, the sound tests on a private PulseAudio server,
# the Wayland tests on a private headless sway (wl-copy and wl-paste as the other programs)
# and a short fuzz run of the readers of outside bytes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"

source scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb

# A private print server with two PDF queues for the printing tests; stopped by its pid.
source scripts/cups.sh
prev_exit_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap "stop_cups; ${prev_exit_trap}" EXIT
start_cups

# A private sound server with a null sink for the real audio tests; stopped by its pid.
source scripts/pulse.sh
prev_exit_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap "stop_pulse; ${prev_exit_trap}" EXIT
start_pulse

# A private headless Wayland compositor for the Wayland tests, run as nobody when we are root;
# stopped by its pid. Only those tests see it (through PASTREL_WAYLAND_DISPLAY): everything
# else keeps the runtime folder it had and no Wayland display.
source scripts/sway.sh
prev_exit_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap "stop_sway; ${prev_exit_trap}" EXIT
runtime_before=${XDG_RUNTIME_DIR-}
had_runtime=${XDG_RUNTIME_DIR+set}
start_sway
unset WAYLAND_DISPLAY SWAYSOCK
if [[ -n $had_runtime ]]; then export XDG_RUNTIME_DIR=$runtime_before; else unset XDG_RUNTIME_DIR; fi

# A private session bus with the accessibility bus for the screen-reader tests; stopped by
# its pids. Only those tests see it (through PASTREL_A11Y_BUS): everything else keeps the
# session bus it had.
source scripts/atspi.sh
prev_exit_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap "stop_atspi; ${prev_exit_trap}" EXIT
start_atspi

status=0
log=build/test/ctest-summary.log
set +e
( cd build/test && ctest --output-on-failure -j "$jobs" ) 2>&1 | tee "$log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
set -e

fuzz/run_short.sh 20 || status=1

# ctest's own summary scrolled away behind the fuzz run; repeat it as the last line.
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
  failed=${BASH_REMATCH[1]}
  total=${BASH_REMATCH[2]}
  echo "tests: $((total - failed)) passed, $failed failed"
fi
exit $status
