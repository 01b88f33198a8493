#!/bin/sh
# Regenerates data/LATLONG from the DXCC country file of the hamradio-files
# package: tools/latlong/generate.sh [cty.dat [output]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cty=${1:-}
if [ -z "$cty" ]; then
  cty=$(dpkg -L hamradio-files 2>/dev/null | grep '/cty\.dat$' | head -n 1 || true)
  [ -n "$cty" ] || cty=/usr/share/hamradio-files/cty.dat
fi
if [ ! -r "$cty" ]; then
  echo "generate.sh: no country file $cty (install the hamradio-files package)" >&2
  exit 1
fi
exec python3 "$here/make_latlong.py" "$cty" "${2:-$root/data/LATLONG}"
