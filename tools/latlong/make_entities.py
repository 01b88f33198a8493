#!/usr/bin/env python3
"""Writes ENTIDADES, the destinations of `soltraza ahora`, from the DXCC
country file cty.dat and the prefix table LATLONG made from it just before
(by make_latlong.py, whose call areas and entity points it takes).

One record for every DXCC entity of the country file (those whose primary
prefix is marked '*', which count for other awards only, are left out): its
primary prefix, its name (in Spanish where LATLONG has one), continent, CQ
and ITU zones, and one point, LATLONG's record of its primary prefix: the
main city of its main call area where it has call areas, its main city where
the country file's point lies far from it, else the country file's point.
After each entity, a record for each of its call areas (W1 ... W0, JA1 ...,
VK1 ...), at the area's point in LATLONG, with the zones the country file
gives the area's prefix; the first prefix of an area stands for it (that of
the entity's own series where it has one, other than the entity's own).

Fields: prefix, name, continent, CQ zone, ITU zone, latitude, longitude
(north and west positive, as LATLONG), the entity's primary prefix. Records
are written one a line in code page 437, ended by CR LF, the texts in double
quotes ("EA","España","EU",14,37,40.42,3.7,"EA").

Usage: make_entities.py CTY_DAT LATLONG OUTPUT
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from call_areas import areas  # noqa: E402
from make_latlong import ALIAS, entities, plain_number, quoted  # noqa: E402

LATLONG_RECORD = re.compile(r'^"([^"]*)","([^"]*)",([^,]*),(.*)$')
CQ = re.compile(r"\((\d+)\)")
ITU = re.compile(r"\[(\d+)\]")
CONTINENT = re.compile(r"\{([A-Z]{2})\}")


def read_latlong(data: bytes):
    """prefix -> (name, latitude, longitude) of every LATLONG record up to
    its end record (what follows it, the calls placed one by one, are no
    prefixes)."""
    table = {}
    for line in data.decode("cp437").split("\r\n"):
        match = LATLONG_RECORD.match(line)
        if match:
            prefix, name, lat, lon = match.groups()
            if prefix == "ZZZ":
                break
            table[prefix] = (name, lat, lon)
    return table


def header(cty_text: str):
    """primary prefix -> (CQ zone, ITU zone, continent) of each entity."""
    zones = {}
    for block in cty_text.split(";"):
        fields = block.strip().split(":", 8)
        if len(fields) >= 9:
            zones[fields[7].strip().lstrip("*").upper()] = (int(fields[1]), int(fields[2]), fields[3].strip())
    return zones


def area_zones(aliases, prefix: str, cq: int, itu: int, continent: str):
    """The zones and continent the country file gives a call area's prefix:
    those of the longest of the entity's alias prefixes that begins it."""
    best = None
    for token in aliases:
        if token.startswith("="):
            continue
        match = ALIAS.match(token)
        alias, modifiers = match.groups()
        alias = alias.upper()
        if prefix.startswith(alias) and (best is None or len(alias) > len(best[0])):
            best = (alias, modifiers)
    if best:
        modifiers = best[1]
        if CQ.search(modifiers):
            cq = int(CQ.search(modifiers).group(1))
        if ITU.search(modifiers):
            itu = int(ITU.search(modifiers).group(1))
        if CONTINENT.search(modifiers):
            continent = CONTINENT.search(modifiers).group(1)
    return cq, itu, continent


def record(prefix, name, continent, cq, itu, lat, lon, entity) -> str:
    return f"{quoted(prefix)},{quoted(name)},{quoted(continent)},{cq},{itu},{lat},{lon},{quoted(entity)}\r\n"


def main(argv) -> int:
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    cty_text = Path(argv[1]).read_text(encoding="latin-1")
    latlong = read_latlong(Path(argv[2]).read_bytes())
    zones = header(cty_text)
    # The call areas of each entity, an area once, by its name.
    areas_of = {}
    for entity, prefix, name, _place in areas():
        if latlong.get(prefix, (None,))[0] != name:
            continue  # a prefix of another entity (KG4, UA2)
        if prefix == entity:
            continue  # the entity's own record (UA9): another prefix of the area stands for it
        named = areas_of.setdefault(entity, {})
        own_series = prefix.startswith(re.sub(r"[0-9].*$", "", entity))
        if name not in named or (own_series and not named[name][1]):
            named[name] = (prefix, own_series)
    lines = []
    for name, _lat, _lon, primary, aliases in entities(cty_text):
        if primary.startswith("*"):
            continue  # not a DXCC entity
        entity = primary.upper()
        if entity not in latlong:
            raise ValueError(f"no LATLONG record for the entity {entity} ({name})")
        shown, lat, lon = latlong[entity]
        cq, itu, continent = zones[entity]
        lines.append(record(entity, shown, continent, cq, itu, lat, lon, entity))
        for area_name, (prefix, _own) in areas_of.get(entity, {}).items():
            _, area_lat, area_lon = latlong[prefix]
            a_cq, a_itu, a_continent = area_zones(aliases, prefix, cq, itu, continent)
            lines.append(record(prefix, area_name, a_continent, a_cq, a_itu, area_lat, area_lon, entity))
    Path(argv[3]).write_bytes("".join(lines).encode("cp437"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
