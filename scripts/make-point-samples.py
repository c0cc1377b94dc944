#!/usr/bin/env python3
"""Writes the point-database fixtures (tests/data/pointdb/) and samples/punkte.pkt.

Positions are chosen as geographic coordinates; cs2cs turns them into ETRS89/UTM
(zones 32 and 33, zone number in front of the easting) and Gauss-Krueger, so the
files carry coordinates a peer has computed. Point files are written in Windows-1252.
No real SQL dump of a height network was at hand: the SQL file is authored after the
documented INSERT form.
"""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pointdb")

# number, code, lat, lon, height, zone
POINTS = [
    ("4711", "HP", 52.500000, 13.400000, "34.512", 33),
    ("4712", "HP", 52.501000, 13.402000, "35.004", 33),
    ("4713", "AP", 52.499500, 13.401000, "33.950", 33),
    ("9", "TP", 52.500800, 13.399000, "34.100", 33),
    ("12", "TP", 52.500200, 13.403500, "34.220", 33),
    ("5001", "HP", 51.000000, 9.000000, "210.330", 32),
    ("5002", "Höhe", 51.000900, 9.001500, "211.005", 32),
]


def cs2cs(src, dst, lines):
    text = "".join(f"{a} {b}\n" for a, b in lines)
    res = subprocess.run(["cs2cs", "-f", "%.4f", src, dst], input=text,
                         capture_output=True, text=True, check=True)
    out = []
    for line in res.stdout.splitlines():
        parts = line.split()
        out.append((float(parts[0]), float(parts[1])))
    return out


def utm(points):
    result = []
    for p in points:
        zone = p[5]
        (e, n), = cs2cs("EPSG:4326", f"EPSG:258{zone}", [(p[2], p[3])])
        result.append((f"{zone}{e:.3f}", f"{n:.3f}"))
    return result


def write(name, lines, eol="\r\n", encoding="cp1252"):
    path = os.path.join(OUT, name)
    with open(path, "wb") as f:
        f.write(eol.join(lines).encode(encoding))
        if lines:
            f.write(eol.encode(encoding))


def main():
    os.makedirs(OUT, exist_ok=True)
    coords = utm(POINTS)
    pkt = [f"{p[0]} {p[1]} {c[0]} {c[1]} {p[4]}" for p, c in zip(POINTS, coords)]
    # CR LF with blank runs, a blank line and a line of blanks.
    messy = list(pkt)
    messy[1] = messy[1].replace(" ", "    ")
    messy.insert(2, "")
    messy.insert(4, "      ")
    write("punkte_crlf.pkt", messy)
    write("punkte_lf.pkt", pkt, "\n")
    write("punkte_cr.pkt", pkt, "\r")
    write("punkte.in", pkt)
    # Columns separated by tabs only run together into one column.
    write("tabs.pkt", [pkt[0], "\t".join(pkt[1].split(" "))])
    # Zone cases: an easting without zone number on line 2 (after a blank line),
    # a Gauss-Krueger easting in strip 5 (7 digits, first digit 5), one with only a number.
    # EPSG:31469 answers northing first.
    (gk_n, gk_e), = cs2cs("EPSG:4326", "EPSG:31469", [(POINTS[0][2], POINTS[0][3])])
    write("ohne_zone.pkt", [pkt[0], "", f"4799 HP {coords[1][0][2:]} {coords[1][1]} 35.0", pkt[2]])
    write("gk5.pkt", [f"4711 HP {gk_e:.3f} {gk_n:.3f} 34.512"])
    write("nur_nummer.pkt", [pkt[0], "4800"])
    write("leer.pkt", [])
    # Geographic positions for the round-trip checks (lat lon, as cs2cs reads EPSG:4326).
    write("positionen.txt", [f"{p[0]} {p[2]:.6f} {p[3]:.6f} {p[5]}" for p in POINTS], "\n", "utf-8")

    # SQL: one point measured in 2017, 2019 and 2018; an ISO date; an invalid date;
    # a quoted comma in the state text; a line without VALUES(.
    def sql(date, nr, rw, hw, h, state="'gut'", vat="'HP'"):
        return ("INSERT INTO hoehen (datum,typ,name,pnr,nr,rw,hw,h,mt,zust,geom,srid,a,vat) VALUES("
                f"'{date}', 'N', 'L1', '{nr}', {nr}, {rw}, {hw}, {h}, 2, {state}, "
                f"ST_GeomFromText('POINT({rw} {hw})',25833), 0, {vat});")
    lines = [
        sql("01.06.2017", "4711", "391390.7", "5817855.241", "100.01"),
        sql("01.06.2019", "4711", "391390.7", "5817855.241", "100"),
        "",
        sql("01.06.2018", "4711", "391390.7", "5817855.241", "100.005"),
        sql("2019-06-01", "4712", "0.5", "0.5", "35.00041"),
        sql("12.03.2020", "4713", "391400", "5817800", "33.95", state="'gut, gesichert'", vat="'AP'"),
        "-- kein Eintrag",
    ]
    write("punkte.sql", lines)
    # ETRS89 fill for the SQL points: number, UTM easting with zone, northing.
    write("etrs89.txt", [f"{p[0]} {c[0]} {c[1]}" for p, c in list(zip(POINTS, coords))[:3]])
    write("ungueltig.sql", [sql("31.02.2019", "4714", "1", "1", "1")])

    # Line file: number, colour, easting, northing, width, style (blank separated).
    lin = [f"1 13 {coords[0][0]} {coords[0][1]} 2 0",
           f"1 13 {coords[1][0]} {coords[1][1]} 2 0",
           f"2 4 {coords[2][0]} {coords[2][1]} 1 2",
           ""]
    write("linien.linie", lin[:-1])
    write("linien_kopf.linie", ["Linie Farbe Y X Breite Style"] + lin[:-1])

    # Documents folder: 4711 and 4712 (upper-case extension) have documents, 4713 only a backup.
    docs = os.path.join(OUT, "dokumente")
    os.makedirs(docs, exist_ok=True)
    for name in ("4711.pdf", "4712.PDF", "4713.pdf.bak"):
        with open(os.path.join(docs, name), "wb") as f:
            f.write(b"%PDF-1.4\n%%EOF\n")

    samples = os.path.join(ROOT, "samples")
    os.makedirs(samples, exist_ok=True)
    with open(os.path.join(samples, "punkte.pkt"), "wb") as f:
        f.write(("\r\n".join(pkt) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
