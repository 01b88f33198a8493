#!/bin/sh
# Starts a program of the suite in the user's data folder, seeded from data/
# with the supplied files it lacks (the user's own files are never overwritten).
set -eu
bin=$(cd "$1" && pwd)
program=$2
if [ ! -x "$bin/$program" ]; then
  echo "soltraza: no hay programa «$program» en $1 (muf, orbica, sfilog, fluxmean, fotcalc)" >&2
  exit 2
fi
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
work="$data_home/soltraza"
mkdir -p "$work"
src=$(cd "$(dirname "$0")/../data" 2>/dev/null && pwd || true)
if [ -n "$src" ]; then
  for f in "$src"/*; do
    [ -f "$f" ] || continue
    # The programs open names without case: a user's qth.dat is their QTH.DAT.
    ls -A "$work" | grep -qixF -- "$(basename "$f")" || cp "$f" "$work/"
  done
fi
cd "$work"
exec "$bin/$program"
