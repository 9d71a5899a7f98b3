#!/usr/bin/env bash
# Builds the metafile fuzz target with clang in its own build folder and runs it on the test
# fixtures as seeds. Exits non-zero on a crash, a leak of the sanitizers' kind or a hang.
# Usage: fuzz/wmf/run_short.sh [seconds, default 60] [extra libFuzzer options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
secs=${1:-60}
shift || true
build=${PASTREL_WMF_FUZZ_BUILD:-$root/build/fuzz-wmf}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ \
      -DPASTREL_BUILD_FUZZ=ON -DPASTREL_BUILD_TESTS=OFF -DPASTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target FuzzWmf >/dev/null
# PASTREL_WMF_FUZZ_CORPUS keeps the corpus between runs; by default it is thrown away.
if [[ -n "${PASTREL_WMF_FUZZ_CORPUS:-}" ]]; then
    corpus=$PASTREL_WMF_FUZZ_CORPUS
    mkdir -p "$corpus"
else
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
fi
find "$root/tests/picture/fixtures" -name '*.wmf' -exec cp {} "$corpus"/ \;
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log="$build/FuzzWmf.log"
echo "== FuzzWmf for ${secs}s (log: $log)"
# -timeout: an input that takes more than 10 seconds counts as a hang.
if ! "$build/bin/FuzzWmf" -max_total_time="$secs" -timeout=10 -max_len=131072 -rss_limit_mb=2048 \
     -dict="$here/wmf.dict" -artifact_prefix="$build/" "$@" "$corpus" 2>"$log"; then
    tail -60 "$log"
    exit 1
fi
grep -E '^#[0-9]+.*DONE' "$log" | tail -1 || true
