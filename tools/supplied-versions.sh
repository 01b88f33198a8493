#!/bin/sh
# Lists the earlier versions of the files supplied in data/ (from the git
# history) in data/versions/earlier.sha256, one "SHA256  NAME" a line, for
# tools/seed-data.sh, which refreshes a user's file only when it is one of
# them. Run it after changing a file of data/:
#   tools/supplied-versions.sh            writes the list
#   tools/supplied-versions.sh --check    fails when the history holds a version the list lacks
# The user's own files (QTH.DAT, WOLF) are never listed: they are never refreshed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/data/versions/earlier.sha256"
cd "$root"
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "supplied-versions.sh: not in a git checkout, no history to read" >&2
  [ "${1:-}" = --check ] && exit 77
  exit 1
fi

versions() {
  for f in data/*; do
    [ -f "$f" ] || continue
    name=${f##*/}
    case $name in QTH.DAT | WOLF) continue ;; esac
    current=$(sha256sum < "$f")
    current=${current%% *}
    for commit in $(git log --full-history --format=%H -- "$f"); do
      git cat-file -e "$commit:$f" 2>/dev/null || continue
      sum=$(git cat-file blob "$commit:$f" | sha256sum)
      sum=${sum%% *}
      [ "$sum" = "$current" ] || printf '%s  %s\n' "$sum" "$name"
    done
  done | LC_ALL=C sort -u -k2,2 -k1,1
}

if [ "${1:-}" = --check ]; then
  missing=$(versions | while IFS= read -r line; do grep -qxF -- "$line" "$list" 2>/dev/null || echo "$line"; done)
  if [ -n "$missing" ]; then
    echo "data/versions/earlier.sha256 lacks earlier versions of supplied files; run tools/supplied-versions.sh:" >&2
    echo "$missing" >&2
    exit 1
  fi
  exit 0
fi
mkdir -p "$(dirname "$list")"
versions > "$list"
echo "$list: $(wc -l < "$list") earlier versions"
