#!/usr/bin/env python3
"""The batch of two builds side by side: `soltraza-cli prevision --lote` of a
candidate and of a baseline over the same random batches (stations in every
form, good and bad, lines with options of their own, bad lines, comments,
long lines, odd bytes) in every output form (table, CSV, JSON, --dias,
--bandas, --salida), and over sources that are no batch; the status,
standard output, standard error and the file written must be the same bytes.

  tools/measure/batch_same.py BIN BASELINE [--lines 20000] [--seed 1]

BIN and BASELINE are folders with soltraza-cli. A form that differs is said
and its batch kept in the current folder (batch-differs-N.txt); the status
is then 1."""
import argparse, os, random, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "data")

def latlong_prefixes():
    out = []
    for line in open(os.path.join(DATA, "LATLONG"), "rb"):
        f = line.split(b",")
        if f and f[0].startswith(b'"'):
            p = f[0].strip(b"\"").lstrip(b"=").decode("latin-1")
            if p and " " not in p: out.append(p)
    return out

PREFIXES = latlong_prefixes()

def coord(r):
    forms = [
        lambda: "%.2f,%.2f" % (r.uniform(-80, 80), r.uniform(-180, 180)),
        lambda: "%.4f,%.4f" % (r.uniform(-89, 89), r.uniform(-180, 180)),
        lambda: "%d,%d" % (r.randint(-89, 89), r.randint(-180, 180)),
        lambda: "+%.1f,-%.1f" % (r.uniform(0, 80), r.uniform(0, 180)),
        lambda: ".%d,%d." % (r.randint(0, 9), r.randint(0, 99)),
        lambda: "%.2f,%.2f" % (r.uniform(-95, 95), r.uniform(-200, 200)),   # sometimes out of range
        lambda: r.choice(["40.4,-3.7", "-33.9,18.4", "0,0", "89,180", "-89,-180", "89.0001,0", "0,180.0001"]),
        lambda: r.choice(["abc,3", "1e5,3", "40,3,4", ",3", "40,", "--3,4", "4..0,3", "40.4;-3.7"]),
    ]
    w = [40, 10, 10, 5, 3, 5, 3, 2]
    return r.choices(forms, w)[0]()

def station(r):
    kind = r.choices(["coord", "prefix", "call", "locator", "qth", "odd"], [60, 12, 8, 8, 3, 2])[0]
    if kind == "coord": return coord(r)
    if kind == "prefix": return r.choice(PREFIXES) if r.random() < 0.8 else r.choice(PREFIXES).lower()
    if kind == "call":
        return r.choice(["EA4ABC", "W1AW/7", "EA8/DL1ABC", "KC4USV", "JA1XYZ", "VK2ABC", "DL50DA", "QQ9QQ", "HELLO", "G4/W1AW", "ZS6AAA/P"])
    if kind == "locator":
        return r.choice(["IN80", "JN58td", "JN58TD25", "FN20", "RR99xx", "AA00aa00", "ZZ99", "JN58tz", "in80dk"])
    if kind == "qth": return "-"
    return r.choice(["é", "\x01x", "'", "\"EA\"", "=1+2", "@x,1", "-x"])

def options(r):
    opts = []
    for _ in range(r.choices([1, 2, 3], [70, 25, 5])[0]):
        o = r.choices(["--largo", "--oeste-positivo", "--indicativo", "--fecha", "--fecha=", "--actividad", "--actividad=",
                       "bad"], [30, 10, 8, 12, 4, 12, 4, 6])[0]
        if o == "--fecha": opts += ["--fecha", r.choice(["2026-06-01", "2025-01-31", "2024-02-29", "2026-02-30", "2026-1-1", "x"])]
        elif o == "--fecha=": opts.append("--fecha=" + r.choice(["2026-03-21", "2027-09-23", ""]))
        elif o == "--actividad": opts += ["--actividad", r.choice(["50", "F150", "0", "250.5", "F67", "f300", "-5", "F1234", "x", "1e3"])]
        elif o == "--actividad=": opts.append("--actividad=" + r.choice(["10", "F70", ""]))
        elif o == "bad": opts.append(r.choice(["--foo", "--largo=1", "--help", "--csv", "-x", "--", "--bandas", "--dias", "--fecha"]))
        else: opts.append(o)
    return opts

def line(r):
    k = r.random()
    if k < 0.60:
        return station(r) + r.choice([" ", "  ", "\t", " \t "]) + station(r)
    if k < 0.85:
        words = [station(r), station(r)] + options(r)
        if r.random() < 0.3: r.shuffle(words)
        return " ".join(words)
    if k < 0.88: return r.choice(["", "   ", "\t", "# comentario", "#EA W2", "  # x"])
    if k < 0.93: return " ".join([station(r) for _ in range(r.choice([1, 3]))])
    if k < 0.95: return station(r) + " " + station(r) + "\r"
    if k < 0.96: return "-- " + station(r) + " " + station(r)
    if k < 0.965: return "EA " + "x" * r.choice([4090, 4100, 5000])
    if k < 0.97: return "".join(chr(r.randint(1, 255)) for _ in range(r.randint(1, 30)))
    return " ".join(r.choice(["EA", "W2", "--largo", "-", "--fecha", "2026-01-01", "JA1"]) for _ in range(r.randint(2, 5)))

def batch(r, n):
    lines = [line(r) for _ in range(n)]
    text = "\n".join(lines)
    if r.random() < 0.7: text += "\n"
    return text.encode("latin-1", "replace")

FORMS = [
    ["--csv"], [], ["--json"], ["--csv", "--oeste-positivo"], ["--json", "--bandas", "40m,20m,10m"],
    ["--csv", "--bandas", "7"], ["--csv", "--indicativo", "--largo"], ["--json", "--oeste-positivo", "--largo"],
    ["--csv", "--actividad", "F70"], ["--csv", "--fecha", "2025-07-04"], ["--csv", "--actividad", "200", "--fecha", "2024-02-29"],
    [], ["--csv", "--salida", "OUT"], ["--json", "--salida", "OUT"], ["--salida", "OUT"],
]
DAYS = [["--dias", "3", "--csv"], ["--dias", "2", "--json"], ["--dias", "2"], ["--dias", "3", "--hora", "12", "--csv"],
        ["--dias", "2", "--json", "--bandas", "20m"]]

def run(cli, args, work, stdin=None):
    out_file = os.path.join(work, "out.txt")
    if os.path.exists(out_file): os.remove(out_file)
    args = [out_file if a == "OUT" else a for a in args]
    env = dict(os.environ, SOLTRAZA_DATA_DIR=DATA, SOLTRAZA_CLOCK="12-15-2026 10:00:00")
    env.pop("NO_COLOR", None)
    p = subprocess.run([cli, "prevision"] + args, env=env, input=stdin, capture_output=True)
    file_bytes = open(out_file, "rb").read() if os.path.exists(out_file) else None
    return p.returncode, p.stdout, p.stderr, file_bytes

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin")
    parser.add_argument("baseline")
    parser.add_argument("--lines", type=int, default=20000, help="lines of each batch (a tenth with --dias)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    cand = os.path.join(os.path.abspath(args.bin), "soltraza-cli")
    base = os.path.join(os.path.abspath(args.baseline), "soltraza-cli")
    n = args.lines
    r = random.Random(args.seed)
    total = 0; bad = 0; bytes_compared = 0
    with tempfile.TemporaryDirectory(prefix="soltraza-batch-same-") as work:
        path = os.path.join(work, "lote.txt")
        for i, form in enumerate(FORMS + DAYS):
            count = n if form not in DAYS else n // 10
            data = batch(r, count)
            open(path, "wb").write(data)
            use_stdin = i % 3 == 1
            args = ["--lote", "-" if use_stdin else path] + form
            a = run(cand, args, work, data if use_stdin else None)
            b = run(base, args, work, data if use_stdin else None)
            total += count
            bytes_compared += len(a[1]) + len(a[2]) + len(a[3] or b"")
            same = a == b
            print("%-45s lines %6d  status %d  out %9d B  err %7d B  %s" % (" ".join(form) or "(table)", count, a[0], len(a[1]) + len(a[3] or b""), len(a[2]), "same" if same else "DIFFERENT"))
            if not same:
                bad += 1
                for k, name in enumerate(["status", "stdout", "stderr", "file"]):
                    if a[k] != b[k]: print("   differs:", name)
                open("batch-differs-%d.txt" % i, "wb").write(data)
        # Sources that are no batch, and batches with no circuit.
        os.mkdir(os.path.join(work, "carpeta"))
        open(os.path.join(work, "vacio"), "wb").close()
        open(os.path.join(work, "comentarios"), "wb").write(b"# nada\n\n   \n#EA W2")
        open(os.path.join(work, "sin-fin"), "wb").write(b"EA W2\nEA JA1 --largo")
        specials = [(["--lote", os.path.join(work, "no-existe"), "--csv"], None), (["--lote", os.path.join(work, "carpeta"), "--csv"], None),
                    (["--lote", os.path.join(work, "vacio"), "--csv"], None), (["--lote", os.path.join(work, "vacio")], None),
                    (["--lote", os.path.join(work, "comentarios"), "--csv"], None), (["--lote", os.path.join(work, "comentarios"), "--json"], None),
                    (["--lote", os.path.join(work, "comentarios"), "--csv", "--dias", "2"], None),
                    (["--lote", os.path.join(work, "sin-fin"), "--csv"], None), (["--lote", "-", "--csv"], b"EA W2\nEA"),
                    (["--lote", "-", "--csv"], b""), (["--lote", "-", "--json", "--fecha", "2026-02-30"], b"EA W2\n"),
                    (["--lote", "-", "EA", "--csv"], b"EA W2\n"), (["--lote", "-", "--csv", "--json"], b"EA W2\n")]
        for args, stdin in specials:
            a = run(cand, args, work, stdin)
            b = run(base, args, work, stdin)
            same = a == b
            print("%-45s status %d  out %d B  err %d B  %s" % (" ".join(args)[-45:], a[0], len(a[1]), len(a[2]), "same" if same else "DIFFERENT"))
            if not same:
                bad += 1
                print(a, b)
    print("lines %d, %d bytes compared, %d forms differ" % (total, bytes_compared, bad))
    sys.exit(1 if bad else 0)

if __name__ == "__main__":
    main()
