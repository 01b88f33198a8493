#!/usr/bin/env python3
"""The processor time of a batch of circuits between calls, run as one
`soltraza prevision --lote` and split into shards run side by side (as a
script spreads a batch over the cores), with the same batch by coordinates
beside it: what each process pays once (reading LATLONG, starting) shows as
the sharded batch costing more than the whole one.

  tools/measure/batch_shards.py [--circuits 15000] [--shards 15] [--runs 5] [BIN]

BIN is a folder with soltraza-cli (default build/bin). The calls are made from
the prefixes of the supplied LATLONG (a prefix, a digit where it has none,
and letters), the same every run: every circuit between two new calls, or
between two of 40 calls; the coordinates batch holds the places the calls
are found at. Each figure is the median of --runs runs: the
processor time (user and system) of all the processes of the batch, the
wall time, and the sharded time over the whole one."""
import argparse, os, random, resource, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "data")


def prefixes():
    """The prefixes of the supplied LATLONG, to its end record."""
    out = []
    with open(os.path.join(DATA, "LATLONG"), encoding="cp437") as f:
        for line in f:
            prefix = line.split(",")[0].strip('"')
            if prefix == "ZZZ":
                break
            if "/" not in prefix:
                out.append(prefix)
    return out


def calls(n, seed=1):
    random.seed(seed)
    table = prefixes()
    out = []
    while len(out) < n:
        prefix = random.choice(table)
        digit = "" if prefix[-1].isdigit() else random.choice("123456789")
        call = prefix + digit + "".join(random.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(3))
        # Not of a locator's shape (two letters, two digits), which a
        # command without --indicativo may read as one.
        if not (call[:2].isalpha() and call[2:4].isdigit()):
            out.append(call)
    return out


def run_batches(cli, files, extra):
    """Processor and wall seconds of the batches run side by side."""
    start = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    procs = [subprocess.Popen([cli, "prevision", "--lote", f, "--fecha", "2026-12-15", "--actividad", "100",
                               "--csv"] + extra, stdout=subprocess.DEVNULL, env=dict(os.environ, SOLTRAZA_DATA_DIR=DATA))
             for f in files]
    for p in procs:
        if p.wait() != 0:
            raise RuntimeError(f"a batch ended with status {p.returncode}")
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall = time.perf_counter() - start
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def write_shards(work, name, lines, shards):
    whole = os.path.join(work, name)
    with open(whole, "w") as f:
        f.write("".join(lines))
    parts = []
    for k in range(shards):
        part = os.path.join(work, f"{name}.{k}")
        with open(part, "w") as f:
            f.write("".join(lines[k::shards]))
        parts.append(part)
    return [whole], parts


def locations(cli, work, call_list):
    """The coordinates each call is found at, by the command itself."""
    path = os.path.join(work, "one-each")
    with open(path, "w") as f:
        f.write("".join(f"{c} {c}\n" for c in call_list))
    out = subprocess.run([cli, "prevision", "--lote", path, "--fecha", "2026-12-15", "--actividad", "100", "--json"],
                         capture_output=True, text=True, env=dict(os.environ, SOLTRAZA_DATA_DIR=DATA))
    import json
    places = {}
    for line in out.stdout.splitlines():
        d = json.loads(line)["desde"]
        places[d["entrada"]] = f"{d['lat']},{d['lon']}"
    return places


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--circuits", type=int, default=15000)
    parser.add_argument("--shards", type=int, default=15)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    cli = os.path.join(os.path.abspath(args.bin), "soltraza-cli")
    work = tempfile.mkdtemp(prefix="soltraza-shards-")
    call_list = calls(2 * args.circuits)
    # Where the calls are, by this tree's command (BIN may be an older build).
    places = locations(os.path.join(ROOT, "build", "bin", "soltraza-cli"), work, sorted(set(call_list)))
    by_call = [f"{call_list[2 * i]} {call_list[2 * i + 1]}\n" for i in range(args.circuits)]
    by_place = [f"{places[call_list[2 * i]]} {places[call_list[2 * i + 1]]}\n" for i in range(args.circuits)]
    # A batch between a few stations, each named again and again.
    random.seed(2)
    few = random.sample(sorted(set(call_list)), 40)
    by_few = [f"{random.choice(few)} {random.choice(few)}\n" for _ in range(args.circuits)]
    batches = {"calls": write_shards(work, "calls", by_call, args.shards),
               "40 calls": write_shards(work, "few", by_few, args.shards),
               "coordinates": write_shards(work, "places", by_place, args.shards)}
    figures = {(kind, way): [] for kind in batches for way in ("one process", "sharded")}
    for _ in range(args.runs):
        for kind, (whole, parts) in batches.items():
            figures[(kind, "one process")].append(run_batches(cli, whole, []))
            figures[(kind, "sharded")].append(run_batches(cli, parts, []))
    print(f"{args.circuits} circuits, {args.shards} shards, medians of {args.runs} runs")
    for kind in batches:
        one = statistics.median(c for c, _ in figures[(kind, "one process")])
        sharded = statistics.median(c for c, _ in figures[(kind, "sharded")])
        one_wall = statistics.median(w for _, w in figures[(kind, "one process")])
        sharded_wall = statistics.median(w for _, w in figures[(kind, "sharded")])
        print(f"  by {kind:12s} one process {one * 1000:7.0f} ms CPU ({one_wall * 1000:6.0f} ms wall), "
              f"sharded {sharded * 1000:7.0f} ms CPU ({sharded_wall * 1000:6.0f} ms wall): {sharded / one:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
