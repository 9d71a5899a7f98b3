#!/usr/bin/env bash
# Times wmfrender against libwmf's wmf2gd, each as a whole process drawing the same large
# metafile (made by Inkscape from make_large_svg.py) to PNG at 72 dots per inch.
# Needs inkscape, libwmf-bin and hyperfine (falls back to a plain loop without hyperfine).
# Usage: bench/wmf/compare.sh [runs, default 20]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-20}
build=${PASTREL_WMF_BENCH_BUILD:-$root/build/bench-wmf}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPASTREL_BUILD_TESTS=OFF -DPASTREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target wmfrender >/dev/null
work="$build/wmf-bench"
mkdir -p "$work"
if [[ ! -s "$work/large.wmf" || "$here/make_large_svg.py" -nt "$work/large.wmf" ]]; then
    python3 "$here/make_large_svg.py" >"$work/large.svg"
    inkscape "$work/large.svg" --export-type=wmf --export-filename="$work/large.wmf" 2>/dev/null
fi
records=$(python3 - "$work/large.wmf" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
o = 22 + 18 if struct.unpack_from('<I', d)[0] == 0x9AC6CDD7 else 18
n = 0
while o + 6 <= len(d):
    size, fn = struct.unpack_from('<IH', d, o)
    n += 1
    if fn == 0 or size < 3:
        break
    o += size * 2
print(n)
PY
)
echo "fixture: $work/large.wmf, $(stat -c %s "$work/large.wmf") bytes, $records records"
export QT_QPA_PLATFORM=offscreen
ours="$build/bin/wmfrender $work/large.wmf $work/ours.png --dpi 72"
theirs="wmf2gd -t png -o $work/theirs.png $work/large.wmf"
if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "$runs" --export-json "$work/times.json" -n wmfrender "$ours" -n wmf2gd "$theirs 2>/dev/null"
    python3 - "$work/times.json" <<'PY'
import json, sys
r = {x['command']: x['mean'] for x in json.load(open(sys.argv[1]))['results']}
print("mean wmfrender %.1f ms, wmf2gd %.1f ms, ratio wmfrender/wmf2gd %.2f"
      % (r['wmfrender'] * 1e3, r['wmf2gd'] * 1e3, r['wmfrender'] / r['wmf2gd']))
PY
else
    time_of() {
        local start end
        start=$(date +%s%N)
        for _ in $(seq "$runs"); do eval "$1" >/dev/null 2>&1; done
        end=$(date +%s%N)
        echo $(( (end - start) / runs / 1000000 ))
    }
    a=$(time_of "$ours"); b=$(time_of "$theirs")
    echo "mean wmfrender $a ms, wmf2gd $b ms"
fi
