#!/usr/bin/env bash
# Keeps the folders layered: every #include "folder/file.h" of the program's
# own code must name its own folder or one below it.
#   base  ->  acquisition · display · tools  ->  files  ->  window  ->  app
# The three in the middle are siblings: none of them includes another. The
# program's code includes nothing of the tests, benchmarks or simulators.
# Prints each include against the order as file:line and exits 1; exits 0
# when there is none.
# Usage: scripts/check_layers.sh [source-root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

folders=(base acquisition display tools files window app)
# A folder's place in the order: a folder may include its own and lower places.
declare -A rank=([base]=0 [acquisition]=1 [display]=1 [tools]=1 [files]=2 [window]=3 [app]=4)
order="base -> acquisition | display | tools -> files -> window -> app"

present=()
for folder in "${folders[@]}"; do [ -d "$folder" ] && present+=("$folder"); done

bad=0
while IFS= read -r -d '' file; do
  from="${file%%/*}"
  line=0
  while IFS= read -r text || [ -n "$text" ]; do
    line=$((line + 1))
    # Only the program's own headers, written as "folder/file.h".
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
    target="${BASH_REMATCH[1]}"
    [[ "$target" == */* ]] || continue
    to="${target%%/*}"
    reason=""
    if [ -z "${rank[$to]+set}" ]; then
      reason="'$to/' is not one of the program's folders ($order)"
    elif [ "$to" != "$from" ]; then
      if ((rank[$to] > rank[$from])); then
        reason="'$from/' may not include the higher '$to/' ($order)"
      elif ((rank[$to] == rank[$from])); then
        reason="'$from/' and '$to/' are siblings and include neither the other ($order)"
      fi
    fi
    if [ -n "$reason" ]; then
      echo "$file:$line: #include \"$target\": $reason"
      bad=1
    fi
  done <"$file"
done < <(find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$bad" != 0 ]; then
  echo "check_layers: includes against the order of the folders (see the README, Layout)"
  exit 1
fi
echo "check_layers: every include runs down the layers ($order)"
