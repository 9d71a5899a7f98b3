#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the offscreen tests,
# the tests on a real X server (Xvfb, with xclip and xdotool as the other programs) and a
# short fuzz run of the readers of outside bytes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"

source scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb

status=0
( cd build/test && ctest --output-on-failure -j "$jobs" ) || status=1

fuzz/run_short.sh 20 || status=1
exit $status
