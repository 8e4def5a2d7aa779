#!/usr/bin/env bash
# Fails when a source under platform/, engine/ or game/ calls the C runtime's rand or srand:
# every random number must come from the engine's random source, which tests reseed.
set -euo pipefail
root="$1"
pattern='(^|[^A-Za-z0-9_:])(std::|::)?s?rand[[:space:]]*\('
hits=""
for dir in platform engine game; do
  [ -d "$root/$dir" ] || continue
  found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' "$pattern" "$root/$dir" \
          | grep -v '/quenlor_random\.' || true)
  hits+="$found"
done
if [ -n "$hits" ]; then
  echo "C runtime rand/srand called outside the random source:"
  echo "$hits"
  exit 1
fi
echo "no runtime rand/srand calls"
