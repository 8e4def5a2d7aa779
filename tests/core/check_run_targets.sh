#!/usr/bin/env bash
# Fails when a start script's build line builds the whole tree (every test and benchmark before
# the first window) or names a target the build tree does not have.
# Usage: check_run_targets.sh BUILD_DIR SCRIPT...
set -euo pipefail
build="$1"
shift

targets="$("${CMAKE:-cmake}" --build "$build" --target help)"
faults=0
for script in "$@"; do
  name="$(basename "$script")"
  lines="$(grep -E '^[^#]*cmake --build' "$script" || true)"
  if [ -z "$lines" ]; then
    echo "$name: no build line"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r line; do
    read -r -a words <<<"$line"
    named=()
    for ((i = 0; i < ${#words[@]}; ++i)); do
      if [ "${words[i]}" = "--target" ] || [ "${words[i]}" = "-t" ]; then
        for ((j = i + 1; j < ${#words[@]}; ++j)); do
          case "${words[j]}" in -*) break ;; esac
          named+=("${words[j]}")
        done
      fi
    done
    if [ "${#named[@]}" -eq 0 ]; then
      echo "$name: builds every target: $line"
      faults=$((faults + 1))
    fi
    for target in "${named[@]}"; do
      if ! grep -qE "^(\.\.\. )?$target(:| |$)" <<<"$targets"; then
        echo "$name: $target is no target of the build tree"
        faults=$((faults + 1))
      fi
    done
  done <<<"$lines"
done
echo "$faults fault(s)"
[ "$faults" -eq 0 ]
