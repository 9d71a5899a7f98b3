#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, ASan, UBSan) in one build folder and runs
# each for a short while on its seed corpus; a folder with its own run_short.sh runs that
# instead (for about a minute). Exits non-zero on a crash.
# Usage: fuzz/run_short.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
build=build/fuzz
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -g -O1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="$flags" -DPASTREL_BUILD_FUZZ=ON -DPASTREL_BUILD_TESTS=OFF -DPASTREL_BUILD_BENCH=OFF >/dev/null
own=$(find fuzz -mindepth 2 -name run_short.sh | sort)
targets=$(for src in $(find fuzz -mindepth 2 -name 'Fuzz*.cpp' | sort); do
            [[ -e "$(dirname "$src")/run_short.sh" ]] || basename "$src" .cpp
          done)
cmake --build "$build" --target $targets
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in $targets; do
  src=$(find fuzz -name "$t.cpp")
  dir=$(dirname "$src")
  # A target's seeds: corpus/<its name> or corpus/ of its folder.
  seeds="$dir/corpus"
  case "$t" in
    FuzzTextFile) seeds="$dir/corpus/text" ;;
    FuzzBitmapFile) seeds="$dir/corpus/bitmap" ;;
  esac
  work=$(mktemp -d)
  [[ -d "$seeds" ]] && cp -r "$seeds"/. "$work"/
  echo "== $t for ${secs}s"
  if ! "$build/bin/$t" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$build/" \
       "$work" 2>"$build/$t.log"; then
    tail -40 "$build/$t.log"
    status=1
  else
    grep -E '^#[0-9]+.*DONE' "$build/$t.log" | tail -1 || true
  fi
  rm -rf "$work"
done
for script in $own; do
  "$script" || status=1
done
exit $status
