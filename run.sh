#!/usr/bin/env bash
# Installs what is missing, builds Pastrel and starts it. Without a display it starts it
# under a private Xvfb, so it also runs on a headless machine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPASTREL_BUILD_TESTS=OFF -DPASTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target pastrel

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  source scripts/xvfb.sh
  trap stop_xvfb EXIT
  start_xvfb
  echo "No display: Pastrel runs under Xvfb on $DISPLAY"
fi
build/release/bin/pastrel "$@"
