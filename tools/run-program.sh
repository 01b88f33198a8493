#!/bin/sh
# Starts a program of the suite in the user's data folder, seeded from data/
# by tools/seed-data.sh: the supplied files it lacks, and the new version of
# those the user has not changed (the user's own files are never touched).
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
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$here/../data" ] && "$here/seed-data.sh" "$here/../data" "$work"
cd "$work"
exec "$bin/$program"
