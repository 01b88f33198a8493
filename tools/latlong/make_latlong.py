#!/usr/bin/env python3
"""Writes the DX prefix table LATLONG from the DXCC country file cty.dat,
the call areas of call_areas.py at places of the GeoNames gazetteer, and the
calls of the super check partial file MASTER.SCP for the order.

One record for the primary prefix of every entity and one for each of its
alias prefixes: prefix, country name (in Spanish where a common Spanish name exists),
latitude and longitude (degrees, north and west positive, as the country
file has them; an alias with its own coordinates keeps them). The countries
of call_areas.ENTITY_PLACES stand at their main city, each of their call
areas (W2, JA1, VK2, ...) has a record of its own at its main city, and the
Antarctic prefixes stand at their stations. Each prefix has one record.

Order: a prefix comes before the longer prefixes that begin with it (EA,
EA6, EA8), so a search for a prefix offers it first; among the prefixes that
go on from the same text, those that begin more calls of MASTER.SCP come
first, so a short search text (E, V) first meets the country most calls
begin with (Spain, Canada). The table ends with the "ZZZ" record.

After the end record, where the prefix search never reads, come the calls
the country file lists one by one (its entries that start with '='), one a
line in the order of their bytes, each written with its '=': the call, the
name and the point of its entity (an Antarctic call at the station of its
zones). A call the prefixes already give to its entity, without a '/', is
left out: the prefix places it as well. A call listed twice keeps its first
entity, as a prefix does.

Records are written one a line in code page 437, ended by CR LF: the texts
in double quotes, the numbers in the plain number text without a leading
blank ("EA","España",40.32,3.43).

Usage: make_latlong.py CTY_DAT MASTER_SCP CITIES_TSV OUTPUT
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from call_areas import ENTITY_PLACES, STATIONS, areas  # noqa: E402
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


class Gazetteer:
    """The places of the cities file: country, division, name, population,
    latitude and longitude (east positive), one a line, tab-separated."""

    def __init__(self, text: str):
        self.places = {}
        for line in text.splitlines():
            country, division, name, population, lat, lon = line.split("\t")
            key = (country, division, name)
            place = (int(population), float(lat), float(lon))
            if key not in self.places or place[0] > self.places[key][0]:
                self.places[key] = place

    def coordinates(self, place):
        """Latitude and longitude (north and west positive) of a place; the
        most populous of the places of that name in that division."""
        if place not in self.places:
            raise ValueError(f"no place {place} in the gazetteer")
        _, lat, lon = self.places[place]
        return round(lat, 2), round(-lon, 2)


def entity_records(cty_text: str, gazetteer: Gazetteer):
    """(prefix, name, latitude, longitude, entity, own coordinates) of the
    country file, the first entity of a prefix keeping it; and the exact
    calls, (call, entity, zone modifiers) in file order."""
    table = {}
    exact = []
    for name, lat, lon, primary, aliases in entities(cty_text):
        entity = primary.lstrip("*")
        shown = SPANISH_NAMES.get(name, name)
        if entity in ENTITY_PLACES:
            lat, lon = gazetteer.coordinates(ENTITY_PLACES[entity])

        def add(prefix: str, rec_lat: float, rec_lon: float, own: bool = False) -> None:
            prefix = prefix.upper()
            if not PREFIX_CHARS.match(prefix):
                raise ValueError(f"odd prefix {prefix!r} of {name}")
            if prefix not in table:
                table[prefix] = (prefix, shown, rec_lat, rec_lon, entity, own)

        add(entity, lat, lon)
        for token in aliases:
            match = ALIAS.match(token.removeprefix("="))
            if not match:
                raise ValueError(f"odd alias {token!r} of {name}")
            prefix, modifiers = match.groups()
            if token.startswith("="):
                exact.append((prefix.upper(), entity, zones(modifiers)))
                continue
            own = COORDINATES.search(modifiers)
            if own:
                add(prefix, float(own.group(1)), float(own.group(2)), True)
            else:
                add(prefix, lat, lon)
    return table, exact


def zones(modifiers: str) -> str:
    """The CQ and ITU zone overrides of an alias, (30)[71], as written."""
    return "".join(re.findall(r"\(\d+\)|\[\d+\]", modifiers))


def entity_of(table, prefix: str):
    """The entity the country file gives a call beginning with prefix: that
    of the longest of its prefixes that begins the call."""
    for n in range(len(prefix), 0, -1):
        if prefix[:n] in table:
            return table[prefix[:n]][4]
    return None


def call_counts(scp_text: str):
    """How many calls of the super check partial file begin with each text."""
    counts = {}
    for line in scp_text.splitlines():
        call = line.strip().upper()
        if not call or call.startswith("#"):
            continue
        for n in range(1, len(call) + 1):
            counts[call[:n]] = counts.get(call[:n], 0) + 1
    return counts


def records(cty_text: str, scp_text: str, gazetteer: Gazetteer):
    """The prefix records in search order, the end record, then the exact calls."""
    table, exact = entity_records(cty_text, gazetteer)
    area_of = {}
    for entity, prefix, name, place in areas():
        if entity_of(table, prefix) != entity:
            continue  # another entity's prefix (KG4 Guantanamo Bay, UA2 Kaliningrad)
        lat, lon = gazetteer.coordinates(place)
        area_of[prefix] = (prefix, name, lat, lon, entity, True)
    # A longer prefix of the country file inside a call area (UA0A, the
    # region A of the district 0) stands where its area does.
    for prefix, record in list(table.items()):
        if record[5]:
            continue
        for n in range(len(prefix), 0, -1):
            area = area_of.get(prefix[:n])
            if area and area[4] == record[4]:
                table[prefix] = (prefix,) + area[1:]
                break
    table.update(area_of)
    for prefix, (name, lat, lon) in STATIONS.items():
        if prefix not in table:
            raise ValueError(f"a station for {prefix}, which the country file lacks")
        table[prefix] = (prefix, name, lat, lon, table[prefix][4], True)
    counts = call_counts(scp_text)

    def order(record):
        # Each character of the prefix with, before it, how many calls go on
        # from the text so far: a shorter prefix before the longer ones.
        prefix = record[0]
        return tuple((-counts.get(prefix[:n], 0), prefix[n - 1]) for n in range(1, len(prefix) + 1))

    ordered = [record[:4] for record in sorted(table.values(), key=order)]
    ordered.append(END_RECORD)
    return ordered + exact_records(exact, table, cty_text)


def exact_records(exact, table, cty_text: str):
    """The records of the exact calls that the prefixes do not place in
    their entity, in the order of their bytes: "=CALL", the entity's name and
    point (an Antarctic call at the station of its zones, where only one
    station has them)."""
    stations = {}
    for _, _, _, primary, aliases in entities(cty_text):
        for token in aliases:
            match = ALIAS.match(token)
            if match and match.group(1).upper() in STATIONS:
                place = STATIONS[match.group(1).upper()]
                stations.setdefault((primary.lstrip("*"), zones(match.group(2))), set()).add(place)
    out = {}
    for call, entity, zone in exact:
        if call in out:
            continue  # listed twice: the first entity keeps it
        if "/" not in call and entity_of(table, call) == entity:
            continue  # the prefixes place it already
        at = stations.get((entity, zone), set())
        name, lat, lon = next(iter(at)) if len(at) == 1 else table[entity.upper()][1:4]
        if not PREFIX_CHARS.match(call):
            raise ValueError(f"odd exact call {call!r}")
        out[call] = ("=" + call, name, lat, lon)
    return [out[call] for call in sorted(out)]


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
    if len(argv) != 5:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    cty_text = Path(argv[1]).read_text(encoding="latin-1")
    scp_text = Path(argv[2]).read_text(encoding="latin-1")
    gazetteer = Gazetteer(Path(argv[3]).read_text(encoding="utf-8"))
    table = records(cty_text, scp_text, gazetteer)
    for prefix, name, lat, lon in table:
        if len(name) > 24:
            raise ValueError(f"name longer than 24 characters: {name!r}")
        if not (-90.0 <= lat <= 90.0 and -180.0 <= lon <= 180.0):
            raise ValueError(f"coordinates out of range for {prefix}: {lat}, {lon}")
    output = Path(argv[4])
    output.write_bytes(latlong_bytes(table))
    print(f"{output}: {len(table)} records")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
