#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT holds src/; the project by default)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
# Bottom first; a folder may include its own headers and those of the folders before it.
layers=(platform core settings memory toolbar sound print help app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/src/}
  own=${rel%%/*}
  [[ -n ${rank[$own]+x} ]] || continue
  while IFS= read -r line; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${line#*:}")
    [[ -n ${rank[$target]+x} ]] || continue
    if (( rank[$target] > rank[$own] )); then
      echo "upward include: src/$rel:${line%%:*} ($own includes $target)"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
exit $bad
