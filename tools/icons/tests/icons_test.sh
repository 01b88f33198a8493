#!/bin/sh
# The committed icons are what the generator draws from the title picture,
# byte for byte, and each PNG is as large as the folder it is in says.
# Usage: icons_test.sh MAKE_ICONS SOURCE_DIR
set -eu
make_icons=$1
root=$2
committed="$root/packaging/icons/hicolor"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$make_icons" "$root/data/MUF.PRE" "$scratch"

status=0
for size in 16 22 24 32 48 64 128 256; do
  icon="${size}x${size}/apps/soltraza.png"
  if ! cmp -s "$scratch/$icon" "$committed/$icon"; then
    echo "$icon: not what tools/icons/generate.sh draws (run it and look at the icons)"
    status=1
  fi
  # Width and height: the big-endian words at bytes 16 and 20 of the PNG.
  dims=$(od -An -tu1 -j16 -N8 "$scratch/$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  if [ "$dims" != "${size}x${size}" ]; then
    echo "$icon: the picture is $dims"
    status=1
  fi
done
extra=$(cd "$committed" && find . -type f | sort | sed 's|^\./||' | while read -r f; do
  [ -f "$scratch/$f" ] || echo "$f"; done)
if [ -n "$extra" ]; then
  echo "icons the generator does not draw: $extra"
  status=1
fi
exit $status
