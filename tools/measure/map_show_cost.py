#!/usr/bin/env python3
"""The processor time of orbica's map appearing, headless and in the window
(Xvfb), for one build or for two builds measured in turn in the same run (a
baseline and a candidate).

  tools/measure/map_show_cost.py [--repeats 10] [--hours 6] [--window-seconds 0.4]
                                 [--baseline BIN] [BIN]

BIN is a folder with the programs (default build/bin). The map is that of
idle_cost.py's "orbica" screen: the stored station, 21 December, 10 UTC,
short path, the activity of WOLF; then the maps of the next hours (the key
H), each drawn over a cleared screen as the first one.

Headless: orbica runs its entries from a key script, ending at the
activity's prompt, after the Enter that draws the map (the script ends at the
map's first key read) and after --hours presses of H besides. The first
map's cost is the difference of the first two processes' processor time
(the rusage of each), an hour's map that of the last two over --hours,
taken run by run.

Window: orbica in the window of a virtual X server is driven to the
activity's prompt and left to settle; the Enter that draws the map is typed
and the processor time of the process (the scheduler's nanosecond count of
all its threads) is taken over the next --window-seconds, less that of as
long again right after, standing at the map (its blinking sun); then H is
typed --hours times, each measured so.

Each figure is the median of its runs, with the lowest and highest; then
the window's median over the headless one."""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import idle_cost  # noqa: E402  (the screens' keys and the window's driver)

# The entries as the headless key script types them, to the activity's
# prompt; the map is drawn by the Enter after them.
SCRIPT_TO_PROMPT = "".join(k.replace("<Enter>", "\n") for k in idle_cost.ORBICA_ENTRIES)


def headless_cpu(orbica, work, script):
    keys = os.path.join(work, "keys.txt")
    with open(keys, "w") as f:
        f.write(script)
    env = dict(os.environ, SOLTRAZA_DISPLAY="headless", SOLTRAZA_KEYS=keys, **idle_cost.program_environment(work))
    env.pop("SOLTRAZA_DUMP", None)
    process = subprocess.Popen([orbica], cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError(f"orbica headless ended with {status}")
    return (usage.ru_utime + usage.ru_stime) * 1000


def headless_map_ms(orbica, hours):
    """The first map's cost and an hour's map's."""
    work = idle_cost.seeded_folder({})
    try:
        before = headless_cpu(orbica, work, SCRIPT_TO_PROMPT)
        first = headless_cpu(orbica, work, SCRIPT_TO_PROMPT + "\n")
        more = headless_cpu(orbica, work, SCRIPT_TO_PROMPT + "\n" + "h" * hours)
        return first - before, (more - first) / hours
    finally:
        shutil.rmtree(work, ignore_errors=True)


def cpu_ms_over(pid, seconds):
    before = idle_cost.thread_counters(pid)
    time.sleep(seconds)
    after = idle_cost.thread_counters(pid)
    return sum(after[k][0] - before[k][0] for k in after if k in before) / 1e6


def key_cost_ms(window, pid, key, seconds):
    """The processor time over the seconds after the key, less that of as
    long again at rest."""
    t0, before = time.monotonic(), idle_cost.thread_counters(pid)
    window.key(key)
    time.sleep(max(0.0, seconds - (time.monotonic() - t0)))
    after = idle_cost.thread_counters(pid)
    drawing = sum(after[k][0] - before[k][0] for k in after if k in before) / 1e6
    return drawing - cpu_ms_over(pid, time.monotonic() - t0)


def window_map_ms(window, orbica, hours, seconds):
    """The first map's cost and each hour's map's."""
    work = idle_cost.seeded_folder({})
    try:
        pid = window.start(orbica, work)
        for key in idle_cost.tokens(idle_cost.ORBICA_ENTRIES):
            window.key(key)
            time.sleep(0.15)
        time.sleep(1.0)  # the prompt shown, the window at rest
        first = key_cost_ms(window, pid, "<Enter>", seconds)
        return first, [key_cost_ms(window, pid, "h", seconds) for _ in range(hours)]
    finally:
        window.stop()
        shutil.rmtree(work, ignore_errors=True)


def summary(values):
    return f"median {statistics.median(values):7.3f} ms  ({min(values):.3f}-{max(values):.3f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="a second folder of programs, measured in turn with the first")
    parser.add_argument("--repeats", type=int, default=10)
    parser.add_argument("--hours", type=int, default=6)
    parser.add_argument("--window-seconds", type=float, default=0.4)
    args = parser.parse_args()
    builds = [("baseline", os.path.abspath(args.baseline))] if args.baseline else []
    builds.append(("build", os.path.abspath(args.bin)))
    results = {(name, display, map_): [] for name, _ in builds for display in ("headless", "window")
               for map_ in ("first", "hour")}
    window = idle_cost.Window()
    try:
        for _ in range(args.repeats):
            # The builds in turn, so that both see the same machine.
            for name, folder in builds:
                orbica = os.path.join(folder, "orbica")
                first, hour = headless_map_ms(orbica, args.hours)
                results[(name, "headless", "first")].append(first)
                results[(name, "headless", "hour")].append(hour)
                first, hours = window_map_ms(window, orbica, args.hours, args.window_seconds)
                results[(name, "window", "first")].append(first)
                results[(name, "window", "hour")].extend(hours)
    finally:
        window.close()
    for map_, label in (("first", "first map"), ("hour", "hour's map")):
        for name, _ in builds:
            headless, shown = results[(name, "headless", map_)], results[(name, "window", map_)]
            ratio = statistics.median(shown) / statistics.median(headless)
            print(f"{label:10} {name:9} headless {summary(headless)}   window {summary(shown)}   "
                  f"window / headless {ratio:.2f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
