#!/bin/sh
# The daily refresh's units and soltraza web's as an install puts them in a
# scratch prefix:
# `systemd-analyze verify --user` finds nothing wrong with them (their
# program present), their service runs the installed launcher, and nothing
# enables them.
# Usage: verify_units.sh BUILD_DIR   (status 77: systemd-analyze is missing)
set -eu
build=$(cd "$1" && pwd)
if ! command -v systemd-analyze > /dev/null 2>&1; then
  echo "SKIPPED: systemd-analyze is missing (Debian's systemd package)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$build/packaging/systemd/install_units.cmake" > /dev/null
units="$prefix/share/systemd/user"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for unit in soltraza-flujo.service soltraza-flujo.timer soltraza-web.service; do
  [ -f "$units/$unit" ] || fail "$unit was not installed in $units"
done
grep -qx "ExecStart=$prefix/bin/soltraza flujo bajar --grabar" "$units/soltraza-flujo.service" ||
  fail "the service does not run the installed launcher: $(grep ExecStart "$units/soltraza-flujo.service")"
grep -qx "ExecStart=$prefix/bin/soltraza web" "$units/soltraza-web.service" ||
  fail "the web service does not run the installed launcher: $(grep ExecStart "$units/soltraza-web.service")"
[ -z "$(find "$prefix" -name '*.wants' -o -name '*.requires')" ] || fail "the install enables a unit"

# The launcher the service names (verify checks that it is there).
mkdir -p "$prefix/bin"
printf '#!/bin/sh\nexit 0\n' > "$prefix/bin/soltraza"
chmod 755 "$prefix/bin/soltraza"
# The manual page the units name, from this build, where man can look.
man=--man=no
if command -v man > /dev/null 2>&1 && [ -f "$build/packaging/soltraza.1.gz" ]; then
  mkdir -p "$scratch/man/man1"
  cp "$build/packaging/soltraza.1.gz" "$scratch/man/man1/"
  man=--man=yes
fi
mkdir -m 700 "$scratch/runtime"
if ! MANPATH="$scratch/man" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home" systemd-analyze verify --user \
    "$man" "$units/soltraza-flujo.timer" "$units/soltraza-flujo.service" "$units/soltraza-web.service" \
    > "$scratch/verify" 2>&1; then
  fail "systemd-analyze verify: $(cat "$scratch/verify")"
fi
# Warnings about the units themselves count too (not those about the machine's own).
if grep -i soltraza "$scratch/verify"; then fail "systemd-analyze verify warns about the units"; fi

[ "$failures" = 0 ] || exit 1
echo "the daily refresh's timer and service, and soltraza web's service: all checks passed"
