#!/usr/bin/env python3
"""The cost of starting: the wall time and the peak memory of whole runs of the
programs in the headless display, for one build or for two builds run in turn
in the same run (a baseline and a candidate), so both see the same machine.

  tools/measure/startup_cost.py [--runs 30] [--baseline BIN] [BIN]

BIN is a folder with the programs (default build/bin). The runs:
  start PROGRAM   exec to the first key request (an empty key script ends the
                  program there), for each program;
  muf to chart    muf from its title to the chart of a circuit and back out
                  with Q, without dumps;
  ... with dumps  the same with a dump of the chart and the final one;
and beside each run an empty C++ program, built here with c++ (when it is
installed), the least a process can cost, with each build's time over it
(the median of the paired runs).
Each figure is the median of --runs runs, with the lowest and highest; memory
is the peak resident size of the process."""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

GNU_TIME = "/usr/bin/time"

RUNS = [
    ("start muf", "muf", ""),
    ("start orbica", "orbica", ""),
    ("start sfilog", "sfilog", ""),
    ("start fluxmean", "fluxmean", ""),
    ("start fotcalc", "fotcalc", ""),
    # The stored station, 15 December, the Wolf number of WOLF, short path,
    # prefix K, the first match; the chart; Q ends the program.
    ("muf to chart", "muf", "x\n12\n15\n\n1\nK\n\nQ"),
    ("muf to chart with dumps", "muf", "x\n12\n15\n\n1\nK\n\n<dump chart>Q"),
]


EMPTY_PROGRAM = "#include <string>\nint main(int argc, char**) { return std::string(\"\").size() + argc - 1; }\n"


def empty_program(work):
    """An empty C++ program built in work, or None without a compiler."""
    compiler = shutil.which("c++")
    if not compiler:
        return None
    source = os.path.join(work, "empty.cpp")
    with open(source, "w") as f:
        f.write(EMPTY_PROGRAM)
    program = os.path.join(work, "empty")
    if subprocess.call([compiler, "-O2", "-o", program, source]) != 0:
        return None
    return program


def seeded_folder():
    work = tempfile.mkdtemp(prefix="soltraza-start-")
    for name in os.listdir(os.path.join(ROOT, "data")):
        path = os.path.join(ROOT, "data", name)
        if os.path.isfile(path):
            shutil.copy(path, work)
    return work


def one_run(program, keys, work, measure_memory):
    """Wall milliseconds of one run, and the peak resident megabytes of
    another (through GNU time, when it is installed) or None."""
    with open(os.path.join(work, "keys"), "w") as f:
        f.write(keys)
    env = dict(os.environ, SOLTRAZA_DISPLAY="headless", SOLTRAZA_KEYS=os.path.join(work, "keys"),
               SOLTRAZA_CLOCK="12-21-1994 10:00:00")
    env.pop("SOLTRAZA_DUMP", None)
    if "<dump" in keys:
        env["SOLTRAZA_DUMP"] = os.path.join(work, "dumps")
    quiet = dict(cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.perf_counter()
    status = subprocess.call([program], **quiet)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        raise RuntimeError(f"{program} ended with status {status}")
    peak = None
    if measure_memory:
        report = os.path.join(work, "peak")
        subprocess.call([GNU_TIME, "-f", "%M", "-o", report, program], **quiet)
        with open(report) as f:
            peak = int(f.read().split()[-1]) / 1024
    return wall, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="a second folder of programs, run in turn with the first")
    parser.add_argument("--runs", type=int, default=30)
    args = parser.parse_args()
    # The runs start in a scratch folder: the programs by their absolute path.
    builds = [("baseline", os.path.abspath(args.baseline))] if args.baseline else []
    builds.append(("build", os.path.abspath(args.bin)))
    work = seeded_folder()
    empty = empty_program(work)
    try:
        print(f"{'run':16} {'build':9} {'ms (median, min-max)':28} peak MB (median)")
        for name, program, keys in RUNS:
            times = {b: [] for b, _ in builds}
            memory = {b: [] for b, _ in builds}
            empty_times = []
            for _ in range(args.runs):
                for build, bin_dir in builds:
                    wall, peak = one_run(os.path.join(bin_dir, program), keys, work, os.access(GNU_TIME, os.X_OK))
                    times[build].append(wall)
                    if peak is not None:
                        memory[build].append(peak)
                if empty:
                    empty_times.append(one_run(empty, "", work, False)[0])
            for build, _ in builds:
                t = times[build]
                peak = f"{statistics.median(memory[build]):5.1f}" if memory[build] else "  -"
                print(f"{name:16} {build:9} {statistics.median(t):6.2f} ({min(t):.2f}-{max(t):.2f}){'':12} {peak}",
                      flush=True)
            if len(builds) == 2:
                ratio = statistics.median(b / a for a, b in zip(times["baseline"], times["build"]))
                print(f"{name:16} {'ratio':9} {ratio:6.2f} (median of the paired runs, build / baseline)")
            if empty_times:
                t = empty_times
                print(f"{name:16} {'empty C++':9} {statistics.median(t):6.2f} ({min(t):.2f}-{max(t):.2f})", end="")
                for build, _ in builds:
                    ratio = statistics.median(b / e for e, b in zip(empty_times, times[build]))
                    print(f"   {build} / empty {ratio:.2f}", end="")
                print(flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
