#!/usr/bin/env python3
"""The cost of waiting: the processor time and the wakeups of a program of the
suite while it stands at a screen and nobody types, in the terminal (tmux) and
in the window (Xvfb), for one build or for two builds measured in turn in the
same run (a baseline and a candidate).

  tools/measure/idle_cost.py [--seconds 5] [--repeats 3] [--screens table,panel]
                             [--displays terminal,window] [--baseline BIN] [BIN]

BIN is a folder with the programs (default build/bin). For each screen and
display the program is started in a folder seeded from data/, driven to the
screen with its keys, left alone a moment and then measured for --seconds:
CPU is the user and system time of the process over the wall time (percent of
one core), wakeups the context switches of all its threads a second. Each
figure is the median of --repeats runs, with the lowest and highest."""
import argparse, os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TICKS = os.sysconf("SC_CLK_TCK")

# muf to the chart of Madrid - United States (the stored station, 15 December,
# the Wolf number of WOLF, short path, prefix K), then the screen's key.
TO_CHART = ["x", "<Enter>", "12<Enter>", "15<Enter>", "<Enter>", "1<Enter>", "K<Enter>", "<Enter>"]
SCREENS = {
    # name: (program, keys to reach it)
    "title": ("muf", []),
    "entry": ("muf", ["x"]),
    "chart": ("muf", TO_CHART),
    "table": ("muf", TO_CHART + ["<sleep 2>", "T"]),
    "panel": ("muf", TO_CHART + ["<sleep 2>", "<F1>"]),
    # orbica's map of the stored station, 21 December, 10 UTC, short path,
    # the activity of WOLF: its command loop with the blinking sun.
    "orbica": ("orbica", ["<Enter>", "12<Enter>", "21<Enter>", "10<Enter>", "1<Enter>", "<Enter>", "<sleep 3>"]),
    "fluxmean": ("fluxmean", []),
    "sfilog": ("sfilog", []),
    "fotcalc": ("fotcalc", []),
}


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def measure(pid, seconds):
    t0, c0, s0 = time.monotonic(), cpu_ticks(pid), switches(pid)
    time.sleep(seconds)
    t1, c1, s1 = time.monotonic(), cpu_ticks(pid), switches(pid)
    wall = t1 - t0
    return 100.0 * (c1 - c0) / TICKS / wall, (s1 - s0) / wall


def seeded_folder():
    work = tempfile.mkdtemp(prefix="soltraza-idle-")
    for name in os.listdir(os.path.join(ROOT, "data")):
        path = os.path.join(ROOT, "data", name)
        if os.path.isfile(path):
            shutil.copy(path, work)
    return work


class Terminal:
    """The program in a tmux pane of 80 x 25."""
    name = "terminal"

    runs = 0

    def __init__(self):
        # A server of its own for each run: one that is still ending takes
        # no new session.
        Terminal.runs += 1
        self.socket = f"soltraza-idle-{os.getpid()}-{Terminal.runs}"

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def start(self, program, work):
        env = f"cd {work} && SOLTRAZA_DISPLAY=terminal TERM=xterm-256color exec {program}"
        self.tmux("new-session", "-d", "-s", "idle", "-x", "80", "-y", "25", env)
        for _ in range(50):
            pane = self.tmux("list-panes", "-t", "idle", "-F", "#{pane_pid}").strip()
            if pane:
                time.sleep(0.5)
                return int(pane)
            time.sleep(0.1)
        raise RuntimeError("tmux started no pane")

    def key(self, key):
        names = {"<Enter>": "Enter", "<F1>": "F1", "<Esc>": "Escape"}
        if key in names:
            self.tmux("send-keys", "-t", "idle", names[key])
        else:
            self.tmux("send-keys", "-t", "idle", "-l", key)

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
        env = dict(os.environ, DISPLAY=self.display, SOLTRAZA_DISPLAY="window", SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        self.program = subprocess.Popen([program], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.basename(program)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", f"^{name}$").split("\n")[0]
        self.xdotool("windowfocus", "--sync", self.window)
        return self.program.pid

    def key(self, key):
        names = {"<Enter>": "Return", "<F1>": "F1", "<Esc>": "Escape"}
        if key in names:
            self.xdotool("key", "--window", self.window, names[key])
        else:
            self.xdotool("type", "--window", self.window, "--delay", "20", key)

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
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
        for part in re.split(r"(<[^>]+>)", item):
            if part:
                yield part


def run_once(display, bin_dir, screen, seconds):
    program, keys = SCREENS[screen]
    work = seeded_folder()
    try:
        pid = display.start(os.path.join(bin_dir, program), work)
        for key in tokens(keys):
            if key.startswith("<sleep "):
                time.sleep(float(key[7:-1]))
                continue
            display.key(key)
            time.sleep(0.15)
        time.sleep(1.0)  # the screen drawn, the first presents done
        return measure(pid, seconds)
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", nargs="?", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--baseline", help="a second folder of programs, measured in turn with the first")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--screens", default="table,panel")
    parser.add_argument("--displays", default="terminal,window")
    args = parser.parse_args()
    # The programs start in a scratch folder: by their absolute path.
    builds = [("baseline", os.path.abspath(args.baseline))] if args.baseline else []
    builds.append(("build", os.path.abspath(args.bin)))
    window = Window() if "window" in args.displays.split(",") else None
    try:
        print(f"{'screen':10} {'display':9} {'build':9} {'CPU % of a core (median, min-max)':34} wakeups/s (median, min-max)")
        for screen in args.screens.split(","):
            for display_name in args.displays.split(","):
                results = {name: ([], []) for name, _ in builds}
                for _ in range(args.repeats):
                    # The builds in turn, so that both see the same machine.
                    for name, bin_dir in builds:
                        display = window if display_name == "window" else Terminal()
                        cpu, wakeups = run_once(display, bin_dir, screen, args.seconds)
                        results[name][0].append(cpu)
                        results[name][1].append(wakeups)
                for name, _ in builds:
                    cpu, wakeups = results[name]
                    c, w = summary(cpu), summary(wakeups)
                    print(f"{screen:10} {display_name:9} {name:9} {c[0]:6.2f} ({c[1]:.2f}-{c[2]:.2f}){'':16} "
                          f"{w[0]:7.1f} ({w[1]:.1f}-{w[2]:.1f})", flush=True)
    finally:
        if window:
            window.close()


if __name__ == "__main__":
    sys.exit(main())
