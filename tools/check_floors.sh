#!/usr/bin/env bash
# Fails on any include that goes up a floor: a firmware file may include only
# its own folder and the folders below it. Prints each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."
floors=(hal core gui model protocol config pages app)
declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done
bad=0
for dir in "${floors[@]}"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do
    while IFS=: read -r n line; do
      inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
      top=${inc%%/*}
      [ "$top" = "$inc" ] && continue
      [ -n "${level[$top]+x}" ] || continue
      if [ "${level[$top]}" -gt "${level[$dir]}" ]; then
        echo "$f:$n: $dir/ includes $inc (floor $top is above $dir)"
        bad=1
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true)
  done < <(find "$dir" \( -name '*.cpp' -o -name '*.h' \) -print0)
done
exit $bad
