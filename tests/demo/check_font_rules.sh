#!/usr/bin/env bash
# Fails when a build rule that reads the system's fonts would not run again after one of them
# changed. make's "what if" (-W) takes the font as new without touching it; the dry run of the
# rule's target must then list the rule's command.
# Usage: check_font_rules.sh <make> <build tree> <build.make> <target> <command> <font>...
# ("{}" in <command> stands for the font).
set -euo pipefail
make="$1" tree="$2" makefile="$3" target="$4" command="$5"
shift 5
faults=0
for font in "$@"; do
  expected="${command//\{\}/$font}"
  # The whole dry run first: grep -q would stop reading early, and make's broken pipe would then
  # fail the pipeline under pipefail although the command was found.
  dry_run="$(cd "$tree" && "$make" -n -W "$font" -f "$makefile" "$target")"
  if ! grep -qF -- "$expected" <<<"$dry_run"; then
    echo "$font changed: $target would not run [$expected] again"
    faults=$((faults + 1))
  fi
done
[ "$faults" -eq 0 ] || exit 1
echo "$target runs again when any of $# fonts changes"
