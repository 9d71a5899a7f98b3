#!/bin/sh
# Runs the memory file benchmark and prints each operation's time as a ratio to its baseline.
# Usage: bench/memoryfiles/run.sh BUILD_DIR
set -e
bin="${1:-build}/bin/memoryfiles_bench"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
for name, t in runs.items():
    print(f"{name:32s} {t:10.1f} ms")
for op, base in [("BM_SaveMemoryFiles", "BM_SaveBaselinePlainCopy"), ("BM_SaveMemoryFiles", "BM_SaveBaselineCopyWithSync"),
                 ("BM_LoadMemoryFiles", "BM_LoadBaselinePlainRead")]:
    print(f"{op} / {base}: {runs[op] / runs[base]:.2f}")
PY
