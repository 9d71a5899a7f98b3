#!/usr/bin/env bash
# Runs the print tick benchmark and prints the ratio of the tick at the end of the text to
# the tick at its start (the aim: at most 1.2). Usage: bench/print/run.sh [build folder]
# With "long" after the folder: prints one 99,000,000-character line on a private CUPS server
# of its own (scripts/cups.sh, as root) and tells the longest time the window did not answer.
set -euo pipefail
build=${1:-build/test}
if [[ "${2:-}" == long ]]; then
  here=$(dirname "$0")
  source "$here/../../scripts/cups.sh"
  start_cups
  trap stop_cups EXIT
  QT_QPA_PLATFORM=offscreen "$build/bin/print_long_line" "${@:3}" 2>/dev/null
  exit
fi
# Repetitions of the three cases interleave in random order, so a load that comes and goes
# on the machine falls on all of them alike rather than on whichever ran last.
out=$(QT_QPA_PLATFORM=offscreen "$build/bin/print_bench" --benchmark_repetitions=12 \
      --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
echo "$out"
start=$(echo "$out" | awk -F, '/BM_TickAtStart_median/ {print $4}')
end=$(echo "$out" | awk -F, '/BM_TickAtEnd_median/ {print $4}')
awk -v s="$start" -v e="$end" 'BEGIN { printf "tick at end / tick at start (cpu, median): %.2f\n", e / s }'
