#!/usr/bin/env bash
# Fails when a source under platform/, engine/ or game/ hands XML text to TinyXML itself: every
# reader parses through Quenlor::ParseXml (engine/source/quenlor_xml.cpp), which refuses a text
# nested deep enough to overflow the parser's recursion.
set -euo pipefail
root="$1"
pattern='(\.|->)(Parse|LoadFile)[[:space:]]*\('
hits=""
for dir in platform engine game; do
  [ -d "$root/$dir" ] || continue
  found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' "$pattern" "$root/$dir" \
          | grep -v '/quenlor_xml\.cpp:' || true)
  hits+="$found"
done
if [ -n "$hits" ]; then
  echo "XML parsed outside ParseXml:"
  echo "$hits"
  exit 1
fi
echo "every XML parse goes through ParseXml"
