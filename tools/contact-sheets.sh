#!/bin/sh
# tools/contact-sheets.sh [BUILD]: one page per GL play-through route, every picture of the route
# on it in order, so that one look shows every screen the route passed. BUILD is the build tree
# (build/test by default) holding bin/contactsheet and e2e-pictures/<route>/; the pages go to
# BUILD/contact-sheets/<route>.png, each picture as the 800 x 600 window shows it, and
# <route>-1280x1024.png, each as a 1280 x 1024 window shows it, letterboxed.
set -eu
build=${1:-build/test}
tool=$build/bin/contactsheet
pictures=$build/e2e-pictures
out=$build/contact-sheets
if [ ! -x "$tool" ]; then
  echo "contact-sheets: no $tool (cmake --build $build --target contactsheet)" >&2
  exit 1
fi
if [ ! -d "$pictures" ]; then
  echo "contact-sheets: no $pictures (ctest -L e2e in $build)" >&2
  exit 1
fi
mkdir -p "$out"
found=0
for route in "$pictures"/*/; do
  name=$(basename "$route")
  # The pictures in the order they were taken: their names start with their number.
  set -- "$route"*.png
  [ -e "$1" ] || continue
  found=1
  "$tool" --title "$name" --columns 4 --scale 0.5 --out "$out/$name.png" "$@"
  "$tool" --title "$name at 1280 x 1024" --columns 4 --scale 0.3125 --window 1280x1024 \
    --out "$out/$name-1280x1024.png" "$@"
done
if [ "$found" = 0 ]; then
  echo "contact-sheets: no pictures under $pictures" >&2
  exit 1
fi
