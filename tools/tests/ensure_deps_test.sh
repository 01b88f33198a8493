#!/bin/sh
# tools/ensure-deps.sh with apt, dpkg-query, id and sudo stood in for: what
# it installs, what it says, and its status, for a table of machines.
set -eu
script=$(cd "$(dirname "$0")/.." && pwd)/ensure-deps.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
# dpkg-query: the packages in $INSTALLED are installed.
cat > "$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
for p in $INSTALLED; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done
exit 1
STUB
# id -u: $USER_ID; sudo: refuses (no password-less sudo here).
printf '#!/bin/sh\necho "$USER_ID"\n' > "$scratch/bin/id"
printf '#!/bin/sh\nexit 1\n' > "$scratch/bin/sudo"
# apt-get: writes its command line to the log, and fails when it is asked
# for the package in $APT_FAILS.
cat > "$scratch/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >> "$APT_LOG"
for a in "$@"; do [ -n "${APT_FAILS:-}" ] && [ "$a" = "$APT_FAILS" ] && exit 100; done
exit 0
STUB
# dpkg: no foreign architecture yet; adding one is written to the log.
cat > "$scratch/bin/dpkg" <<'STUB'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] && exit 0
echo "dpkg $*" >> "$APT_LOG"
STUB
chmod +x "$scratch/bin/"*

all_required="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev libcurl4-openssl-dev python3 openssl libcpp-httplib-dev"
all_optional="libsdl2-dev libvterm-dev tmux chromium wrk"
failures=0
apt_fails=""

# check NAME USER_ID INSTALLED CI ARGUMENT STATUS STDERR APT
check() {
  : > "$scratch/apt.log"
  status=0
  PATH="$scratch/bin:$PATH" USER_ID=$2 INSTALLED=$3 SOLTRAZA_CI=$4 APT_LOG="$scratch/apt.log" APT_FAILS=$apt_fails \
    sh "$script" $5 > "$scratch/out" 2> "$scratch/err" || status=$?
  err=$(cat "$scratch/err")
  apt=$(cat "$scratch/apt.log")
  if [ "$status" != "$6" ] || [ "$err" != "$7" ] || [ "$apt" != "$8" ] || [ -s "$scratch/out" ]; then
    echo "FAILED: $1"
    echo "  status $status, expected $6"
    echo "  stderr: $err"
    echo "  expected: $7"
    echo "  apt: $apt"
    echo "  expected: $8"
    failures=$((failures + 1))
  fi
}

check "everything there: silent" 1000 "$all_required $all_optional" "" "" 0 "" ""
check "optional missing: one line, nothing installed" 0 "$all_required libvterm-dev" "" "" 0 \
  "soltraza: paquetes opcionales que faltan: libsdl2-dev (la ventana), tmux (las pruebas de la terminal), chromium (las pruebas de la página), wrk (las pruebas de carga); se instalan con: sudo apt-get install libsdl2-dev tmux chromium wrk" ""
check "required missing as root: only it is installed" 0 "cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev python3 openssl libcpp-httplib-dev libvterm-dev tmux chromium wrk" "" "" 0 \
  "soltraza: paquetes opcionales que faltan: libsdl2-dev (la ventana); se instalan con: sudo apt-get install libsdl2-dev
soltraza: instalando libpng-dev" \
  "apt-get install -y -q libpng-dev"
check "required missing, no rights: one line and status 1" 1000 "cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev python3 openssl libcpp-httplib-dev $all_optional" "" "" 1 \
  "soltraza: faltan paquetes para compilar; instálelos con: sudo apt-get install g++ libpng-dev" ""
check "the package needs dpkg-dev and file" 0 "$all_required $all_optional" "" package 0 \
  "soltraza: instalando dpkg-dev file" "apt-get install -y -q dpkg-dev file"
check "the package needs the window: installed, not named as optional" 0 "$all_required libvterm-dev tmux chromium wrk dpkg-dev" "" package 0 \
  "soltraza: instalando file libsdl2-dev" "apt-get install -y -q file libsdl2-dev"
# (the arm64 libraries after their architecture is added)
check "CI installs everything" 0 "$all_required" 1 "" 0 \
  "soltraza: instalando libsdl2-dev libvterm-dev tmux chromium wrk clang libclang-rt-dev xvfb xauth xdotool openbox x11-utils dpkg-dev file lintian clang-format hamradio-files console-setup-linux nodejs npm systemd libgeographiclib-dev libnova-dev g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64" \
  "dpkg --add-architecture arm64
apt-get update -q
apt-get install -y -q libsdl2-dev libvterm-dev tmux chromium wrk clang libclang-rt-dev xvfb xauth xdotool openbox x11-utils dpkg-dev file lintian clang-format hamradio-files console-setup-linux nodejs npm systemd libgeographiclib-dev libnova-dev g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64"

# Packages apt cannot install: fatal only for what the build needs.
all_ci="clang libclang-rt-dev xvfb xauth xdotool openbox x11-utils dpkg-dev file lintian clang-format hamradio-files console-setup-linux python3 nodejs systemd libgeographiclib-dev libnova-dev g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64"
apt_fails=npm
check "CI: a package apt cannot install is named and skipped" 0 "$all_required $all_optional $all_ci" 1 "" 0 \
  "soltraza: instalando npm
soltraza: no se pudieron instalar: npm" \
  "apt-get install -y -q npm
apt-get update -q
apt-get install -y -q npm
apt-get install -y -q npm"
apt_fails=libpng-dev
check "a required package apt cannot install stops the build" 0 "cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev python3 openssl libcpp-httplib-dev $all_optional" "" "" 1 \
  "soltraza: instalando libpng-dev
soltraza: no se pudieron instalar paquetes que la compilación necesita: libpng-dev" \
  "apt-get install -y -q libpng-dev
apt-get update -q
apt-get install -y -q libpng-dev
apt-get install -y -q libpng-dev"

[ "$failures" = 0 ] || exit 1
echo "ensure-deps: all cases passed"
