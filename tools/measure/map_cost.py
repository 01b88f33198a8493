#!/usr/bin/env python3
"""The cost of a map from the command line: the wall time of whole runs of
`soltraza mapa`, for one build or for two builds run in turn in the same run
(a baseline and a candidate), so both see the same machine.

  tools/measure/map_cost.py [--runs 30] [--baseline BIN] [BIN]

BIN is a folder with soltraza-cli (default build/bin). The runs:
  mapa --png      one map of Madrid, 21 December 10 UTC, F150, as a picture;
  mapa, 24 hours  the 24 maps of that day, one process an hour, as CSV.
Each figure is the median of --runs runs, with the lowest and highest."""
import argparse, os, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAP = ["EA4ABC", "--fecha", "2026-12-21", "--actividad", "F150"]


def mapa(cli, args, env):
    subprocess.run([cli, "mapa"] + args, env=env, check=True, stdout=subprocess.DEVNULL)


def png_run(cli, env, out):
    start = time.perf_counter()
    mapa(cli, MAP + ["--hora", "10", "--png", out], env)
    return (time.perf_counter() - start) * 1000


def day_run(cli, env, out):
    start = time.perf_counter()
    for hour in range(24):
        mapa(cli, MAP + ["--hora", str(hour), "--csv"], env)
    return (time.perf_counter() - start) * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--baseline")
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    a = parser.parse_args()
    builds = [("candidate", a.bin)] + ([("baseline", a.baseline)] if a.baseline else [])
    env = dict(os.environ, SOLTRAZA_DATA_DIR=os.path.join(ROOT, "data"))
    out = os.path.join(tempfile.mkdtemp(prefix="soltraza-mapa-"), "mapa.png")
    times = {(b, r): [] for b, _ in builds for r in ("png", "day")}
    for _ in range(a.runs):
        # Taken in turn, so that both builds see the same load.
        for name, folder in builds:
            cli = os.path.join(folder, "soltraza-cli")
            times[(name, "png")].append(png_run(cli, env, out))
            times[(name, "day")].append(day_run(cli, env, out))
    for run, label in (("png", "mapa --png"), ("day", "mapa, 24 hours")):
        for name, _ in builds:
            t = times[(name, run)]
            print(f"{label:16} {name:9}  median {statistics.median(t):8.2f} ms  (lowest {min(t):.2f}, highest {max(t):.2f})")
        if a.baseline:
            ratio = statistics.median(times[("candidate", run)]) / statistics.median(times[("baseline", run)])
            print(f"{label:16} candidate / baseline {ratio:.3f}")
    os.remove(out) if os.path.exists(out) else None


if __name__ == "__main__":
    sys.exit(main())
