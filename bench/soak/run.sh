#!/usr/bin/env bash
# The long soak: 10,000 random memory commands on the real program (menus by key, toolbar
# buttons by click) with xclip changing the clipboard in between, on a private X server (its
# window manager started by the run; both stopped by their pids at the end).
# Usage: bench/soak/run.sh BUILD_DIR [OPERATIONS] [SEED]   (a printed seed replays a run)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/bench}"
source scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb
"$build/bin/soak_bench" "${2:-10000}" ${3:+"$3"}
