#!/usr/bin/env bash
# Installs what is missing, builds Pastrel and starts it. Without a display it starts it
# under a private Xvfb, so it also runs on a headless machine.
# ./run.sh --install PREFIX builds and installs it under PREFIX instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPASTREL_BUILD_TESTS=OFF -DPASTREL_BUILD_BENCH=OFF >/dev/null
if [[ "${1:-}" == --install ]]; then
  [[ -n "${2:-}" ]] || { echo "usage: ./run.sh --install PREFIX" >&2; exit 2; }
  cmake --build build/release
  cmake --install build/release --prefix "$2"
  exit 0
fi
cmake --build build/release --target pastrel

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  source scripts/xvfb.sh
  trap stop_xvfb EXIT
  start_xvfb
  echo "No display: Pastrel runs under Xvfb on $DISPLAY"
fi
build/release/bin/pastrel "$@"
