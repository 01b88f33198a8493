#!/bin/sh
# Makes the pictures supplied with the suite from public coastline data
# (Natural Earth, through the world-atlas npm package): data/MAPA.MUF and
# data/mapab.pic (the world maps), data/MUF.PRE (the title picture),
# data/MUF.hlp (the help screen), and a dump and a PNG of each in
# data/previews/; and data/COSTAS.TXT, the coastlines themselves, which the
# pictures of `soltraza mapa --azimutal` and `--plano` draw.
# Usage: tools/pictures/generate.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build-pictures"
mkdir -p "$build"

# The coastline packages, in a node_modules of this folder (not committed).
if [ ! -d "$here/node_modules/world-atlas" ] || [ ! -d "$here/node_modules/topojson-client" ]; then
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
fi
node "$here/coastlines.mjs" > "$build/coastlines.txt"
cp "$build/coastlines.txt" "$root/data/COSTAS.TXT"

# The drawing tool, built from the suite's own libraries.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSOLTRAZA_BENCHMARKS=OFF > "$build/configure.log"
cmake --build "$build" --target make_pictures -j4 > "$build/build.log"
"$build/bin/make_pictures" "$build/coastlines.txt" "$root/data"
echo "pictures written to $root/data and $root/data/previews"
