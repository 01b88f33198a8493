#!/usr/bin/env python3
"""Time and peak memory of sfilog on a long flux log, whole process.

Makes a VAL.FS of RECORDS records (default 1 000 000), then runs sfilog in the
headless display typing one new value, so that it reads the whole log, lists
it, and writes VAL.FS, WOLF and the bulletin. Each run starts from the same
log. With --baseline, a second sfilog (for example one built from main) runs
in turn with the same log in the same loop, and so does a plain C program
(plain_flux_log.c beside this script, built with cc) that reads the log,
adds the record and writes the same files the same safe way: the least the
work can cost. The logs written are compared byte for byte.

    tools/measure/sfilog_log.py build/bin/sfilog --baseline /tmp/main/build/bin/sfilog

Prints, per program, the median and the min-max of the wall time (s) and of
the peak resident memory (MB).
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

def make_log(path, records):
    with open(path, "wb") as out:
        for i in range(records):
            value = " %d " % (100 + i % 150) if i % 3 else " %d.%d " % (100 + i % 150, i % 10)
            out.write((value.ljust(14) + "%02d-%02d-%04d\r\n" % (1 + i % 12, 1 + i % 28, 1950 + i % 70)).encode())


def run_once(program, log, folder):
    work = os.path.join(folder, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "C", "JQ"))
    os.makedirs(os.path.join(work, "dumps"))
    shutil.copyfile(log, os.path.join(work, "VAL.FS"))
    with open(os.path.join(work, "keys.txt"), "w") as keys:
        keys.write("150\n\n0\n")
    env = dict(os.environ,
               SOLTRAZA_DISPLAY="headless",
               SOLTRAZA_KEYS="keys.txt",
               SOLTRAZA_DUMP="dumps",
               SOLTRAZA_DRIVE_C=os.path.join(work, "C"),
               SOLTRAZA_CLOCK="12-21-1994 10:00:00")
    # The plain program is told what sfilog is typed.
    command = [program, "150", "12-21-1994"] if program.endswith("plain_flux_log") else [program]
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s ended with status %d" % (program, os.waitstatus_to_exitcode(status)))
    # Only a digest of the log written is kept: the child's peak memory counts
    # this process's as it was when the child started.
    digest = hashlib.sha256()
    with open(os.path.join(work, "VAL.FS"), "rb") as written:
        for piece in iter(lambda: written.read(1 << 20), b""):
            digest.update(piece)
    return wall, usage.ru_maxrss / 1024.0, digest.hexdigest()


def summary(name, runs):
    walls = [w for w, _ in runs]
    peaks = [m for _, m in runs]
    print("%-40s time %.3f s (%.3f-%.3f)   peak %.1f MB (%.1f-%.1f)" %
          (name, statistics.median(walls), min(walls), max(walls),
           statistics.median(peaks), min(peaks), max(peaks)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", help="the sfilog to measure")
    parser.add_argument("--baseline", help="another sfilog, run in turn with the same log")
    parser.add_argument("--records", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-plain", action="store_true",
                        help="leave out the plain C program (plain_flux_log.c, built here with cc)")
    args = parser.parse_args()

    programs = [os.path.abspath(args.program)]
    if args.baseline:
        programs.append(os.path.abspath(args.baseline))
    with tempfile.TemporaryDirectory(prefix="soltraza-sfilog-") as folder:
        plain = os.path.join(folder, "plain_flux_log")
        if not args.no_plain:
            subprocess.check_call(["cc", "-O2", "-o", plain, os.path.join(HERE, "plain_flux_log.c")])
            programs.append(plain)
        log = os.path.join(folder, "VAL.FS")
        make_log(log, args.records)
        runs = {p: [] for p in programs}
        written = {}
        for _ in range(args.runs):
            for program in programs:
                wall, peak, log_bytes = run_once(program, log, folder)
                runs[program].append((wall, peak))
                written[program] = log_bytes
        print("sfilog on %d records, %d runs each:" % (args.records, args.runs))
        for program in programs:
            summary(program, runs[program])
        same = True
        for other in programs[1:]:
            alike = written[programs[0]] == written[other]
            same = same and alike
            print("VAL.FS written by %s and %s: %s" % (os.path.basename(programs[0]), other,
                                                      "the same bytes" if alike else "DIFFERENT"))
            ratios = [a[0] / b[0] for a, b in zip(runs[programs[0]], runs[other])]
            print("time ratio to it, paired runs: median %.2f (%.2f-%.2f)" %
                  (statistics.median(ratios), min(ratios), max(ratios)))
        if not same:
            sys.exit(1)


if __name__ == "__main__":
    main()
