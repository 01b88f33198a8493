#!/bin/sh
# Checks the packages the build needs and installs the missing ones through
# apt when allowed (root, or sudo without a password); otherwise stops with
# one line naming them. Optional packages are named in one line, never
# installed unasked. Under SOLTRAZA_CI=1 everything is installed, the
# optional packages and those of CI's own steps too.
# Usage: tools/ensure-deps.sh [package]   (package: also what `make package` needs)
set -eu

required="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev libcpp-httplib-dev"
# libcurl's header for `flujo bajar` (the library itself is loaded when it
# runs), and the HTTPS server of its tests.
required="$required libcurl4-openssl-dev python3 openssl"
# The package is built with the window, and by Debian's tools.
[ "${1:-}" = package ] && required="$required dpkg-dev file libsdl2-dev"
# What each optional package adds, for the line that names the missing ones.
optional="libsdl2-dev:la_ventana libvterm-dev:las_pruebas_de_la_terminal tmux:las_pruebas_de_la_terminal chromium:las_pruebas_de_la_página wrk:las_pruebas_de_carga"
# CI also runs the fuzzers, the window tests (with and without a window
# manager), the package check, the format check, the generators of the
# supplied data, the tests against peer libraries (GeographicLib, libnova),
# the web page's tests (in chromium, and under wrk's load) and the check of
# the user units, and builds the tree for arm64 (the cross compiler, qemu to
# run its tests, the arm64 libraries).
ci="clang libclang-rt-dev xvfb xauth xdotool openbox x11-utils dpkg-dev file lintian clang-format hamradio-files console-setup-linux python3 nodejs npm systemd"
ci="$ci libgeographiclib-dev libnova-dev"
ci="$ci g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 libcurl4-openssl-dev:arm64"
ci="$ci libcpp-httplib-dev:arm64"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

wanted=$required
if [ "${SOLTRAZA_CI:-}" = 1 ]; then
  for entry in $optional; do wanted="$wanted ${entry%%:*}"; done
  wanted="$wanted $ci"
else
  # One line on what the missing optional packages would add.
  note=""
  for entry in $optional; do
    p=${entry%%:*}
    case " $required " in *" $p "*) continue ;; esac
    installed "$p" || note="$note, $p (${entry#*:})"
  done
  if [ -n "$note" ]; then
    names=$(echo "$note" | sed 's/ ([^)]*)//g; s/^, //; s/,//g')
    echo "soltraza: paquetes opcionales que faltan:$(echo "${note#,}" | tr _ ' '); se instalan con: sudo apt-get install $names" >&2
  fi
fi

missing=""
for p in $wanted; do
  case " $missing " in *" $p "*) continue ;; esac
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  echo "soltraza: faltan paquetes para compilar; instálelos con: sudo apt-get install$missing" >&2
  exit 1
fi
echo "soltraza: instalando$missing" >&2
export DEBIAN_FRONTEND=noninteractive
# The arm64 libraries come from Debian's multiarch: the architecture first.
case "$missing" in
  *:arm64*)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      $as_root dpkg --add-architecture arm64
      $as_root apt-get update -q > /dev/null 2>&1 || true
    fi
    ;;
esac
apt_install() { $as_root apt-get install -y -q "$@" > /dev/null 2>&1; }
apt_install $missing && exit 0
$as_root apt-get update -q > /dev/null 2>&1 || true
apt_install $missing && exit 0
# One at a time: a package apt cannot install (npm beside a Node.js that
# brings its own, say) stops the build only when the build needs it; what
# uses the others is skipped with a line of its own.
failed=""
for p in $missing; do apt_install "$p" || failed="$failed $p"; done
[ -z "$failed" ] && exit 0
for p in $failed; do
  case " $required " in
    *" $p "*)
      echo "soltraza: no se pudieron instalar paquetes que la compilación necesita:$failed" >&2
      exit 1
      ;;
  esac
done
echo "soltraza: no se pudieron instalar:$failed" >&2
