#!/bin/sh
# Checks the layout of the C++ sources against .clang-format: every tracked
# .cpp and .h file must be as clang-format leaves it. Prints what clang-format would
# change and fails when anything would. Usage: tools/check-format.sh
set -eu
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null 2>&1; then
  echo "format: skipped (no clang-format)"
  exit 0
fi
status=0
for file in $(git ls-files '*.cpp' '*.h'); do
  [ -f "$file" ] || continue
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    echo "format: $file is not laid out as .clang-format says (clang-format -i $file):"
    clang-format "$file" | diff -u "$file" - | sed '1,2d; s/^/  /' | head -n 40
    status=1
  fi
done
[ $status = 0 ] && echo "format: every checked file is laid out as .clang-format says"
exit $status
