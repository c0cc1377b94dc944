#!/usr/bin/env python3
"""Writes the fixture grids of the grid-tool tests in the grid's own file format (.fil,
Windows-1252, CR LF): 20 rows of 8 parcels with 1 to 4 owners, in both owner forms
(eigentuemer: one row per owner; flurstueck: all owners of a parcel in one row, entries
separated by ";"), each with and without the NAS land-use columns. Owner 0002 of parcel 3
holds the awkward cells the exports must carry: "<", "&", '"', a TAB, CR LF and a text
of 300 characters. Usage: make-fixtures.py (writes beside itself)."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
BASE = ["checkdruck", "ID_GG", "Flurstückskennzeichen", "Gemarkung", "Gemarkungsschlüssel", "Flur", "Flurstück",
        "Prüfzeichen", "Aktualitätsnummer", "Fläche", "Straßenschlüssel", "Lagebezeichnung", "Nutzungsart",
        "Grundbuchblatt", "BVNR", "Anteil_Grundstück", "Eigentümerposition", "Name", "Namenszusatz", "Straße", "Ort"]
NAS = ["NA-Schlüssel", "NA-2019"]

# parcel: Gemarkung key, Flur, numerator, denominator, owners
PARCELS = [
    ("121955", 7, 231, 1, 3), ("121955", 7, 232, 0, 2), ("121955", 12, 15, 3, 4), ("121956", 1, 1, 0, 1),
    ("121956", 1, 2, 0, 3), ("121956", 2, 88, 12, 2), ("121957", 3, 410, 0, 4), ("121957", 3, 411, 2, 1),
]
NAMES = ["Müller, Anna", "Weber, Karl", "Schäfer, Jürgen", "Koch, Eva", "Becker, Udo", "Fischer, Ida"]
USES = [("Landwirtschaft 1010;Wald", "Landwirtschaft=1200.5;Wald=300"), ("Wohnbauflaeche", "Wohnbauflaeche=640"),
        ("Strassenverkehr", "Strassenverkehr=75.25")]


def field(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def owner(p, k):
    name = NAMES[(p * 3 + k) % len(NAMES)]
    extra = "" if k % 3 else "geb. Beispiel"
    street = f"Hauptstraße {p * 10 + k + 1}"
    place = f"1234{p} Musterdorf"
    if p == 2 and k == 1:
        name = 'Bau & Co <GmbH> "Nord"'
        extra = "Zusatz\tmit TAB\r\nund Zeilenwechsel"
        street = "Lange Straße " + "x" * 300
    return name, extra, street, place


def rows(per_parcel):
    out = []
    for p, (gem, flur, num, den, owners) in enumerate(PARCELS):
        fkz = f"{gem}{flur:03d}{num:05d}{den:04d}00"
        nr = f"{num}/{den}" if den else f"{num}"
        keys, areas = USES[p % len(USES)]
        common = {"checkdruck": "False", "ID_GG": "", "Flurstückskennzeichen": fkz, "Gemarkung": f"Gem{gem[2:]}",
                  "Gemarkungsschlüssel": gem, "Flur": str(flur), "Flurstück": nr, "Prüfzeichen": str(p % 10),
                  "Aktualitätsnummer": str(p + 1), "Fläche": str(1000 + 37 * p), "Straßenschlüssel": str(800 + p) if p % 2 else "",
                  "Lagebezeichnung": f"Am Feld {p + 1}", "Nutzungsart": areas, "Grundbuchblatt": str(100 + p),
                  "BVNR": "1", "Anteil_Grundstück": "1/1", "NA-Schlüssel": keys, "NA-2019": "alt"}
        own = [owner(p, k) for k in range(owners)]
        if per_parcel:
            r = dict(common)
            r["Eigentümerposition"] = str(owners)
            r["Name"] = ";".join(o[0] for o in own)
            r["Namenszusatz"] = ";".join(o[1] for o in own)
            r["Straße"], r["Ort"] = own[0][2], own[0][3]
            out.append(r)
        else:
            for k, o in enumerate(own):
                r = dict(common)
                r["Eigentümerposition"] = f"{k + 1:04d}"
                r["Name"], r["Namenszusatz"], r["Straße"], r["Ort"] = o
                out.append(r)
    return out


def write(name, per_parcel, nas):
    cols = BASE + (NAS if nas else [])
    lines = ["Katavo-Grid\t1", f"Spalten\t{len(cols)}"]
    for i, c in enumerate(cols):
        kind = 2 if c == "checkdruck" else 1
        lines.append("\t".join([c, "" if c == "checkdruck" else c, "600" if kind == 2 else "1000", "1", str(kind), str(i + 1)]))
    data = rows(per_parcel)
    lines.append(f"Zeilen\t{len(data)}")
    for r in data:
        lines.append("\t".join(field(r[c]) for c in cols))
    (HERE / f"{name}.fil").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    print(name, len(data), "rows")


write("eigentuemer", False, False)
write("eigentuemer_nas", False, True)
write("flurstueck", True, False)
write("flurstueck_nas", True, True)
