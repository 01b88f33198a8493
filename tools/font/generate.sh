#!/bin/sh
# Writes common/screen/font8x8.cpp, the 8 x 8 code page 437 font of the
# graphics mode, from the VGA console fonts of console-setup-linux: the 8-line
# font with the widest Unicode table first, then the 8-line Greek one (its
# double box lines and triangles), then 16-line fonts for the few characters
# the 8-line ones lack or draw wrongly. Usage: tools/font/generate.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
fonts=/usr/share/consolefonts
[ -d "$build" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target font8x8_generator >/dev/null
"$build/bin/font8x8_generator" "$root/common/screen/font8x8.cpp" \
  "$fonts/Uni2-VGA8.psf.gz" "$fonts/FullGreek-VGA8.psf.gz" "$fonts/Uni2-VGA16.psf.gz" \
  "$fonts/Ethiopian-Goha16.psf.gz"
echo "wrote $root/common/screen/font8x8.cpp"
