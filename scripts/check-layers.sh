#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own, or when a room of
# the platform reaches into a room it does not build on.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT holds src/; the project by default)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
# Bottom first; a folder may include its own headers and those of the folders before it.
layers=(picture platform core settings memory toolbar sound print help app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
# The rooms of platform/: each may include the ports (the headers of platform/ itself), its own
# headers and those of the rooms named here. The ports include no room.
declare -A room_uses=(
  [posix]="" [fontconfig]="" [x11]="posix" [audio]="posix" [cups]="posix" [ini]="posix" [qt]="" [wayland]="posix" [windowsystem]="x11 wayland qt"
)

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/src/}
  own=${rel%%/*}
  [[ -n ${rank[$own]+x} ]] || continue
  own_room=""
  if [[ $own == platform ]]; then
    rest=${rel#platform/}
    [[ $rest == */* ]] && own_room=${rest%%/*} || own_room="(ports)"
  fi
  while IFS= read -r line; do
    path=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${line#*:}")
    target=${path%%/*}
    [[ -n ${rank[$target]+x} ]] || continue
    if (( rank[$target] > rank[$own] )); then
      echo "upward include: src/$rel:${line%%:*} ($own includes $target)"
      bad=1
    elif [[ -n $own_room && $target == platform ]]; then
      rest=${path#platform/}
      [[ $rest == */* ]] || continue
      room=${rest%%/*}
      [[ $room == "$own_room" ]] && continue
      if [[ $own_room == "(ports)" ]] || [[ " ${room_uses[$own_room]-} " != *" $room "* ]]; then
        echo "sideways include: src/$rel:${line%%:*} (platform/$own_room includes platform/$room)"
        bad=1
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
exit $bad
