#!/bin/sh
# A finished MUF map for a winter day (21 December, 12 UTC, short path,
# flux 150) from the default station of data/QTH.DAT, drawn by orbica in the
# headless display: map/previews/orbica-winter.png (640 x 400, rows doubled).
#   map/make-preview.sh [build folder]        (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in QTH.DAT WOLF mapab.pic; do
  if [ -f "$top/data/$f" ]; then cp "$top/data/$f" "$work/"; fi
done
printf '\n12\n21\n12\n1\nF150\n<dump map>' > "$work/keys"
(cd "$work" && SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS=keys SOLTRAZA_DUMP=. \
   SOLTRAZA_CLOCK="12-21-1994 12:00:00" "$build/bin/orbica")
mkdir -p "$here/previews"
cp "$work/map.png" "$here/previews/orbica-winter.png"
echo "$here/previews/orbica-winter.png"
