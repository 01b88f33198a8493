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
# Only the stand-ins and the few tools the script uses are on its PATH (a
# machine's own npm would count as installed).
for tool in grep sed tr cat; do ln -s "$(command -v "$tool")" "$scratch/bin/$tool"; done

all_required="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev libcurl4-openssl-dev"
all_required="$all_required libcpp-httplib-dev"
all_tests="libvterm-dev tmux xvfb xauth xdotool openbox x11-utils libgeographiclib-dev libnova-dev hamradio-files python3"
all_tests="$all_tests openssl systemd chromium nodejs npm wrk"
all_ci="clang libclang-rt-dev dpkg-dev file lintian clang-format console-setup-linux"
all_ci="$all_ci g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64"
all_ci="$all_ci libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64"
# The tests' packages but those a case says are missing.
tests_but() { for p in $all_tests; do case " $* " in *" $p "*) ;; *) printf '%s ' "$p" ;; esac; done; }
failures=0
apt_fails=""

# check NAME USER_ID INSTALLED CI ARGUMENTS STATUS STDERR APT
check() {
  : > "$scratch/apt.log"
  status=0
  PATH="$scratch/bin" USER_ID=$2 INSTALLED=$3 SOLTRAZA_CI=$4 APT_LOG="$scratch/apt.log" APT_FAILS=$apt_fails \
    /bin/sh "$script" $5 > "$scratch/out" 2> "$scratch/err" || status=$?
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

check "everything there: silent" 1000 "$all_required libsdl2-dev $all_tests" "" "" 0 "" ""
check "make as root: the window's package is installed with the build's" 0 \
  "cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev" \
  "" "" 0 \
  "soltraza: instalando libpng-dev libsdl2-dev" "apt-get install -y -q libpng-dev libsdl2-dev"
check "make as root: the tests' packages are not installed" 0 "$all_required libsdl2-dev" "" "" 0 "" ""
check "make test as root: the tests' packages are installed" 0 "$all_required libsdl2-dev xauth" "" test 0 \
  "soltraza: instalando $(tests_but xauth | sed 's/ $//')" "apt-get install -y -q $(tests_but xauth | sed 's/ $//')"
check "make without rights: the window's package named in one line, the build goes on" 1000 "$all_required" "" "" 0 \
  "soltraza: faltan libsdl2-dev (la ventana); se instalan con: sudo apt-get install libsdl2-dev" ""
check "make test without rights: the tests' packages named too" 1000 \
  "$all_required $(tests_but tmux xdotool)" "" test 0 \
  "soltraza: faltan libsdl2-dev (la ventana), tmux (las pruebas de la terminal), xdotool (las pruebas de la ventana); se instalan con: sudo apt-get install libsdl2-dev tmux xdotool" ""
check "a package of the build missing without rights: one line with all, status 1" 1000 \
  "cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev $all_tests" \
  "" test 1 \
  "soltraza: faltan paquetes para compilar; instálelos con: sudo apt-get install g++ libpng-dev libsdl2-dev" ""
check "--say as root: the line only, nothing installed" 0 \
  "$all_required $(tests_but libvterm-dev xvfb xauth xdotool)" "" "test --say" 0 \
  "soltraza: faltan libsdl2-dev (la ventana), libvterm-dev (las pruebas de la terminal), xvfb (las pruebas de la ventana), xauth (las pruebas de la ventana), xdotool (las pruebas de la ventana); se instalan con: sudo apt-get install libsdl2-dev libvterm-dev xvfb xauth xdotool" ""
check "--say with nothing missing: silent" 1000 "$all_required libsdl2-dev" "" --say 0 "" ""
check "the package needs dpkg-dev, file and the window" 0 "$all_required $all_tests" "" package 0 \
  "soltraza: instalando dpkg-dev file libsdl2-dev" "apt-get install -y -q dpkg-dev file libsdl2-dev"
check "the package without rights: the window is needed" 1000 "$all_required dpkg-dev file" "" package 1 \
  "soltraza: faltan paquetes para compilar; instálelos con: sudo apt-get install libsdl2-dev" ""
# (the arm64 libraries after their architecture is added)
check "CI installs everything" 0 "$all_required" 1 "" 0 \
  "soltraza: instalando libsdl2-dev $all_tests $all_ci" "dpkg --add-architecture arm64
apt-get update -q
apt-get install -y -q libsdl2-dev $all_tests $all_ci"

# npm that came with Node.js's own packages counts as installed.
printf '#!/bin/sh\n' > "$scratch/bin/npm"
chmod +x "$scratch/bin/npm"
check "npm of Node.js's own packages is there" 0 "$all_required libsdl2-dev $(tests_but npm)" "" test 0 "" ""
rm "$scratch/bin/npm"

# Packages apt cannot install: fatal only for what the build needs.
apt_fails=npm
check "CI: a package apt cannot install is named and skipped" 0 \
  "$all_required libsdl2-dev $(tests_but npm) $all_ci" 1 "" 0 \
  "soltraza: instalando npm
soltraza: no se pudieron instalar: npm" \
  "apt-get install -y -q npm
apt-get update -q
apt-get install -y -q npm
apt-get install -y -q npm"
apt_fails=libsdl2-dev
check "make: the window's package apt cannot install is named, the build goes on" 0 "$all_required" "" "" 0 \
  "soltraza: instalando libsdl2-dev
soltraza: no se pudieron instalar: libsdl2-dev" \
  "apt-get install -y -q libsdl2-dev
apt-get update -q
apt-get install -y -q libsdl2-dev
apt-get install -y -q libsdl2-dev"
apt_fails=libpng-dev
check "a package of the build apt cannot install stops the build" 0 \
  "cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev libsdl2-dev" \
  "" "" 1 \
  "soltraza: instalando libpng-dev
soltraza: no se pudieron instalar paquetes que la compilación necesita: libpng-dev" \
  "apt-get install -y -q libpng-dev
apt-get update -q
apt-get install -y -q libpng-dev
apt-get install -y -q libpng-dev"

[ "$failures" = 0 ] || exit 1
echo "ensure-deps: all cases passed"
