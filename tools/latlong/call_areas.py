# The call areas of the countries whose areas lie far apart, and the places
# the prefix table puts them at.
#
# A place is (country code, first-level division code or None, name) of the
# GeoNames gazetteer; its coordinates are taken from there. Each area's place
# is its main population centre: the largest city of the area, except where a
# comment says why another stands for it.
#
# ENTITY_PLACES: the point of every record of a country that no call area
# covers (the country's own prefix, its other series), by the country's
# primary prefix in the country file.
#
# AREAS: (entity, series, digits, name, place). Every series followed by
# every digit is a record of the area, unless the country file gives that
# prefix to another entity (KG4 is Guantanamo Bay, UA2 Kaliningrad). Names
# say the area within the 24 characters of the offer line.

ENTITY_PLACES = {
    "K": ("US", "NY", "New York City"),
    "VE": ("CA", "08", "Toronto"),
    "JA": ("JP", "40", "Tokyo"),
    "VK": ("AU", "02", "Sydney"),
    "ZL": ("NZ", "E7", "Auckland"),
    "UA": ("RU", "48", "Moscow"),
    "UA9": ("RU", "53", "Novosibirsk"),
    "PY": ("BR", "27", "São Paulo"),
    "LU": ("AR", "07", "Buenos Aires"),
    "CE": ("CL", "12", "Santiago"),
    "BY": ("CN", "23", "Shanghai"),
    "ZS": ("ZA", "06", "Johannesburg"),
    "XE": ("MX", "09", "Mexico City"),
    "VU": ("IN", "16", "Mumbai"),  # Indian calls carry no area
    "YB": ("ID", "04", "Jakarta"),
    "EA": ("ES", "29", "Madrid"),
    # Countries without call areas whose point in the country file lies more
    # than 500 km from their main city, where most of their people live.
    "UN": ("KZ", "02", "Almaty"),
    "7X": ("DZ", "01", "Algiers"),
    "5A": ("LY", "77", "Tripoli"),
    "TZ": ("ML", "01", "Bamako"),
    "5U": ("NE", "08", "Niamey"),
    "5T": ("MR", "", "Nouakchott"),
    "9Q": ("CD", "06", "Kinshasa"),
    "D2": ("AO", "20", "Luanda"),
    "OX": ("GL", "07", "Nuuk"),
    "AP": ("PK", "05", "Karachi"),
    "3W": ("VN", "20", "Ho Chi Minh City"),
    "5N": ("NG", "05", "Lagos"),
    "C9": ("MZ", "11", "Maputo"),
    "5H": ("TZ", "23", "Dar es Salaam"),
}

# The United States: W, K, N and AA to AK with every second letter, less the
# blocks of Alaska (AL, KL, NL, WL), Hawaii and the Pacific (AH, KH, NH, WH)
# and the Caribbean (KP, NP, WP).
_US_SERIES = (["K", "N", "W"] + ["A" + c for c in "ABCDEFGHIJK"]
              + [p + c for p in "KNW" for c in "ABCDEFGIJKMNOQRSTUVWXYZ"])
_US = [
    ("1", "EE.UU. 1 (N. Inglaterra)", ("US", "MA", "Boston")),
    ("2", "EE.UU. 2 (NY, NJ)", ("US", "NY", "New York City")),
    ("3", "EE.UU. 3 (PA, MD, DE)", ("US", "PA", "Philadelphia")),
    # Jacksonville is the largest city proper, at the area's edge; Atlanta
    # is its largest metropolitan area, in its middle.
    ("4", "EE.UU. 4 (Sureste)", ("US", "GA", "Atlanta")),
    ("5", "EE.UU. 5 (TX, OK, LA)", ("US", "TX", "Houston")),
    ("6", "EE.UU. 6 (California)", ("US", "CA", "Los Angeles")),
    ("7", "EE.UU. 7 (AZ, WA, OR...)", ("US", "AZ", "Phoenix")),
    ("8", "EE.UU. 8 (MI, OH, WV)", ("US", "MI", "Detroit")),  # the largest metropolitan area
    ("9", "EE.UU. 9 (IL, IN, WI)", ("US", "IL", "Chicago")),
    ("0", "EE.UU. 0 (Centro)", ("US", "CO", "Denver")),
]

_CA = [
    ("VE1", "Canadá 1 (N. Escocia)", ("CA", "07", "Halifax")),
    ("VA1", "Canadá 1 (N. Escocia)", ("CA", "07", "Halifax")),
    ("VE2", "Canadá 2 (Quebec)", ("CA", "10", "Montréal")),
    ("VA2", "Canadá 2 (Quebec)", ("CA", "10", "Montréal")),
    ("VE3", "Canadá 3 (Ontario)", ("CA", "08", "Toronto")),
    ("VA3", "Canadá 3 (Ontario)", ("CA", "08", "Toronto")),
    ("VE4", "Canadá 4 (Manitoba)", ("CA", "03", "Winnipeg")),
    ("VA4", "Canadá 4 (Manitoba)", ("CA", "03", "Winnipeg")),
    ("VE5", "Canadá 5 (Saskatchewan)", ("CA", "11", "Saskatoon")),
    ("VA5", "Canadá 5 (Saskatchewan)", ("CA", "11", "Saskatoon")),
    ("VE6", "Canadá 6 (Alberta)", ("CA", "01", "Calgary")),
    ("VA6", "Canadá 6 (Alberta)", ("CA", "01", "Calgary")),
    ("VE7", "Canadá 7 (C. Británica)", ("CA", "02", "Vancouver")),
    ("VA7", "Canadá 7 (C. Británica)", ("CA", "02", "Vancouver")),
    ("VE8", "Canadá 8 (Territ. NO)", ("CA", "13", "Yellowknife")),
    ("VE9", "Canadá 9 (N. Brunswick)", ("CA", "04", "Moncton")),
    ("VO1", "Canadá (Terranova)", ("CA", "05", "St. John's")),
    ("VO2", "Canadá (Labrador)", ("CA", "05", "Happy Valley-Goose Bay")),
    ("VY0", "Canadá (Nunavut)", ("CA", "14", "Iqaluit")),
    ("VY1", "Canadá (Yukón)", ("CA", "12", "Whitehorse")),
    ("VY2", "Canadá (I. Príncipe Ed.)", ("CA", "09", "Charlottetown")),
]

# Japan: every JA-series block (JD is the islands, an entity of their own);
# 7K to 7N are given only in the Kanto area.
_JA_SERIES = ["JA", "JE", "JF", "JG", "JH", "JI", "JJ", "JK", "JL", "JM", "JN", "JO", "JP", "JQ", "JR", "JS"]
_JA = [
    ("1", "Japón 1 (Kanto)", ("JP", "40", "Tokyo")),
    ("2", "Japón 2 (Tokai)", ("JP", "01", "Nagoya")),
    ("3", "Japón 3 (Kansai)", ("JP", "32", "Osaka")),
    ("4", "Japón 4 (Chugoku)", ("JP", "11", "Hiroshima")),
    ("5", "Japón 5 (Shikoku)", ("JP", "05", "Matsuyama")),
    ("6", "Japón 6 (Kyushu)", ("JP", "07", "Fukuoka")),
    ("7", "Japón 7 (Tohoku)", ("JP", "24", "Sendai")),
    ("8", "Japón 8 (Hokkaido)", ("JP", "12", "Sapporo")),
    ("9", "Japón 9 (Hokuriku)", ("JP", "15", "Kanazawa")),
    ("0", "Japón 0 (Shinetsu)", ("JP", "29", "Niigata")),
]

_VK_SERIES = ["VK", "AX", "VH", "VI", "VJ", "VL", "VM", "VN", "VZ"]
_VK = [
    ("1", "Australia 1 (Canberra)", ("AU", "01", "Canberra")),
    ("2", "Australia 2 (N.S. Gales)", ("AU", "02", "Sydney")),
    ("3", "Australia 3 (Victoria)", ("AU", "07", "Melbourne")),
    ("4", "Australia 4 (Queensland)", ("AU", "04", "Brisbane")),
    ("5", "Australia 5 (Austr. Sur)", ("AU", "05", "Adelaide")),
    ("6", "Australia 6 (Austr. Occ)", ("AU", "08", "Perth")),
    ("7", "Australia 7 (Tasmania)", ("AU", "06", "Hobart")),
    ("8", "Australia 8 (Terr. N.)", ("AU", "03", "Darwin")),
]

_ZL = [
    ("1", "N. Zelanda 1 (Auckland)", ("NZ", "E7", "Auckland")),
    ("2", "N. Zelanda 2 (Wellingt.)", ("NZ", "G2", "Wellington")),
    ("3", "N. Zelanda 3 (Canterb.)", ("NZ", "E9", "Christchurch")),
    ("4", "N. Zelanda 4 (Otago)", ("NZ", "F7", "Dunedin")),
]

# Russia: the digit gives the district (2 is Kaliningrad, an entity of its own).
_RU_SERIES = ["R", "U"] + ["R" + c for c in "ABCDEFGJKLMNOQSTUVWXYZ"] + ["U" + c for c in "ABCDEFGHI"]
_RU = [
    ("UA", "1", "Rusia 1 (Noroeste)", ("RU", "66", "Saint Petersburg")),
    ("UA", "3", "Rusia 3 (Centro)", ("RU", "48", "Moscow")),
    ("UA", "4", "Rusia 4 (Volga)", ("RU", "65", "Samara")),
    ("UA", "6", "Rusia 6 (Sur, Cáucaso)", ("RU", "61", "Rostov-na-Donu")),
    ("UA9", "8", "Rusia 8 (Asia)", ("RU", "53", "Novosibirsk")),
    ("UA9", "9", "Rusia 9 (Urales-Siberia)", ("RU", "53", "Novosibirsk")),
    ("UA9", "0", "Rusia 0 (Siberia Or.)", ("RU", "91", "Krasnoyarsk")),
]

# Brazil: a state's own block where it has one (PP1 Espirito Santo, PT2 the
# Federal District), the PY block (and PU, ZV to ZZ) for the rest of a digit.
_BR_BLOCKS = [
    ("PP1", "Brasil (Espírito Santo)", ("BR", "08", "Vila Velha")),
    ("PP2", "Brasil (Goiás)", ("BR", "29", "Goiânia")),
    ("PT2", "Brasil (Brasilia)", ("BR", "07", "Brasília")),
    ("PQ2", "Brasil (Tocantins)", ("BR", "31", "Palmas")),
    ("PP5", "Brasil (Santa Catarina)", ("BR", "26", "Joinville")),
    ("PP6", "Brasil (Sergipe)", ("BR", "28", "Aracaju")),
    ("PP7", "Brasil (Alagoas)", ("BR", "02", "Maceió")),
    ("PR7", "Brasil (Paraíba)", ("BR", "17", "João Pessoa")),
    ("PS7", "Brasil (R. G. do Norte)", ("BR", "22", "Natal")),
    ("PT7", "Brasil (Ceará)", ("BR", "06", "Fortaleza")),
    ("PP8", "Brasil (Amazonas)", ("BR", "04", "Manaus")),
    ("PQ8", "Brasil (Amapá)", ("BR", "03", "Macapá")),
    ("PR8", "Brasil (Maranhao)", ("BR", "13", "São Luís")),
    ("PS8", "Brasil (Piauí)", ("BR", "20", "Teresina")),
    ("PT8", "Brasil (Acre)", ("BR", "01", "Rio Branco")),
    ("PV8", "Brasil (Roraima)", ("BR", "25", "Boa Vista")),
    ("PW8", "Brasil (Rondônia)", ("BR", "24", "Porto Velho")),
    ("PT9", "Brasil (Mato Grosso Sur)", ("BR", "11", "Campo Grande")),
]
_PY_SERIES = ["PY", "PU", "ZV", "ZW", "ZX", "ZY", "ZZ"]
_PY = [
    ("1", "Brasil 1 (R. de Janeiro)", ("BR", "21", "Rio de Janeiro")),
    ("2", "Brasil 2 (Sao Paulo)", ("BR", "27", "São Paulo")),
    ("3", "Brasil 3 (R. G. do Sul)", ("BR", "23", "Porto Alegre")),
    ("4", "Brasil 4 (Minas Gerais)", ("BR", "15", "Belo Horizonte")),
    ("5", "Brasil 5 (Paraná)", ("BR", "18", "Curitiba")),
    ("6", "Brasil 6 (Bahía)", ("BR", "05", "Salvador")),
    ("7", "Brasil 7 (Pernambuco)", ("BR", "30", "Recife")),
    ("8", "Brasil 8 (Pará)", ("BR", "16", "Belém")),
    ("9", "Brasil 9 (Mato Grosso)", ("BR", "14", "Cuiabá")),
]

# Argentina: the digit carries no area; the first letter after it gives the
# province (LU1H Cordoba). Letters of LU and LW; Z is Antarctica.
_LU_PROVINCES = [
    ("ABC", "Argentina (Buenos Aires)", ("AR", "07", "Buenos Aires")),
    ("DE", "Argentina (Prov. BA)", ("AR", "01", "La Plata")),
    ("F", "Argentina (Santa Fe)", ("AR", "21", "Rosario")),
    ("H", "Argentina (Córdoba)", ("AR", "05", "Córdoba")),
    ("K", "Argentina (Tucumán)", ("AR", "24", "San Miguel de Tucumán")),
    ("M", "Argentina (Mendoza)", ("AR", "13", "Mendoza")),
    ("O", "Argentina (Salta)", ("AR", "17", "Salta")),
    ("P", "Argentina (San Juan)", ("AR", "18", "San Juan")),
    ("V", "Argentina (Río Negro)", ("AR", "16", "San Carlos de Bariloche")),
    ("W", "Argentina (Chubut)", ("AR", "04", "Comodoro Rivadavia")),
]

_CE_SERIES = ["CE", "CA", "CB", "CC", "CD", "XQ", "XR", "3G"]
_CE = [
    ("1", "Chile 1 (Antofagasta)", ("CL", "03", "Antofagasta")),
    ("2", "Chile 2 (Valparaíso)", ("CL", "01", "Viña del Mar")),
    ("3", "Chile 3 (Santiago)", ("CL", "12", "Santiago")),
    ("4", "Chile 4 (Maule)", ("CL", "11", "Talca")),
    ("5", "Chile 5 (Biobío)", ("CL", "06", "Concepción")),
    ("6", "Chile 6 (Araucanía)", ("CL", "04", "Temuco")),
    ("7", "Chile 7 (Los Lagos)", ("CL", "14", "Puerto Montt")),
    ("8", "Chile 8 (Magallanes)", ("CL", "10", "Punta Arenas")),
]

_BY_SERIES = ["BY", "BA", "BD", "BG", "BH", "BI", "BJ", "BL", "BT", "BZ"]
_BY = [
    ("1", "China 1 (Pekín)", ("CN", "22", "Beijing")),
    ("2", "China 2 (Nordeste)", ("CN", "19", "Shenyang")),
    ("3", "China 3 (Tianjin, Hebei)", ("CN", "28", "Tianjin")),
    ("4", "China 4 (Shanghái)", ("CN", "23", "Shanghai")),
    ("5", "China 5 (Zhejiang, Fuj.)", ("CN", "02", "Hangzhou")),
    ("6", "China 6 (Hubei, Henan)", ("CN", "12", "Wuhan")),
    ("7", "China 7 (Cantón)", ("CN", "30", "Guangzhou")),
    ("8", "China 8 (Sichuan)", ("CN", "32", "Chengdu")),
    ("9", "China 9 (Shaanxi, Gansu)", ("CN", "26", "Xi’an")),
    ("0", "China 0 (Xinjiang)", ("CN", "13", "Ürümqi")),
]

_ZS_SERIES = ["ZS", "ZR", "ZT", "ZU"]
_ZS = [
    ("1", "Sudáfrica 1 (El Cabo)", ("ZA", "11", "Cape Town")),
    ("2", "Sudáfrica 2 (Cabo Or.)", ("ZA", "05", "Port Elizabeth")),
    ("3", "Sudáfrica 3 (Cabo Norte)", ("ZA", "08", "Kimberley")),
    ("4", "Sudáfrica 4 (Estado L.)", ("ZA", "03", "Bloemfontein")),
    ("5", "Sudáfrica 5 (KwaZulu-N.)", ("ZA", "02", "Durban")),
    ("6", "Sudáfrica 6 (Gauteng)", ("ZA", "06", "Johannesburg")),
]

_XE_SERIES = ["XE", "XA", "XB", "XC", "XD", "XF", "XG", "XH", "XI"]
_XE = [
    ("1", "México 1 (Centro)", ("MX", "09", "Mexico City")),
    ("2", "México 2 (Norte)", ("MX", "19", "Monterrey")),  # the north's largest metropolitan area
    ("3", "México 3 (Sureste)", ("MX", "31", "Mérida")),
]

_YB_SERIES = ["YB", "YC", "YD", "YE", "YF", "YG", "YH"]
_YB = [
    ("0", "Indonesia 0 (Yakarta)", ("ID", "04", "Jakarta")),
    ("1", "Indonesia 1 (Java Occ.)", ("ID", "30", "Bandung")),
    ("2", "Indonesia 2 (Java C.)", ("ID", "07", "Semarang")),
    ("3", "Indonesia 3 (Java Or.)", ("ID", "08", "Surabaya")),
    ("4", "Indonesia 4 (Sumatra S.)", ("ID", "32", "Palembang")),
    ("5", "Indonesia 5 (Sumatra C.)", ("ID", "24", "Padang")),
    ("6", "Indonesia 6 (Sumatra N.)", ("ID", "26", "Medan")),
    ("7", "Indonesia 7 (Borneo)", ("ID", "12", "Banjarmasin")),
    ("8", "Indonesia 8 (Célebes)", ("ID", "38", "Makassar")),
    ("9", "Indonesia 9 (Bali, N.T.)", ("ID", "02", "Denpasar")),
]

# Spain: 6, 8 and 9 are the islands and the African cities, entities of their own.
_EA_SERIES = ["EA", "EB", "EC", "ED", "EE", "EF", "EG", "EH"]
_EA = [
    ("1", "España 1 (Noroeste)", ("ES", "55", "Valladolid")),
    ("2", "España 2 (Aragón, P.V.)", ("ES", "52", "Zaragoza")),
    ("3", "España 3 (Cataluña)", ("ES", "56", "Barcelona")),
    ("4", "España 4 (Centro)", ("ES", "29", "Madrid")),
    ("5", "España 5 (Valencia)", ("ES", "60", "Valencia")),
    ("7", "España 7 (Andalucía)", ("ES", "51", "Sevilla")),
]


def areas():
    """(entity, prefix, name, place) of every call-area record, in the order above."""
    out = []
    for digit, name, place in _US:
        out += [("K", series + digit, name, place) for series in _US_SERIES]
    out += [("VE", prefix, name, place) for prefix, name, place in _CA]
    for digit, name, place in _JA:
        out += [("JA", series + digit, name, place) for series in _JA_SERIES]
    out += [("JA", series, _JA[0][1], _JA[0][2]) for series in ("7K", "7L", "7M", "7N")]
    for digit, name, place in _VK:
        out += [("VK", series + digit, name, place) for series in _VK_SERIES]
    for digit, name, place in _ZL:
        out += [("ZL", series + digit, name, place) for series in ("ZL", "ZM")]
    for entity, digit, name, place in _RU:
        out += [(entity, series + digit, name, place) for series in _RU_SERIES]
    out += [("PY", prefix, name, place) for prefix, name, place in _BR_BLOCKS]
    for digit, name, place in _PY:
        out += [("PY", series + digit, name, place) for series in _PY_SERIES]
    for letters, name, place in _LU_PROVINCES:
        out += [("LU", series + digit + letter, name, place)
                for series in ("LU", "LW") for digit in "0123456789" for letter in letters]
    for digit, name, place in _CE:
        out += [("CE", series + digit, name, place) for series in _CE_SERIES]
    for digit, name, place in _BY:
        out += [("BY", series + digit, name, place) for series in _BY_SERIES]
    for digit, name, place in _ZS:
        out += [("ZS", series + digit, name, place) for series in _ZS_SERIES]
    for digit, name, place in _XE:
        out += [("XE", series + digit, name, place) for series in _XE_SERIES]
    for digit, name, place in _YB:
        out += [("YB", series + digit, name, place) for series in _YB_SERIES]
    for digit, name, place in _EA:
        out += [("EA", series + digit, name, place) for series in _EA_SERIES]
    return out


# Antarctic prefixes at the stations they are heard from (station positions,
# degrees, north and west positive), and the prefixes the country file gives
# twice (CE9: Antarctica and the South Shetlands; the Chilean bases are on
# King George Island, in the South Shetlands).
STATIONS = {
    "CE9": ("Antártida: Base Frei", -62.20, 58.96),
    "3Y": ("Antártida: Troll", -72.01, -2.53),
    "AX0": ("Antártida: Davis", -68.58, -77.97),
    "VI0": ("Antártida: Davis", -68.58, -77.97),
    "VK0": ("Antártida: Davis", -68.58, -77.97),
    "FT0Y": ("Antártida: D. d'Urville", -66.66, -140.00),
    "ZL5": ("Antártida: Scott Base", -77.85, -166.76),
    "ZM5": ("Antártida: Scott Base", -77.85, -166.76),
    "ZS7": ("Antártida: SANAE IV", -71.67, 2.84),
    "RI1AN": ("Antártida: Mirny", -66.55, -93.01),
}
for _digit in "12345678":
    STATIONS["FT" + _digit + "Y"] = STATIONS["FT0Y"]
for _digit in "123456789":
    STATIONS["AY" + _digit + "Z"] = ("Antártida: Marambio", -64.24, 56.63)
    STATIONS["LU" + _digit + "Z"] = ("Antártida: Marambio", -64.24, 56.63)
