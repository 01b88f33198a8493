#!/usr/bin/env python3
"""The cost of waiting: the processor time and the wakeups of a program of the
suite while it stands at a screen and nobody types, in the terminal (tmux) and
in the window (Xvfb), for one build or for two builds measured in turn in the
same run (a baseline and a candidate).

  tools/measure/idle_cost.py [--seconds 5] [--repeats 3] [--screens all|NAME,...]
                             [--displays terminal,window] [--term xterm-256color]
                             [--jobs 1] [--show] [--list] [--baseline BIN] [BIN]

BIN is a folder with the programs (default build/bin). SCREENS below holds
every place where a program stands waiting for the user, with the keys that
reach it (--list prints them). For each screen and display the program is
started in a folder seeded from data/, driven to the screen with its keys,
left alone a moment and then measured for --seconds: CPU is the processor
time of the process and of any child program it waits for, over the wall
time (percent of one core, from the scheduler's nanosecond count), wakeups
the context switches of all their threads a second. Each figure is the
median of --repeats runs, with the lowest and highest. --jobs measures that
many screens at the same time, each in a tmux server and an X server of its
own; --show prints each terminal screen as it is measured, to check the keys."""
import argparse, concurrent.futures, os, re, shlex, shutil, signal, statistics, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Keys: text is typed as it stands; <Enter>, <Esc>, <F1>, <F10> and <lt> (the
# key "<") are single keys; <sleep N> waits N seconds.
#
# muf to the offer of the first station of prefix K, for Madrid (the stored
# station), 15 December, the Wolf number of WOLF, short path; accepting it
# draws the circuit map and then the chart of Madrid - United States.
TO_OFFER = ["x", "<Enter>", "12<Enter>", "15<Enter>", "<Enter>", "1<Enter>", "K<Enter>"]
TO_CHART = TO_OFFER + ["<Enter>"]
AT_CHART = TO_CHART + ["<sleep 2>"]
# muf: a station other than the stored one, whose coordinates are asked.
NEW_STATION = ["x", "EA4ZZ<Enter>"]
# muf's personalisation from the help screen: call, locality, latitude, longitude.
PERSONALISE = ["I", "L"]
# muf: a DX station that is no prefix of the table, placed by hand.
BY_HAND = ["x", "<Enter>", "12<Enter>", "15<Enter>", "<Enter>", "1<Enter>", "<lt><Enter>"]
# orbica for the stored station, 21 December, 10 UTC, short path, the
# activity of WOLF; its map with the command loop and the blinking sun.
ORBICA_ENTRIES = ["<Enter>", "12<Enter>", "21<Enter>", "10<Enter>", "1<Enter>"]
ORBICA_MAP = ORBICA_ENTRIES + ["<Enter>", "<sleep 3>"]
# fotcalc: layer F2, summer, day, then the distance.
FOTCALC_ANSWERS = ["F2<Enter>", "V<Enter>", "D<Enter>"]
# The text screens drawn in the graphics mode.
EMU_ON = {"files": {"EMU": "ON\r\n"}}
# Where the program itself has ended: only the window still shows its last
# screen, until a key.
ENDED = {"displays": ("window",), "settle": 2.5}
# The circuit map stands 1.5 s before the chart covers it: measured within.
MAP_PAUSE = {"settle": 0.1, "seconds": 1.0}

SCREENS = {
    # name: (program, keys to reach it[, options: files to seed, displays,
    # settle and seconds of its own])
    "title": ("muf", []),
    "help": ("muf", ["I"]),
    "personalise call": ("muf", PERSONALISE),
    "personalise locality": ("muf", PERSONALISE + ["EA4ZZ<Enter>"]),
    "personalise latitude": ("muf", PERSONALISE + ["EA4ZZ<Enter>", "Toledo<Enter>"]),
    "personalise longitude": ("muf", PERSONALISE + ["EA4ZZ<Enter>", "Toledo<Enter>", "39.9<Enter>"]),
    "personalise sure": ("muf", PERSONALISE + ["EA4ZZ<Enter>", "Toledo<Enter>", "39.9<Enter>", "4<Enter>"]),
    "entry": ("muf", ["x"]),
    "entry EMU on": ("muf", ["x"], EMU_ON),
    "entry clock F10": ("muf", ["x", "<F10>", "<Enter>"]),
    "station latitude": ("muf", NEW_STATION),
    "station repeat": ("muf", NEW_STATION + ["a<Enter>"]),
    "station longitude": ("muf", NEW_STATION + ["40<Enter>"]),
    "month": ("muf", ["x", "<Enter>"]),
    "day": ("muf", ["x", "<Enter>", "12<Enter>"]),
    "wolf": ("muf", ["x", "<Enter>", "12<Enter>", "15<Enter>"]),
    "path": ("muf", ["x", "<Enter>", "12<Enter>", "15<Enter>", "<Enter>"]),
    "prefix": ("muf", TO_OFFER[:-1]),
    "offer": ("muf", TO_OFFER),
    "not found": ("muf", BY_HAND),
    "dx latitude": ("muf", BY_HAND + ["W1XX<Enter>"]),
    "dx longitude": ("muf", BY_HAND + ["W1XX<Enter>", "41<Enter>"]),
    "map pause": ("muf", TO_CHART, MAP_PAUSE),
    "chart": ("muf", AT_CHART),
    "chart clock F10": ("muf", AT_CHART + ["<F10>"]),
    "credits": ("muf", AT_CHART + ["v"]),
    "table": ("muf", AT_CHART + ["T"]),
    "table EMU on": ("muf", AT_CHART + ["T"], EMU_ON),
    "panel": ("muf", AT_CHART + ["<F1>"]),
    "summary path": ("muf", AT_CHART + ["M"]),
    "orbica child": ("muf", AT_CHART + ["<lt>"]),
    "muf end": ("muf", AT_CHART + ["Q"], ENDED),
    "orbica": ("orbica", ORBICA_MAP),
    "orbica station": ("orbica", []),
    "orbica station EMU on": ("orbica", [], EMU_ON),
    "orbica latitude": ("orbica", ["EA4ZZ<Enter>"]),
    "orbica longitude": ("orbica", ["EA4ZZ<Enter>", "40<Enter>"]),
    "orbica month": ("orbica", ["<Enter>"]),
    "orbica day": ("orbica", ORBICA_ENTRIES[:2]),
    "orbica hour": ("orbica", ORBICA_ENTRIES[:3]),
    "orbica path": ("orbica", ORBICA_ENTRIES[:4]),
    "orbica wolf": ("orbica", ORBICA_ENTRIES),
    "orbica EMU on": ("orbica", ORBICA_MAP, EMU_ON),
    # Month, day and hour from the clock: the map's running clock.
    "orbica clock": ("orbica", ["<Enter>", "<Enter>", "<Enter>", "<Enter>", "1<Enter>", "<Enter>", "<sleep 3>"]),
    "orbica credits": ("orbica", ORBICA_MAP + ["v"]),
    "orbica wolf again": ("orbica", ORBICA_MAP + ["w"]),
    "orbica end": ("orbica", ORBICA_MAP + ["<Esc>"], ENDED),
    "fluxmean": ("fluxmean", []),
    "fluxmean second": ("fluxmean", ["150<Enter>"]),
    "fluxmean refused": ("fluxmean", ["50<Enter>"]),
    "fluxmean results": ("fluxmean", ["150<Enter>", "<Enter>"]),
    "fluxmean end": ("fluxmean", ["150<Enter>", "<Enter>", "<Enter>"], ENDED),
    "sfilog": ("sfilog", []),
    "sfilog date": ("sfilog", ["150<Enter>"]),
    "sfilog second": ("sfilog", ["150<Enter>", "<Enter>"]),
    "sfilog end": ("sfilog", ["150<Enter>", "<Enter>", "<Enter>"], ENDED),
    "fotcalc": ("fotcalc", []),
    "fotcalc season": ("fotcalc", FOTCALC_ANSWERS[:1]),
    "fotcalc day": ("fotcalc", FOTCALC_ANSWERS[:2]),
    "fotcalc distance": ("fotcalc", FOTCALC_ANSWERS),
    "fotcalc repeat": ("fotcalc", FOTCALC_ANSWERS + ["a<Enter>"]),
    "fotcalc again": ("fotcalc", FOTCALC_ANSWERS + ["3000<Enter>"]),
    "fotcalc improbable": ("fotcalc", ["F2<Enter>", "V<Enter>", "N<Enter>", "3000<Enter>"]),
    "fotcalc end": ("fotcalc", FOTCALC_ANSWERS + ["3000<Enter>", "N<Enter>"], ENDED),
}


def process_tree(pid):
    """The process and all its descendants (a child program it waits for)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def thread_counters(pid):
    """For each thread of the process: its processor time in nanoseconds (the
    scheduler's own count, far finer than the ticks of /proc/PID/stat) and
    its context switches."""
    counters = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return counters
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
            switches = 0
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            continue
        counters[(pid, task)] = (cpu_ns, switches)
    return counters


def tree_counters(pids):
    counters = {}
    for pid in pids:
        counters.update(thread_counters(pid))
    return counters


def measure(pid, seconds):
    """CPU (percent of one core) and wakeups a second of the process and its
    children over the time, counting threads alive at both ends."""
    pids = process_tree(pid)
    t0, before = time.monotonic(), tree_counters(pids)
    time.sleep(seconds)
    t1, after = time.monotonic(), tree_counters(pids)
    wall = t1 - t0
    cpu_ns = sum(after[k][0] - before[k][0] for k in after if k in before)
    switches = sum(after[k][1] - before[k][1] for k in after if k in before)
    return 100.0 * cpu_ns / 1e9 / wall, switches / wall


def seeded_folder(files):
    work = tempfile.mkdtemp(prefix="soltraza-idle-")
    for name in os.listdir(os.path.join(ROOT, "data")):
        path = os.path.join(ROOT, "data", name)
        if os.path.isfile(path):
            shutil.copy(path, work)
    for name, text in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    return work


def program_environment(work):
    # The bulletin of sfilog goes to the scratch folder, never to the user's.
    return {"SOLTRAZA_DRIVE_C": work}


class Terminal:
    """The program in a tmux pane of 80 x 25."""
    name = "terminal"

    runs = 0
    lock = threading.Lock()

    def __init__(self, term):
        # A server of its own for each run: one that is still ending takes
        # no new session.
        with Terminal.lock:
            Terminal.runs += 1
            self.socket = f"soltraza-idle-{os.getpid()}-{Terminal.runs}"
        self.term = term

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def start(self, program, work):
        settings = " ".join(f"{k}={shlex.quote(v)}" for k, v in program_environment(work).items())
        command = (f"cd {shlex.quote(work)} && SOLTRAZA_DISPLAY=terminal TERM={shlex.quote(self.term)} {settings} "
                   f"exec {shlex.quote(program)}")
        self.tmux("new-session", "-d", "-s", "idle", "-x", "80", "-y", "25", command)
        for _ in range(50):
            pane = self.tmux("list-panes", "-t", "idle", "-F", "#{pane_pid}").strip()
            if pane:
                time.sleep(0.5)
                return int(pane)
            time.sleep(0.1)
        raise RuntimeError("tmux started no pane")

    def key(self, key):
        names = {"<Enter>": "Enter", "<F1>": "F1", "<F10>": "F10", "<Esc>": "Escape", "<lt>": "<"}
        if key in names:
            self.tmux("send-keys", "-t", "idle", names[key])
        else:
            self.tmux("send-keys", "-t", "idle", "-l", key)

    def shown(self):
        return self.tmux("capture-pane", "-p", "-t", "idle")

    def stop(self):
        self.tmux("kill-server")


class Window:
    """The program in the window display of a virtual X server."""
    name = "window"

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=[write],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.program = None
        self.window = None

    def xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["xdotool", *args], capture_output=True, text=True, env=env, timeout=20).stdout.strip()

    def start(self, program, work):
        env = dict(os.environ, DISPLAY=self.display, SOLTRAZA_DISPLAY="window", SDL_AUDIODRIVER="dummy",
                   **program_environment(work))
        env.pop("WAYLAND_DISPLAY", None)
        self.program = subprocess.Popen([program], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.basename(program)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", f"^{name}$").split("\n")[0]
        self.xdotool("windowfocus", "--sync", self.window)
        return self.program.pid

    def key(self, key):
        names = {"<Enter>": "Return", "<F1>": "F1", "<F10>": "F10", "<Esc>": "Escape", "<lt>": "less"}
        # Keys go to the focused window: a child program's own window once
        # it has opened.
        if key in names:
            self.xdotool("key", names[key])
        else:
            self.xdotool("type", "--delay", "20", key)

    def shown(self):
        return None

    def stop(self):
        # The program and any child program it started.
        if self.program and self.program.poll() is None:
            for pid in reversed(process_tree(self.program.pid)):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
        self.program = None

    def close(self):
        self.server.terminate()
        self.server.wait()


def tokens(keys):
    """Each key of the list: text, or a token in angle brackets."""
    for item in keys:
        for part in re.split(r"(<[^<>]+>)", item):
            if part:
                yield part


def screen_parts(screen):
    program, keys, *rest = SCREENS[screen]
    return program, keys, (rest[0] if rest else {})


def run_once(display, bin_dir, screen, seconds, show=False):
    program, keys, options = screen_parts(screen)
    work = seeded_folder(options.get("files", {}))
    try:
        pid = display.start(os.path.join(bin_dir, program), work)
        for key in tokens(keys):
            if key.startswith("<sleep "):
                time.sleep(float(key[7:-1]))
                continue
            display.key(key)
            time.sleep(0.15)
        time.sleep(options.get("settle", 1.0))  # the screen drawn, the first presents done
        if show and display.shown() is not None:
            print(f"---- {screen} ({display.name})\n{display.shown()}", flush=True)
        return measure(pid, options.get("seconds", seconds))
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)


def summary(values):
    return statistics.median(values), min(values), max(values)


class Worker(threading.local):
    """Each worker thread's own X server, made when first needed."""
    windows = []
    lock = threading.Lock()

    def window(self):
        if not hasattr(self, "server"):
            self.server = Window()
            with Worker.lock:
                Worker.windows.append(self.server)
        return self.server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="a second folder of programs, measured in turn with the first")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--screens", default="all", help="names from the table, separated by commas, or all")
    parser.add_argument("--displays", default="terminal,window")
    parser.add_argument("--term", default="xterm-256color", help="TERM of the terminal runs")
    parser.add_argument("--jobs", type=int, default=1, help="screens measured at the same time")
    parser.add_argument("--show", action="store_true", help="print each terminal screen as it is measured")
    parser.add_argument("--list", action="store_true", help="list the screens and their keys")
    args = parser.parse_args()
    if args.list:
        for name in SCREENS:
            program, keys, options = screen_parts(name)
            print(f"{name:24} {program:9} {' '.join(keys)}")
        return 0
    screens = list(SCREENS) if args.screens == "all" else args.screens.split(",")
    unknown = [name for name in screens if name not in SCREENS]
    if unknown:
        print(f"idle_cost.py: pantalla desconocida: {', '.join(unknown)}", file=sys.stderr)
        return 2
    # The programs start in a scratch folder: by their absolute path.
    builds = [("baseline", os.path.abspath(args.baseline))] if args.baseline else []
    builds.append(("build", os.path.abspath(args.bin)))
    cases = []
    for screen in screens:
        allowed = screen_parts(screen)[2].get("displays", ("terminal", "window"))
        cases += [(screen, d) for d in args.displays.split(",") if d in allowed]
    worker = Worker()

    def measure_case(case):
        screen, display_name = case
        results = {name: ([], []) for name, _ in builds}
        for _ in range(args.repeats):
            # The builds in turn, so that both see the same machine.
            for name, bin_dir in builds:
                display = worker.window() if display_name == "window" else Terminal(args.term)
                cpu, wakeups = run_once(display, bin_dir, screen, args.seconds, args.show)
                results[name][0].append(cpu)
                results[name][1].append(wakeups)
        return results

    try:
        term = f" ({args.term})" if "terminal" in args.displays else ""
        print(f"{'screen':24} {'display':9} {'build':9} {'CPU % of a core (median, min-max)':34} "
              f"wakeups/s (median, min-max){term}", flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            # Printed in the order of the table as each is done.
            for (screen, display_name), results in zip(cases, pool.map(measure_case, cases)):
                for name, _ in builds:
                    cpu, wakeups = results[name]
                    c, w = summary(cpu), summary(wakeups)
                    print(f"{screen:24} {display_name:9} {name:9} {c[0]:6.3f} ({c[1]:.3f}-{c[2]:.3f}){'':13} "
                          f"{w[0]:7.1f} ({w[1]:.1f}-{w[2]:.1f})", flush=True)
    finally:
        for window in Worker.windows:
            window.close()


if __name__ == "__main__":
    sys.exit(main())
