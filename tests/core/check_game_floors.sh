#!/usr/bin/env bash
# Fails when a file of the game includes one on a higher floor. The floors, from the top:
# the application (files directly in the folder), Game/, Gui/, Board/, World/, then Sprites/ and
# Business/ side by side, then Services/. A file may include its own folder and the floors below.
set -euo pipefail
src="$1"

floor_of() {  # folder name -> floor number (empty: not a floor)
  case "$1" in
    .) echo 1 ;;
    Game) echo 2 ;;
    Gui) echo 3 ;;
    Board) echo 4 ;;
    World) echo 5 ;;
    Sprites | Business) echo 6 ;;
    Services) echo 7 ;;
    *) echo "" ;;
  esac
}

faults=0
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  dir="$(dirname "$rel")"
  case "$dir" in */*) echo "$rel: folders of the game are one level deep"; faults=$((faults + 1)); continue ;; esac
  own="$(floor_of "$dir")"
  if [ -z "$own" ]; then
    echo "$rel: $dir/ is on no floor"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r inc; do
    # Quotes look beside the including file first, then in the game's one include folder.
    if [ "$dir" != . ] && [ -f "$src/$dir/$inc" ]; then
      target="$dir/$inc"
    elif [ -f "$src/$inc" ]; then
      target="$inc"
    else
      continue  # the engine's, the platform's or a library's
    fi
    tdir="$(dirname "$target")"
    [ "$tdir" = "$dir" ] && continue
    theirs="$(floor_of "$tdir")"
    if [ -z "$theirs" ] || [ "$theirs" -le "$own" ]; then
      echo "$rel includes $target: a floor that is not below its own"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$faults" -ne 0 ]; then
  echo "$faults include(s) against the floors"
  exit 1
fi
echo "every include of the game points down its floors"
