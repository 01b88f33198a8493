#!/bin/sh
# Shows that the libraries link only downward: asks CMake for the graph of
# the targets (cmake --graphviz), prints every link between the suite's
# libraries with the layer of each end, and fails when one links a library of
# its own layer or above, or when the propagation model links more than
# common/text (and common/files, for the WOLF file). Usage: tools/check-layers.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DSOLTRAZA_BENCHMARKS=OFF --graphviz="$work/graph/soltraza.dot" > "$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; exit 1; }
exec python3 - "$work/graph/soltraza.dot" <<'PYTHON'
import re, sys

# The layers from the bottom; a library may link only layers below its own.
layers = [
    ["soltraza_text"],
    ["soltraza_files", "soltraza_terminal", "soltraza_web_query"],
    ["soltraza_propagation", "soltraza_screen"],
    ["soltraza_console", "soltraza_render", "soltraza_fluxlog", "soltraza_stations"],
    ["soltraza_display", "soltraza_fluximport"],
    ["soltraza_muf_program", "soltraza_orbica", "soltraza_sfilog", "soltraza_fluxmean", "soltraza_fotcalc",
     "soltraza_pictures", "soltraza_fluxdownload"],
    ["soltraza_cli"],
    ["soltraza_cli_commands"],
    ["soltraza_launcher"],
    ["soltraza_testing", "soltraza_web"],
]
layer_of = {name: i for i, names in enumerate(layers) for name in names}
propagation_may_link = {"soltraza_text", "soltraza_files"}

edges = set()
for line in open(sys.argv[1]):
    m = re.search(r"// (\S+) -> (\S+)\s*$", line)
    if m:
        edges.add((m.group(1), m.group(2)))
libraries = {a for a, _ in edges} | {b for _, b in edges}
libraries = sorted(n for n in libraries if n.startswith("soltraza_"))

faults = []
for name in libraries:
    if name not in layer_of:
        faults.append(f"{name} has no layer in tools/check-layers.sh")
for a, b in sorted(edges, key=lambda e: (layer_of.get(e[0], 99), e)):
    if a in layer_of and b in layer_of:
        print(f"  layer {layer_of[a]} {a:24} -> layer {layer_of[b]} {b}")
        if layer_of[b] >= layer_of[a]:
            faults.append(f"{a} links {b}, which is not below it")
links = {b for a, b in edges if a == "soltraza_propagation" and b.startswith("soltraza_")}
print(f"soltraza_propagation links: {', '.join(sorted(links)) or 'nothing of the suite'}")
if not links <= propagation_may_link:
    faults.append("soltraza_propagation links " + ", ".join(sorted(links - propagation_may_link)))
for f in faults:
    print("layers: " + f)
if faults:
    sys.exit(1)
print("layers: every library links only downward")
PYTHON
