#!/bin/sh
# Checks the build dependencies and installs the missing ones through apt
# when allowed (root, or sudo without a password); otherwise stops with one
# line naming the packages to install.
set -eu

required="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev"
optional="libsdl2-dev libvterm-dev tmux"
if [ "${SOLTRAZA_CI:-}" = 1 ]; then
  # The fuzzers, the window tests, the format check and the data generators.
  optional="$optional clang libclang-rt-dev clang-format xvfb xauth xdotool hamradio-files kbd python3"
  command -v npm >/dev/null 2>&1 || optional="$optional nodejs npm"
fi

missing=""
for p in $required $optional; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  need=""
  for p in $missing; do
    case " $required " in *" $p "*) need="$need $p" ;; esac
  done
  if [ -n "$need" ]; then
    echo "soltraza: missing build packages; install them with: sudo apt-get install$need" >&2
    exit 1
  fi
  exit 0
fi
echo "soltraza: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get install -y -q $missing >/dev/null 2>&1 || {
  $as_root apt-get update -q >/dev/null 2>&1 || true
  $as_root apt-get install -y -q $missing >/dev/null
}
