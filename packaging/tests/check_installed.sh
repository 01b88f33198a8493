#!/bin/sh
# Checks an installed suite as a user meets it: the launcher's and the
# programs' --help, --version and refusals, and a headless fotcalc session
# started by the launcher in a fresh data folder, with the supplied files
# seeded and a user's own file kept.
# Usage: check_installed.sh PREFIX PROGRAMS.txt   (the folder that holds
# bin/soltraza, and the program list of its build: launcher/programs.txt)
set -eu
prefix=$(cd "$1" && pwd)
programs=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
launcher="$prefix/bin/soltraza"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/datos"
unset SOLTRAZA_DISPLAY SOLTRAZA_KEYS SOLTRAZA_DUMP SOLTRAZA_CLOCK SOLTRAZA_DRIVE_C
mkdir -p "$HOME"
data="$XDG_DATA_HOME/soltraza"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run EXPECTED_STATUS COMMAND...: its standard output and error in out, err.
run() {
  expected=$1
  shift
  status=0
  "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
  [ "$status" = "$expected" ] || fail "$*: status $status, not $expected ($(head -c 300 "$scratch/err"))"
}
first_line() { head -n 1 "$scratch/$1"; }
lines() { wc -l < "$scratch/$1" | tr -d ' '; }

# The launcher.
run 0 "$launcher" --version
grep -Eqx 'soltraza [0-9]+\.[0-9]+\.[0-9]+' "$scratch/out" || fail "soltraza --version: $(cat "$scratch/out")"
run 0 "$launcher" --help
[ "$(first_line out)" = "Uso: soltraza [PROGRAMA] [--help | --version]" ] || fail "soltraza --help: $(first_line out)"
[ "$(lines out)" -le 24 ] || fail "soltraza --help: $(lines out) lines, more than a screen"
[ "$(LC_ALL=C.UTF-8 wc -L < "$scratch/out")" -le 80 ] || fail "soltraza --help: a line wider than 80 columns"
grep -qx "  $data" "$scratch/out" || fail "soltraza --help does not name the data folder $data"
grep -q "SOLTRAZA_DISPLAY" "$scratch/out" || fail "soltraza --help does not name SOLTRAZA_DISPLAY"
tab=$(printf '\t')
while IFS=$tab read -r program summary; do
  grep -qxF "$(printf '  %-10s%s' "$program" "$summary")" "$scratch/out" ||
    fail "soltraza --help does not name $program with its summary"
done < "$programs"
run 2 "$launcher" nada
[ "$(cat "$scratch/err")" = "soltraza: programa desconocido: «nada» (soltraza --help muestra el uso)" ] ||
  fail "soltraza nada: $(cat "$scratch/err")"
run 2 "$launcher" --version de-mas
[ "$(cat "$scratch/err")" = "soltraza: argumento de más: «de-mas» (soltraza --help muestra el uso)" ] ||
  fail "soltraza --version de-mas: $(cat "$scratch/err")"

# Each program of the list, directly and through the launcher; a question
# to a program leaves the data folder alone.
[ "$(wc -l < "$programs")" = 5 ] || fail "the program list has not five programs: $(cut -f 1 "$programs" | tr '\n' ' ')"
for program in $(cut -f 1 "$programs"); do
  run 0 "$prefix/libexec/soltraza/$program" --version
  grep -Eqx "$program \(soltraza\) [0-9]+\.[0-9]+\.[0-9]+" "$scratch/out" ||
    fail "$program --version: $(cat "$scratch/out")"
  run 0 "$launcher" "$program" --help
  [ "$(first_line out)" = "Uso: $program [--help | --version]" ] || fail "soltraza $program --help: $(first_line out)"
  summary=$(grep "^$program$tab" "$programs" | cut -f 2)
  [ "$(sed -n 2p "$scratch/out")" = "$(echo "$summary" | sed 's/^./\U&/')." ] ||
    fail "soltraza $program --help: $(sed -n 2p "$scratch/out"), not its summary «$summary»"
  [ "$(lines out)" -le 24 ] || fail "$program --help: $(lines out) lines, more than a screen"
  run 2 "$launcher" "$program" -x
  [ "$(cat "$scratch/err")" = "$program: argumento no admitido: «-x» ($program --help muestra el uso)" ] ||
    fail "soltraza $program -x: $(cat "$scratch/err")"
  [ ! -s "$scratch/out" ] || fail "soltraza $program -x wrote on standard output"
done
[ ! -e "$data" ] || fail "a question to a program made the data folder"

# A headless fotcalc session in a data folder where the user already has a
# station file of their own, spelt in small letters.
mkdir -p "$data" "$scratch/dumps"
printf '"EA4","MI ESTACION",40.4,3.7,1\r\n' > "$data/qth.dat"
printf 'E\nV\nD\n2000\n<dump result>N\n' > "$scratch/keys"
run 0 env SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS="$scratch/keys" SOLTRAZA_DUMP="$scratch/dumps" "$launcher" fotcalc
result="$scratch/dumps/result.txt"
if [ -f "$result" ]; then
  [ "$(sed -n 1p "$result")" = "mode=text80 cursor=21,75 beeps=0" ] || fail "fotcalc: header $(sed -n 1p "$result")"
  [ "$(sed -n 4p "$result" | sed 's/ *$//')" = "           CALCULO DE LA FRECUENCIA OPTIMA MEDIA HASTA 6.000 KMS." ] ||
    fail "fotcalc: title row $(sed -n 4p "$result")"
  [ "$(sed -n 17p "$result" | sed 's/ *$//')" = "                   FOT MEDIA = 30.3  --  POR CAPA  --  E" ] ||
    fail "fotcalc: result row $(sed -n 17p "$result")"
else
  fail "fotcalc wrote no dump result.txt"
fi
for f in LATLONG ENTIDADES WOLF MUF.PRE MUF.hlp MAPA.MUF mapab.pic COSTAS.TXT; do
  cmp -s "$data/$f" "$prefix/share/soltraza/supplied/$f" || fail "the data folder was not seeded with $f"
done
[ "$(cat "$data/qth.dat")" = "$(printf '"EA4","MI ESTACION",40.4,3.7,1\r')" ] || fail "the user's qth.dat was changed"

# The help names the installed manual page.
run 0 "$launcher" --help
[ "$(tail -n 1 "$scratch/out")" = "Más en la página de manual soltraza(1)." ] || fail "soltraza --help: $(tail -n 1 "$scratch/out")"
run 0 "$prefix/libexec/soltraza/muf" --help
[ "$(tail -n 1 "$scratch/out")" = "Más en la página de manual soltraza(1)." ] || fail "muf --help: $(tail -n 1 "$scratch/out")"

# A program started in a folder without the supplied files names those it
# missed and where the installed copies are.
mkdir "$scratch/empty"
printf '\n\n\n\n\n\n\n<Esc>' > "$scratch/keys"
(cd "$scratch/empty" && SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS="$scratch/keys" "$prefix/libexec/soltraza/orbica") \
  > "$scratch/out" 2> "$scratch/err" || fail "orbica in an empty folder: $(cat "$scratch/err")"
[ "$(cat "$scratch/err")" = "orbica: no encontró en esta carpeta QTH.DAT y WOLF; las copias de la suite están en $(cd "$prefix" && pwd -P)/share/soltraza/supplied" ] ||
  fail "orbica in an empty folder: $(cat "$scratch/err")"
[ ! -e "$data/QTH.DAT" ] || fail "the supplied QTH.DAT was copied beside the user's qth.dat"

[ "$failures" = 0 ] || exit 1
echo "installed suite in $prefix: all checks passed"
