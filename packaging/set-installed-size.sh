#!/bin/sh
# Sets the Installed-Size of a Debian package to what its files take, counted
# as dpkg-gencontrol counts them (each file in KiB rounded up, every other
# entry 1 KiB). CPack counts a symbolic link as a copy of its target, so each
# program's link to the suite's one executable would count the whole
# executable again. Usage: packaging/set-installed-size.sh PACKAGE.deb
set -eu
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "$deb" "$work/root"
size=$(cd "$work/root" && find . -mindepth 1 -path ./DEBIAN -prune -o -printf '%y %s\n' |
  awk '$1 == "f" || $1 == "l" { kib += int(($2 + 1023) / 1024); next } { kib += 1 } END { print kib }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$size" ] && exit 0
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/root/DEBIAN/control"
dpkg-deb --root-owner-group -Zxz -b "$work/root" "$deb" > /dev/null
