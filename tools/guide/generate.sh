#!/bin/sh
# Makes the pictures of the user's guide, docs/img/*.png, by running the
# programs themselves in the headless display: each key script
# tools/guide/keys/PROGRAM[-SCREEN].keys is typed into PROGRAM in a fresh
# folder holding the supplied files of data/ and the fixed QTH.DAT, WOLF and
# VAL.FS of tools/guide/files, with the clock fixed at CLOCK below, and the
# screen it ends on (the final dump) becomes docs/img/PROGRAM[-SCREEN].png:
# a graphics screen as the headless display writes it, a text screen drawn
# from its dump by dump_png. The maps of `soltraza mapa` are made the same way.
# The same sources give the same bytes.
#
# Usage: tools/guide/generate.sh [BUILD_DIR]
#        tools/guide/generate.sh --bin BIN_DIR --out PICTURE_DIR --dumps DUMP_DIR
# The second form (the test's) builds nothing, writes the pictures into
# PICTURE_DIR and keeps each script's dumps in DUMP_DIR/NAME.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
guide="$root/tools/guide"
CLOCK="12-15-2026 15:00:00"

bin= out="$root/docs/img" dumps=
if [ "${1:-}" = --bin ]; then
  [ $# -eq 6 ] && [ "$3" = --out ] && [ "$5" = --dumps ] || {
    echo "uso: generate.sh --bin BIN --out PICTURE_DIR --dumps DUMP_DIR" >&2
    exit 2
  }
  mkdir -p "$4" "$6"
  bin=$(cd "$2" && pwd) out=$(cd "$4" && pwd) dumps=$(cd "$6" && pwd)
else
  build=${1:-$root/build}
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" > /dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target muf orbica sfilog fluxmean fotcalc soltraza-cli dump_png > /dev/null
  bin="$build/bin"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$dumps" ] || dumps="$work/dumps"
mkdir -p "$out" "$dumps"
rm -f "$out"/*.png

# The folder every program starts in: the supplied files and the fixed
# station, activity and flux log.
mkdir "$work/seed"
for f in LATLONG MAPA.MUF MUF.PRE MUF.hlp mapab.pic; do cp "$root/data/$f" "$work/seed/"; done
cp "$guide/files/QTH.DAT" "$guide/files/WOLF" "$guide/files/VAL.FS" "$work/seed/"

for keys in "$guide"/keys/*.keys; do
  name=$(basename "$keys" .keys)
  program=${name%%-*}
  rm -rf "$work/run" "$dumps/$name"
  cp -a "$work/seed" "$work/run"
  mkdir -p "$work/run/C" "$dumps/$name"
  status=0
  (cd "$work/run" && SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS="$keys" SOLTRAZA_DUMP="$dumps/$name" \
    SOLTRAZA_CLOCK="$CLOCK" SOLTRAZA_DRIVE_C="$work/run/C" "$bin/$program" > "$dumps/$name/output.txt" 2>&1) ||
    status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$dumps/$name/final.txt" ]; then
    echo "guide: $name: $program ended with status $status:" >&2
    sed 's/^/  /' "$dumps/$name/output.txt" >&2
    exit 1
  fi
  if [ -f "$dumps/$name/final.png" ]; then
    cp "$dumps/$name/final.png" "$out/$name.png"
  else
    "$bin/dump_png" "$dumps/$name/final.txt" "$out/$name.png"
  fi
done

# The command without a screen: the map of the first circuit's station, as
# orbica draws it, around the station with the great circle to Tokyo, and flat.
cp "$root/data/COSTAS.TXT" "$work/seed/"
map() { (cd "$work/seed" && SOLTRAZA_DATA_DIR="$work/seed" "$bin/soltraza-cli" mapa EA4ABC --fecha 2026-12-15 \
  --hora 15 --actividad 100 "$@"); }
map --png "$out/soltraza-mapa.png"
map --azimutal --hasta JA1 --color --png "$out/soltraza-azimutal.png"
map --plano --png "$out/soltraza-plano.png"
echo "guide: $(ls "$out" | wc -l) pictures in $out"
