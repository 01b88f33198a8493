#!/bin/sh
# Checks the Debian packages the build needs and installs the missing ones
# through apt when allowed (root, or sudo without a password): those of the
# build, and those of the whole product (the window's libsdl2-dev); with
# "test" also those the tests use, with "package" those of the Debian
# package. Without the right to install: a missing package of the build
# stops it with one line naming the packages to install; a missing package
# of the product or of the tests is named in one line with what it adds, and
# the build goes on without it. Under SOLTRAZA_CI=1 everything is installed,
# the packages of CI's own steps too.
# Usage: tools/ensure-deps.sh [test | package] [--say]
#   --say: only the line on what is missing and what it adds; installs nothing.
set -eu

purpose=${1:-}
say_only=""
[ "${2:-}" = --say ] && say_only=1
[ "$purpose" = --say ] && { say_only=1; purpose=""; }

required="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev"
# libcurl's header for `flujo bajar` (the library itself is loaded when it
# runs), and the HTTP server of `soltraza web`.
required="$required libcurl4-openssl-dev libcpp-httplib-dev"
# What the other packages add, for the line that names the missing ones.
product="libsdl2-dev:la_ventana"
tests="libvterm-dev:las_pruebas_de_la_terminal tmux:las_pruebas_de_la_terminal"
# The window's, with and without a window manager.
tests="$tests xvfb:las_pruebas_de_la_ventana xauth:las_pruebas_de_la_ventana xdotool:las_pruebas_de_la_ventana"
tests="$tests openbox:las_pruebas_de_la_ventana x11-utils:las_pruebas_de_la_ventana"
# Those against peer libraries (GeographicLib's geodesics, libnova's
# almanac) and the country file's own rules for calls, flujo bajar's HTTPS
# server, and the check of the daily refresh's systemd units.
tests="$tests libgeographiclib-dev:las_pruebas_de_referencia libnova-dev:las_pruebas_de_referencia"
tests="$tests hamradio-files:las_pruebas_de_los_indicativos"
tests="$tests python3:las_pruebas_de_flujo_bajar openssl:las_pruebas_de_flujo_bajar"
tests="$tests systemd:las_pruebas_de_las_unidades_de_usuario"
# The web page's, in a browser (driven from Node.js) and under load.
tests="$tests chromium:las_pruebas_de_la_página nodejs:las_pruebas_de_la_página npm:las_pruebas_de_la_página"
tests="$tests wrk:las_pruebas_de_carga"
# The package is built with the window, and by Debian's tools.
package="dpkg-dev file"
# CI also runs the fuzzers, the package check, the format check and the
# generators of the supplied data, and builds the tree for arm64 (the cross
# compiler, qemu to run its tests, the arm64 libraries).
ci="clang libclang-rt-dev dpkg-dev file lintian clang-format console-setup-linux"
ci="$ci g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64"
ci="$ci libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64"

# Installed as Debian's package; npm also when Node.js's own packages brought
# it (Debian's npm then cannot be installed beside them).
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" ||
    { [ "$1" = npm ] && command -v npm > /dev/null 2>&1; }
}

wanted="$required"
fatal="$required"
optional="$product"
case $purpose in
  test) optional="$optional $tests" ;;
  package) wanted="$wanted $package libsdl2-dev"; fatal="$wanted"; optional="" ;;
esac
if [ "${SOLTRAZA_CI:-}" = 1 ]; then
  for entry in $product $tests; do wanted="$wanted ${entry%%:*}"; done
  wanted="$wanted $ci"
  optional=""
fi

missing=""
for p in $wanted; do
  case " $missing " in *" $p "*) continue ;; esac
  installed "$p" || missing="$missing $p"
done
missing_optional=""
for entry in $optional; do
  installed "${entry%%:*}" || missing_optional="$missing_optional $entry"
done

# One line on the optional packages still missing and what they add.
say_missing_optional() {
  note=""
  names=""
  for entry in $missing_optional; do
    installed "${entry%%:*}" && continue
    note="$note, ${entry%%:*} ($(echo "${entry#*:}" | tr _ ' '))"
    names="$names ${entry%%:*}"
  done
  [ -z "$note" ] ||
    echo "soltraza: faltan${note#,}; se instalan con: sudo apt-get install${names}" >&2
}

if [ -n "$say_only" ]; then
  say_missing_optional
  exit 0
fi
[ -z "$missing$missing_optional" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  if [ -n "$missing" ]; then
    all=$missing
    for entry in $missing_optional; do all="$all ${entry%%:*}"; done
    echo "soltraza: faltan paquetes para compilar; instálelos con: sudo apt-get install$all" >&2
    exit 1
  fi
  say_missing_optional
  exit 0
fi

to_install=$missing
for entry in $missing_optional; do to_install="$to_install ${entry%%:*}"; done
echo "soltraza: instalando$to_install" >&2
export DEBIAN_FRONTEND=noninteractive
# The arm64 libraries come from Debian's multiarch: the architecture first.
case "$to_install" in
  *:arm64*)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      $as_root dpkg --add-architecture arm64
      $as_root apt-get update -q > /dev/null 2>&1 || true
    fi
    ;;
esac
apt_install() { $as_root apt-get install -y -q "$@" > /dev/null 2>&1; }
apt_install $to_install && exit 0
$as_root apt-get update -q > /dev/null 2>&1 || true
apt_install $to_install && exit 0
# One at a time: a package apt cannot install (npm beside a Node.js that
# brings its own, say) stops the build only when the build needs it; what
# uses the others goes on without it, with a line of its own.
failed=""
for p in $to_install; do apt_install "$p" || failed="$failed $p"; done
[ -z "$failed" ] && exit 0
for p in $failed; do
  case " $fatal " in
    *" $p "*)
      echo "soltraza: no se pudieron instalar paquetes que la compilación necesita:$failed" >&2
      exit 1
      ;;
  esac
done
echo "soltraza: no se pudieron instalar:$failed" >&2
