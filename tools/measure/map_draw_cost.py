#!/usr/bin/env python3
"""The cost of drawing orbica's map as a user waits for it: the processor time
of the program from the Enter that starts the map to its end right after the
map (Esc, typed ahead with that Enter), in the headless display and in a
terminal (tmux), for one build or for two builds run in turn in the same run
(a baseline and a candidate), so both see the same machine.

  tools/measure/map_draw_cost.py [--runs 15] [--size 80x25] [--term xterm-256color]
                                 [--baseline BIN] [BIN]

BIN is a folder with the programs (default build/bin). orbica is taken to its
last entry (the stored station, 21 December, 10 UTC, short path) and left
there until its processor time stands still; that time is the start. Enter
(the Wolf number of WOLF) draws the map, Esc ends the program at its command
loop; the end is the process's own processor time when it has ended (from
wait4, so its last moment is counted). The headless display never waits: its
start is the whole time of a run whose key script ends at the last entry, and
each headless figure is the difference of the medians of nine runs of each. Each figure is the median of --runs
runs with the lowest and highest, and each display's time over the headless
display's of the same build (the median of the paired runs)."""
import argparse, os, shlex, shutil, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

ENTRIES = ["\r", "12\r", "21\r", "10\r", "1\r"]
CLOCK = "12-21-1994 10:00:00"


def run_and_report(report, argv):
    """The wrapper a measured program runs under: writes its pid, then its
    processor time in nanoseconds when it has ended."""
    pid = os.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    with open(report + ".pid", "w") as f:
        f.write(str(pid))
    _, _, usage = os.wait4(pid, 0)
    with open(report + ".tmp", "w") as f:
        f.write(str(round((usage.ru_utime + usage.ru_stime) * 1e9)))
    os.rename(report + ".tmp", report)


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def wait_for(path, seconds=20):
    until = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > until:
            raise RuntimeError(f"no {path}")
        time.sleep(0.005)
    with open(path) as f:
        return f.read()


def settled_cpu(pid):
    """The processor time once it stands (nearly) still: the program waits."""
    last = cpu_ns(pid)
    while True:
        time.sleep(0.25)
        now = cpu_ns(pid)
        if now - last < 100_000:
            return now
        last = now


def seeded_folder():
    work = tempfile.mkdtemp(prefix="soltraza-mapdraw-")
    for name in os.listdir(os.path.join(ROOT, "data")):
        path = os.path.join(ROOT, "data", name)
        if os.path.isfile(path):
            shutil.copy(path, work)
    return work


def wrapper_command(report, program):
    return [sys.executable, os.path.abspath(__file__), "--run-and-report", report, "--", program]


def headless_total(program, work, report, keys_text):
    keys = os.path.join(work, "keys")
    with open(keys, "w") as f:
        f.write(keys_text)
    env = dict(os.environ, SOLTRAZA_DISPLAY="headless", SOLTRAZA_KEYS=keys, SOLTRAZA_CLOCK=CLOCK,
               SOLTRAZA_DRIVE_C=work)
    env.pop("SOLTRAZA_DUMP", None)
    subprocess.run(wrapper_command(report, program), cwd=work, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return int(wait_for(report))


def headless_run(program, work, report, repeats=9):
    # The headless display never waits: the start is a run that ends at the
    # last entry (its key script ends there). Both are short, so each is the
    # median of a few runs.
    entries = "".join(ENTRIES).replace("\r", "\n")
    starts, ends = [], []
    for i in range(repeats):
        starts.append(headless_total(program, work, f"{report}-{i}-entries", entries))
        ends.append(headless_total(program, work, f"{report}-{i}", entries + "\n<Esc>"))
    return (statistics.median(ends) - statistics.median(starts)) / 1e6


def terminal_run(program, work, report, size, term):
    socket = f"soltraza-mapdraw-{os.getpid()}"
    tmux = lambda *a: subprocess.run(["tmux", "-L", socket, *a], capture_output=True, text=True)
    columns, rows = size.split("x")
    command = (f"cd {shlex.quote(work)} && SOLTRAZA_DISPLAY=terminal TERM={shlex.quote(term)} "
               f"SOLTRAZA_CLOCK={shlex.quote(CLOCK)} SOLTRAZA_DRIVE_C={shlex.quote(work)} exec " +
               " ".join(shlex.quote(a) for a in wrapper_command(report, program)))
    tmux("-f", "/dev/null", "new-session", "-d", "-s", "m", "-x", columns, "-y", rows, command)
    try:
        pid = int(wait_for(report + ".pid"))
        settled_cpu(pid)
        for key in ENTRIES:
            tmux("send-keys", "-t", "m", "-l", key)
            settled_cpu(pid)
        start = settled_cpu(pid)
        tmux("send-keys", "-t", "m", "Enter", "Escape")
        end = int(wait_for(report, 60))
        return (end - start) / 1e6
    finally:
        tmux("kill-server")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--run-and-report":
        return run_and_report(sys.argv[2], sys.argv[4:])
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="a second folder of programs, run in turn with the first")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--size", default="80x25")
    parser.add_argument("--term", default="xterm-256color")
    args = parser.parse_args()
    builds = [("baseline", os.path.abspath(args.baseline))] if args.baseline else []
    builds.append(("build", os.path.abspath(args.bin)))
    displays = ("headless", "terminal")
    times = {(b, d): [] for b, _ in builds for d in displays}
    work = seeded_folder()
    try:
        for n in range(args.runs):
            for build, folder in builds:
                program = os.path.join(folder, "orbica")
                for display in displays:
                    report = os.path.join(work, f"report-{n}-{build}-{display}")
                    if display == "headless":
                        t = headless_run(program, work, report)
                    else:
                        t = terminal_run(program, work, report, args.size, args.term)
                    times[(build, display)].append(t)
        print(f"orbica's map drawn, {args.size} {args.term}: processor ms, median (lowest-highest)")
        for build, _ in builds:
            for display in displays:
                t = times[(build, display)]
                print(f"  {build:9} {display:9} {statistics.median(t):7.2f} ({min(t):.2f}-{max(t):.2f})")
            ratio = [b / a for a, b in zip(times[(build, "headless")], times[(build, "terminal")])]
            print(f"  {build:9} terminal / headless {statistics.median(ratio):.2f} "
                  f"({min(ratio):.2f}-{max(ratio):.2f})")
        if len(builds) == 2:
            for display in displays:
                ratio = [b / a for a, b in zip(times[("baseline", display)], times[("build", display)])]
                print(f"  {display:9} build / baseline {statistics.median(ratio):.2f} "
                      f"({min(ratio):.2f}-{max(ratio):.2f})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
