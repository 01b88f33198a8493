#!/bin/sh
# Puts the files supplied with the suite into the user's data folder:
#   seed-data SUPPLIED_FOLDER USER_FOLDER [STAMP_FILE STAMP]
# A supplied file the folder lacks is copied. A supplied file the user has
# not changed (its content is an earlier supplied version, listed in
# SUPPLIED_FOLDER/versions/earlier.sha256) is replaced by the new one, so a
# corrected table or picture reaches an existing user. The user's own files
# (QTH.DAT, QTH.BAK, WOLF, VAL.FS, EMU) and a supplied file the user edited
# are never touched. Used by `make run` and by the installed launcher, which
# gives the STAMP that names the supplied files: it is written to STAMP_FILE
# after a refresh that put every file in place, so that the launcher runs
# this again only when they change.
set -eu
supplied=$1
work=$2
failed=0
earlier="$supplied/versions/earlier.sha256"
# A folder of the user's alone, as the XDG rules make it.
(umask 077 && mkdir -p -- "$work")

# The user's file of a name: the programs open names without case, the exact
# spelling first, else the first in byte order.
users_file() {
  if [ -e "$work/$1" ] || [ -L "$work/$1" ]; then
    printf '%s\n' "$1"
  else
    ls -A "$work" | LC_ALL=C sort | grep -ixF -- "$1" | head -n 1
  fi
}

# Copies a supplied file to a temporary file beside the target and renames
# it over the target, so the user's folder never holds half a file.
put() {
  tmp="$work/.$2.soltraza-nuevo.$$"
  if cp "$1" "$tmp" && mv -f "$tmp" "$work/$2"; then
    return 0
  fi
  rm -f "$tmp"
  failed=1
  echo "soltraza: no se pudo copiar $2 en $work" >&2
}

for f in "$supplied"/*; do
  [ -f "$f" ] || continue
  name=${f##*/}
  mine=$(users_file "$name")
  if [ -z "$mine" ]; then
    put "$f" "$name"
    continue
  fi
  case $(printf '%s' "$name" | tr '[:lower:]' '[:upper:]') in
    QTH.DAT | QTH.BAK | WOLF | VAL.FS | EMU) continue ;;  # the user's own
  esac
  # Only a plain file of the user's is refreshed, never a link or a folder.
  [ -f "$work/$mine" ] && [ ! -L "$work/$mine" ] || continue
  cmp -s "$f" "$work/$mine" && continue
  sum=$(sha256sum < "$work/$mine")
  sum=${sum%% *}
  if [ -r "$earlier" ] && grep -qxF -- "$sum  $name" "$earlier"; then
    put "$f" "$mine"
  fi
done

if [ $# -ge 4 ] && [ "$failed" = 0 ]; then
  tmp="$3.$$"
  if ! { mkdir -p -- "${3%/*}" && printf '%s' "$4" > "$tmp" && mv -f "$tmp" "$3"; } 2> /dev/null; then
    rm -f "$tmp"
  fi
fi
