#!/usr/bin/env bash
# Fails when a source under platform/, engine/ or game/ of <root> matches <pattern> (an extended
# regular expression) outside the files whose path matches <allowed>: a call that only one place
# of the program may make.
# Usage: check_calls_only_in.sh <root> <pattern> <allowed> <the place, for the message>
set -euo pipefail
root="$1" pattern="$2" allowed="$3" place="$4"
hits=""
for dir in platform engine game; do
  [ -d "$root/$dir" ] || continue
  found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' -- "$pattern" "$root/$dir" \
          | grep -vE -- "$allowed" || true)
  [ -n "$found" ] && hits+="$found"$'\n'
done
if [ -n "$hits" ]; then
  echo "called outside $place:"
  printf '%s' "$hits"
  exit 1
fi
echo "called only in $place"
