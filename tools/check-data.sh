#!/bin/sh
# Makes the supplied data again with its generators (tools/latlong,
# tools/pictures, tools/font), and the pictures of the user's
# guide (tools/guide, from the programs of build/), and fails when data/, the font
# or docs/img would change: the committed files must be exactly what their
# sources give. A generator whose sources cannot be had here (a missing
# package, no network for npm) is skipped with one line. The files are put
# back as they were.
# Usage: tools/check-data.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/before"
cp -a data "$work/before/data"
cp -a common/screen/font8x8.cpp "$work/before/font8x8.cpp"
cp -a docs/img "$work/before/img"
status=0

# run NAME COMMAND...: the generator, its output kept for a failure.
run() {
  name=$1
  shift
  if "$@" > "$work/$name.log" 2>&1; then
    echo "data: $name made again"
  else
    echo "data: $name generator failed:"
    sed 's/^/  /' "$work/$name.log"
    status=1
  fi
}

# npm_ready FOLDER: its pinned packages installed, or false.
npm_ready() {
  command -v node > /dev/null 2>&1 && command -v npm > /dev/null 2>&1 || return 1
  [ -d "$1/node_modules" ] || npm ci --prefix "$1" --no-audit --no-fund --loglevel=error > "$work/npm.log" 2>&1
}

cty=$(dpkg -L hamradio-files 2> /dev/null | grep '/cty\.dat$' | head -n 1 || true)
if [ -z "$cty" ] || [ ! -r "$(dirname "$cty")/MASTER.SCP" ]; then
  echo "data: LATLONG skipped (no hamradio-files package)"
elif ! command -v python3 > /dev/null 2>&1 || ! npm_ready tools/latlong; then
  echo "data: LATLONG skipped (no python3, node or npm packages of tools/latlong)"
else
  run "LATLONG and ENTIDADES" tools/latlong/generate.sh
fi

if ! npm_ready tools/pictures; then
  echo "data: pictures skipped (no node or npm packages of tools/pictures)"
else
  run pictures tools/pictures/generate.sh
fi

if [ ! -r /usr/share/consolefonts/Uni2-VGA8.psf.gz ]; then
  echo "data: font skipped (no console-setup-linux package)"
else
  run font tools/font/generate.sh "$root/build-font"
fi

run guide tools/guide/generate.sh "$root/build"

# What would change, then everything put back.
changed=$(diff -rq "$work/before/data" data 2> /dev/null | sed "s#$work/before/##" || true)
guide=$(diff -rq "$work/before/img" docs/img 2> /dev/null |
  sed "s#^Files $work/before/img/\([^ ]*\) and .*#docs/img/\1 differs#; s#$work/before/img#docs/img (committed)#" || true)
[ -z "$guide" ] || changed="$changed
$guide
(the guide's pictures: run tools/guide/generate.sh, look at them and at docs/guia.md)"
cmp -s "$work/before/font8x8.cpp" common/screen/font8x8.cpp || changed="$changed
common/screen/font8x8.cpp differs"
rm -rf data
cp -a "$work/before/data" data
cp -a "$work/before/font8x8.cpp" common/screen/font8x8.cpp
rm -rf docs/img
cp -a "$work/before/img" docs/img
if [ -n "$(echo "$changed" | tr -d '[:space:]')" ]; then
  echo "data: the generators no longer give the committed files:"
  echo "$changed" | sed '/^$/d; s/^/  /'
  status=1
fi
exit $status
