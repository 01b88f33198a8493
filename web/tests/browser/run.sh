#!/bin/sh
# The browser tests of soltraza web: playwright-core from the npm registry
# (the version of package-lock.json, installed into the build folder) driving
# Debian's chromium headless. Without node, npm or chromium the tests are
# skipped (status 77), except in CI, which installs them.
# Usage: run.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
missing=""
for tool in node npm chromium; do command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"; done
if [ -n "$missing" ]; then
  echo "faltan:$missing (tools/ensure-deps.sh los instala en CI)"
  [ "${SOLTRAZA_CI:-}" = 1 ] && exit 1
  exit 77
fi
modules="$build/web-browser"
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [ ! -d "$modules/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi
export NODE_PATH="$modules/node_modules"
export SOLTRAZA_BIN_DIR="$build/bin"
export SOLTRAZA_SOURCE_DIR="$here/../../.."
export SOLTRAZA_SCREENSHOTS="${SOLTRAZA_SCREENSHOTS:-$build/web-screenshots}"
mkdir -p "$SOLTRAZA_SCREENSHOTS"
cd "$here"
exec node --test --test-concurrency=1 page.test.js
