#!/bin/sh
# Checks the Debian package: its file list, its dependencies (those of the
# libraries the programs link, and only those), stripped programs, lintian
# where it is installed; then unpacks it into a scratch root and runs the
# installed suite there (check_installed.sh).
# Usage: check_package.sh PACKAGE.deb PROGRAMS.txt (the program list of the
# package's build: launcher/programs.txt of its build folder)
set -eu
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
programs=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The file list: the programs, the launcher and its seeding, the documents
# with the guide and its pictures, the desktop entry and icons, the daily
# flux refresh's systemd user units, and the files
# of data/ and data/versions/ as supplied files.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; /\/$/d' | sort > "$scratch/files"
{
  cat <<LIST
/usr/bin/soltraza
/usr/lib/systemd/user/soltraza-flujo.service
/usr/lib/systemd/user/soltraza-flujo.timer
/usr/libexec/soltraza/seed-data
/usr/libexec/soltraza/soltraza-cli
/usr/libexec/soltraza/soltraza-suite
/usr/libexec/soltraza/soltraza-web
/usr/share/applications/soltraza.desktop
/usr/share/doc/soltraza/changelog.gz
/usr/share/doc/soltraza/copyright
/usr/share/doc/soltraza/ESQUEMA.md
/usr/share/doc/soltraza/guia.md
/usr/share/lintian/overrides/soltraza
/usr/share/man/man1/soltraza.1.gz
/usr/lib/systemd/user/soltraza-web.service
LIST
  for f in "$source"/web/page/*; do echo "/usr/share/soltraza/web/${f##*/}"; done
  # The programs of the program list.
  cut -f 1 "$programs" | sed 's|^|/usr/libexec/soltraza/|'
  for size in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/soltraza.png"; done
  for f in "$source"/docs/img/*.png; do echo "/usr/share/doc/soltraza/img/${f##*/}"; done
  for f in "$source"/data/* "$source"/data/versions/*; do
    [ -f "$f" ] && echo "/usr/share/soltraza/supplied/${f#"$source"/data/}"
  done
} | sort > "$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" > "$scratch/diff" || fail "the file list differs: $(cat "$scratch/diff")"

# Unpacked into a scratch root.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# Installed-Size is what the files take: their bytes, rounded up to a KiB
# each at most (a link is not a copy of its target).
bytes=$(find "$root" -mindepth 1 \( -type f -o -type l \) -printf '%s\n' | awk '{ s += $1 } END { print s }')
entries=$(find "$root" -mindepth 1 | wc -l)
installed=$(dpkg-deb -f "$deb" Installed-Size)
[ "$((installed * 1024))" -ge "$bytes" ] && [ "$installed" -le "$((bytes / 1024 + entries + 1))" ] ||
  fail "Installed-Size $installed KiB for $bytes bytes in $entries entries"

# The programs and the command line are names of the one executable.
for name in $(cut -f 1 "$programs") soltraza-cli; do
  [ "$(readlink "$root/usr/libexec/soltraza/$name")" = soltraza-suite ] || fail "$name is not a link to soltraza-suite"
done

# The programs are stripped.
for program in "$root"/usr/libexec/soltraza/*; do
  [ "$(head -c 4 "$program" | tail -c 3)" = ELF ] || continue
  if readelf -S "$program" | grep -q '\.symtab\|\.debug_'; then fail "$(basename "$program") is not stripped"; fi
done

# Depends: the packages that hold the libraries the programs name (not those
# the libraries need in turn), as found on this machine, and nothing else.
for program in "$root"/usr/libexec/soltraza/*; do
  [ "$(head -c 4 "$program" | tail -c 3)" = ELF ] || continue
  ldd "$program" > "$scratch/ldd"
  readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r name; do
    # "name => /path (address)", or for the dynamic loader "/path (address)".
    path=$(awk -v n="$name" '$1 == n && $3 ~ /^\// { print $3 }
      substr($1, length($1) - length(n)) == "/" n { print $1 }' "$scratch/ldd")
    owner=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null | head -n 1)
    echo "${owner%%:*}"
  done
done | sort -u > "$scratch/linked"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ *(.*//; /^$/d' | sort -u > "$scratch/depends"
diff -u "$scratch/linked" "$scratch/depends" > "$scratch/diff" ||
  fail "Depends is not the packages of the linked libraries: $(cat "$scratch/diff")"

# The window: programs that open SDL2 (linked or loaded when the window is
# chosen, both of which name its library) bring it with the package.
if grep -q 'libSDL2-2\.0\.so\.0' "$root/usr/libexec/soltraza/muf"; then
  relations=$(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z-]*: //' | tr ',' '\n' | sed 's/^ *//; s/ *(.*//')
  echo "$relations" | grep -qx 'libsdl2-2.0-0' || fail "the window's libsdl2-2.0-0 is neither in Depends nor in Recommends"
fi

# lintian, where it is installed: no errors and no warnings.
if command -v lintian > /dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" > "$scratch/lintian" 2>&1 || fail "lintian: $(grep -v 'root privileges' "$scratch/lintian")"
else
  echo "lintian is not installed: not run"
fi

# The suite as installed, from the scratch root.
sh "$here/check_installed.sh" "$root/usr" "$programs" || fail "the unpacked suite"

[ "$failures" = 0 ] || exit 1
echo "package $(basename "$deb"): $(wc -l < "$scratch/files" | tr -d ' ') files, Depends: $(dpkg-deb -f "$deb" Depends); all checks passed"
