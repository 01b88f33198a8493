#!/bin/sh
# `cmake --install` of this build into ~/.local of a scratch home, where the
# supplied files and the user's own data folder meet: the installed suite
# passes check_installed.sh, a second install keeps the user's files, and
# the uninstall script removes every installed file and none of the user's.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
unset XDG_DATA_HOME SOLTRAZA_DISPLAY SOLTRAZA_KEYS SOLTRAZA_DUMP SOLTRAZA_CLOCK SOLTRAZA_DRIVE_C
prefix="$HOME/.local"
data="$HOME/.local/share/soltraza"
# The component's own list of installed files, so that the build's
# install_manifest.txt (of a real install) is left as it is.
manifest="$build/install_manifest_Unspecified.txt"
install() {
  cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=Unspecified -P "$build/cmake_install.cmake" > /dev/null
}
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

install
sh "$source/packaging/tests/check_installed.sh" "$prefix" "$build/launcher/programs.txt" || fail "the installed suite"

# The user works in ~/.local/share/soltraza and changes WOLF there.
printf 'N\n' > "$scratch/keys"
SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS="$scratch/keys" SOLTRAZA_DUMP="$scratch" "$prefix/bin/soltraza" fotcalc ||
  fail "fotcalc from ~/.local"
[ -f "$data/WOLF" ] || fail "the data folder was not seeded"
printf '"F150","12-24-2026"\r\n' > "$data/WOLF"
install
[ "$(cat "$data/WOLF")" = "$(printf '"F150","12-24-2026"\r')" ] || fail "a second install changed the user's WOLF"

cmake -DMANIFEST="$manifest" -P "$source/packaging/uninstall.cmake" > /dev/null
while read -r file; do
  [ ! -e "$file" ] || fail "uninstall left $file"
done < "$manifest"
for folder in "$prefix/libexec/soltraza" "$prefix/share/soltraza/supplied" "$prefix/share/doc/soltraza"; do
  [ ! -d "$folder" ] || fail "uninstall left the folder $folder"
done
[ "$(cat "$data/WOLF")" = "$(printf '"F150","12-24-2026"\r')" ] || fail "uninstall changed the user's WOLF"
[ -f "$data/LATLONG" ] || fail "uninstall removed the user's copy of LATLONG"
rm -f "$manifest"

[ "$failures" = 0 ] || exit 1
echo "install, reinstall and uninstall in ~/.local: all checks passed"
