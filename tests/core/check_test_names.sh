#!/usr/bin/env bash
# Fails when a test's listed name shows its parameter as raw bytes (a table case without a
# PrintTo): heap addresses in a name make it differ from run to run and say nothing.
# Usage: check_test_names.sh BUILD_DIR | LISTING_FILE (the output of ctest -N)
set -euo pipefail
if [ -d "$1" ]; then
  listing="$("${CTEST:-ctest}" --test-dir "$1" -N)"
else
  listing="$(cat "$1")"
fi
raw="$(grep -E 'GetParam\(\) = [0-9]+-byte object' <<<"$listing" | sed -E 's/ +# GetParam\(\).*//; s/^ *Test +#[0-9]+: //' || true)"
count=0
if [ -n "$raw" ]; then
  count="$(wc -l <<<"$raw")"
  echo "$raw"
fi
echo "$count test(s) named with raw bytes"
[ "$count" -eq 0 ]
