#!/bin/sh
# Draws the icon of the desktop entry, the globe of the title picture
# data/MUF.PRE, into packaging/icons/hicolor/NxN/apps/soltraza.png for each
# size of the hicolor theme. Usage: tools/icons/generate.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target make_icons >/dev/null
"$build/bin/make_icons" "$root/data/MUF.PRE" "$root/packaging/icons/hicolor"
echo "icons written to $root/packaging/icons/hicolor"
