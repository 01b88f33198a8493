#!/usr/bin/env python3
"""Writes the DX prefix table LATLONG from the DXCC country file cty.dat.

One record for the primary prefix of every entity and one for each of its
alias prefixes (the exact-call entries, which start with '=', are left out):
prefix, country name (in Spanish where a common Spanish name exists),
latitude and longitude (degrees, north and west positive, as the country
file has them; an alias with its own coordinates keeps them). A prefix comes
before the longer prefixes that begin with it (EA, EA6, EA8), and the table
ends with the "ZZZ" record.

Records are written one a line in code page 437, ended by CR LF: the texts
in double quotes, the numbers in the plain number text without a leading
blank ("EA","España",40.32,3.43).

Usage: make_latlong.py CTY_DAT OUTPUT
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from spanish_names import SPANISH_NAMES  # noqa: E402

END_RECORD = ("ZZZ", "FIN DE LA TABLA", 0.0, 0.0)
PREFIX_CHARS = re.compile(r"^[A-Z0-9/]+$")
ALIAS = re.compile(r"^([A-Za-z0-9/]+)(.*)$")
COORDINATES = re.compile(r"<\s*([-+0-9.]+)\s*/\s*([-+0-9.]+)\s*>")


def plain_number(value: float) -> str:
    """The plain number text of a coordinate without its leading blank:
    no trailing zeros, no zero before the decimal point (.5, -.5)."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    if text in ("", "-", "-0"):
        return "0"
    if text.startswith("0."):
        text = text[1:]
    elif text.startswith("-0."):
        text = "-" + text[2:]
    return text


def entities(cty_text: str):
    """(name, latitude, longitude, primary prefix, alias tokens) of each entity."""
    for block in cty_text.split(";"):
        block = block.strip()
        if not block:
            continue
        fields = block.split(":", 8)
        if len(fields) < 9:
            raise ValueError(f"an entity without its eight header fields: {block[:60]!r}")
        name = fields[0].strip()
        lat = float(fields[4])
        lon = float(fields[5])
        primary = fields[7].strip()
        aliases = [token.strip() for token in fields[8].replace("\n", " ").split(",") if token.strip()]
        yield name, lat, lon, primary, aliases


def records(cty_text: str):
    table = []
    for name, lat, lon, primary, aliases in entities(cty_text):
        shown = SPANISH_NAMES.get(name, name)
        seen = set()

        def add(prefix: str, rec_lat: float, rec_lon: float) -> None:
            prefix = prefix.upper()
            if not PREFIX_CHARS.match(prefix):
                raise ValueError(f"odd prefix {prefix!r} of {name}")
            if prefix in seen:
                return
            seen.add(prefix)
            table.append((prefix, shown, rec_lat, rec_lon))

        add(primary.lstrip("*"), lat, lon)
        for token in aliases:
            if token.startswith("="):
                continue  # a whole call sign, not a prefix
            match = ALIAS.match(token)
            if not match:
                raise ValueError(f"odd alias {token!r} of {name}")
            prefix, modifiers = match.groups()
            own = COORDINATES.search(modifiers)
            if own:
                add(prefix, float(own.group(1)), float(own.group(2)))
            else:
                add(prefix, lat, lon)
    # A prefix sorts before every longer prefix that begins with it; equal
    # prefixes keep the order of the country file.
    table.sort(key=lambda record: record[0].encode("ascii"))
    table.append(END_RECORD)
    return table


def quoted(text: str) -> str:
    if '"' in text:
        raise ValueError(f"a double quote in {text!r}")
    return f'"{text}"'


def latlong_bytes(table) -> bytes:
    lines = [
        f"{quoted(prefix)},{quoted(name)},{plain_number(lat)},{plain_number(lon)}\r\n"
        for prefix, name, lat, lon in table
    ]
    return "".join(lines).encode("cp437")


def main(argv) -> int:
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    cty_text = Path(argv[1]).read_text(encoding="latin-1")
    table = records(cty_text)
    for prefix, name, lat, lon in table:
        if len(name) > 24:
            raise ValueError(f"name longer than 24 characters: {name!r}")
        if not (-90.0 <= lat <= 90.0 and -180.0 <= lon <= 180.0):
            raise ValueError(f"coordinates out of range for {prefix}: {lat}, {lon}")
    output = Path(argv[2])
    output.write_bytes(latlong_bytes(table))
    print(f"{output}: {len(table)} records")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
