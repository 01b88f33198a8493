#!/usr/bin/env python3
"""A batch of circuits as one process: `soltraza-cli prevision --lote FILE
--csv` over --circuits circuits by coordinates (default 10^6: random places
anywhere but near the poles, a long path every fourth line), for one build
or for a candidate and a baseline run in turn in the same loop, so both see
the same machine.

  tools/measure/batch_cost.py [--circuits 1000000] [--runs 5] [--baseline BIN] [BIN]

BIN is a folder with soltraza-cli (default build/bin). Each figure is the
median of --runs runs with the lowest and highest, the CSV written to
/dev/null: the wall time, the processor time (user and system) and the
circuits a second of wall time. With a baseline, the time of each run is
paired with the baseline's run beside it, and the CSV both write (one more
run each, to a file) is compared byte for byte through a digest."""
import argparse, hashlib, os, random, resource, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "data")


def write_batch(path, circuits, seed=1):
    random.seed(seed)
    with open(path, "w") as f:
        for i in range(circuits):
            f.write("%.2f,%.2f %.2f,%.2f%s\n" % (random.uniform(-80, 80), random.uniform(-180, 180),
                                                 random.uniform(-80, 80), random.uniform(-180, 180),
                                                 " --largo" if i % 4 == 3 else ""))


def one_run(cli, batch, out):
    """Wall and processor seconds of one batch written to out."""
    args = [cli, "prevision", "--lote", batch, "--fecha", "2026-12-15", "--actividad", "100", "--csv",
            "--salida", out]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.call(args, env=dict(os.environ, SOLTRAZA_DATA_DIR=DATA), stdin=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        sys.exit(f"{cli} ended with status {status}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def digest_of_run(cli, batch, out):
    """The digest of the CSV of a batch (a run of its own, not timed)."""
    one_run(cli, batch, out)
    digest = hashlib.sha256()
    with open(out, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            digest.update(piece)
    os.remove(out)
    return digest.hexdigest()


def spread(values, unit="%.3f"):
    return (unit + " (" + unit + "-" + unit + ")") % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="another folder with soltraza-cli, run in turn")
    parser.add_argument("--circuits", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    builds = [("candidate", os.path.join(os.path.abspath(args.bin), "soltraza-cli"))]
    if args.baseline:
        builds.append(("baseline", os.path.join(os.path.abspath(args.baseline), "soltraza-cli")))
    with tempfile.TemporaryDirectory(prefix="soltraza-batch-") as work:
        batch = os.path.join(work, "lote.txt")
        write_batch(batch, args.circuits)
        runs = {name: [] for name, _ in builds}
        for _ in range(args.runs):
            for name, cli in builds:
                runs[name].append(one_run(cli, batch, os.devnull))
        digests = {}
        if args.baseline:
            for name, cli in builds:
                digests[name] = digest_of_run(cli, batch, os.path.join(work, "out.csv"))
    print(f"prevision --lote, {args.circuits} circuits by coordinates, CSV, {args.runs} runs each:")
    for name, cli in builds:
        walls = [w for w, _ in runs[name]]
        cpus = [c for _, c in runs[name]]
        rates = [args.circuits / w / 1000 for w in walls]
        print(f"  {name:<10} wall {spread(walls)} s   cpu {spread(cpus)} s   {spread(rates, '%.0f')} thousand circuits/s"
              f"   ({cli})")
    if args.baseline:
        ratios = [a[0] / b[0] for a, b in zip(runs["candidate"], runs["baseline"])]
        print(f"  candidate / baseline, paired runs: {spread(ratios, '%.2f')}")
        same = digests["candidate"] == digests["baseline"]
        print("  CSV written:", "the same bytes" if same else "DIFFERENT")
        if not same:
            sys.exit(1)


if __name__ == "__main__":
    main()
