#!/usr/bin/env python3
"""What the launcher adds: `soltraza prevision` against `soltraza-cli
prevision` with the same arguments, and `soltraza fotcalc` against fotcalc
started directly in the data folder (the headless display, an empty key
script: it ends at its first key), run in turn in the same loop, for one
build or for a candidate and a baseline.

  tools/measure/launcher_cost.py [--runs 40] [--baseline BIN] [BIN]

BIN is a folder with the launcher and the programs (default build/bin). The
data folder is a fresh one, seeded by a first run of the launcher, as a
user's is after the first start. Each figure is the median of --runs runs
with the lowest and highest, in milliseconds of wall time; each pair of
runs gives a ratio, and the median of those ratios is printed."""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

PREVISION = ["prevision", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--actividad", "100"]


def timed(command, env, cwd):
    start = time.perf_counter()
    status = subprocess.call(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        sys.exit(f"{' '.join(command)} ended with status {status}")
    return wall


def spread(values):
    return "%6.2f (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def measure(name, bin_dir, runs, work):
    home = os.path.join(work, name)
    data = os.path.join(home, "soltraza")
    env = dict(os.environ, XDG_DATA_HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"), SOLTRAZA_DISPLAY="headless",
               SOLTRAZA_KEYS=os.devnull)
    for variable in ("SOLTRAZA_DATA_DIR", "SOLTRAZA_DUMP", "SOLTRAZA_CLOCK"):
        env.pop(variable, None)
    launcher = os.path.join(bin_dir, "soltraza")
    # The first start seeds the data folder.
    timed([launcher, "fotcalc"], env, work)
    cli_env = dict(env, SOLTRAZA_DATA_DIR=data)
    pairs = {
        "soltraza prevision": ([launcher] + PREVISION, env, work),
        "soltraza-cli prevision": ([os.path.join(bin_dir, "soltraza-cli")] + PREVISION, cli_env, work),
        "soltraza fotcalc": ([launcher, "fotcalc"], env, work),
        "fotcalc": ([os.path.join(bin_dir, "fotcalc")], env, data),
    }
    times = {k: [] for k in pairs}
    for _ in range(runs):
        for key, (command, run_env, cwd) in pairs.items():
            times[key].append(timed(command, run_env, cwd))
    print(f"{name} ({bin_dir}), ms:")
    for key in pairs:
        print(f"  {key:24} {spread(times[key])}")
    for through, direct in (("soltraza prevision", "soltraza-cli prevision"), ("soltraza fotcalc", "fotcalc")):
        ratios = [a / b for a, b in zip(times[through], times[direct])]
        print(f"  {through} / {direct}: {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="another folder of the launcher and programs, measured the same way")
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="soltraza-launcher-")
    try:
        if args.baseline:
            measure("baseline", os.path.abspath(args.baseline), args.runs, work)
        measure("candidate", os.path.abspath(args.bin), args.runs, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
