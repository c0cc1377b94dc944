#!/usr/bin/env python3
"""Writes the ALB register fixtures byte by byte: WLDGE files of delivery formats "32" and
"35" (DOS code page, CR LF or LF) and ALB XML extracts. All names, offices and streets are
invented.

    make-wldge-samples.py                 fixtures into tests/data/albimport and samples/
    make-wldge-samples.py --county N OUT  a format-32 county of N parcels (not committed)
    make-wldge-samples.py --county N OUT --hints M
                                          the same with M distinct hint records that every
                                          parcel's hint keys take (not committed)
"""
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data", "albimport")
SAMPLES = os.path.join(ROOT, "samples")

# The DOS code page 850 bytes of the German letters.
DOS = {"Ä": 142, "Ü": 154, "Ö": 153, "ä": 132, "ü": 129, "ö": 148, "ß": 225}


def dos(text):
    out = bytearray()
    for ch in text:
        if ch in DOS:
            out.append(DOS[ch])
        else:
            out += ch.encode("ascii")
    return bytes(out)


def rec(*felder):
    """A record from (column, text) pairs, 1-based columns, blanks between."""
    line = bytearray()
    for spalte, text in felder:
        b = text if isinstance(text, bytes) else dos(text)
        if len(line) < spalte - 1:
            line += b" " * (spalte - 1 - len(line))
        line[spalte - 1:spalte - 1 + len(b)] = b
    return bytes(line)


def kopf(kennung):
    return rec((1, "1"), (2, "0001"), (27, "E   01"), (34, kennung))


def flst_key(gmk, flur, zaehler, nenner=0):
    return "12%04d-%03d-%05d/%03d" % (gmk, flur, zaehler, nenner)


def bestand_key(bezirk, blatt):
    return "12%04d-%06d" % (bezirk, blatt)


def eigentuemer(bkey, nr, name, zusatz, strasse, ort, anrede=None, geburt=None):
    """An owner's header line and its four sub-lines; `anrede` is the salutation code of
    column 45 (blank when None), `geburt` the date of birth in cols 91-100 of sub-line 2."""
    blatt = bkey[7:13]
    kopf = [(1, "2"), (2, bkey), (25, "7"), (27, "1"), (28, "%04d.01.00000.00000" % nr), (48, "0"), (50, "01"),
            (53, "1/1"), (95, "0001")]
    if anrede is not None:
        kopf.append((45, anrede))
    lines = [rec(*kopf)]
    for sub, text in (("1", name), ("2", zusatz), ("3", strasse), ("4", ort)):
        felder = [(1, "2"), (2, bkey), (9, blatt), (27, "1"), (48, sub), (49, text)]
        if sub == "2" and geburt:
            felder.append((91, geburt))
        lines.append(rec(*felder))
    return lines


def buchung(bkey, bvnr, art, fkey):
    return rec((1, "2"), (2, bkey), (16, "%04d" % bvnr), (26, art), (27, "0"), (31, fkey), (51, "."))


def xbuchung(bkey, bvnr, art):
    """The booking record of a parcel (class 3 kind "X"), read by the complete import."""
    return ((27, "X"), (33, bkey), (47, "%04d" % bvnr), (55, "5"), (56, art))


def flurstueck(prefix, fkey, flaeche, rw_dm, hw_dm, gemeinde, strasse, hnr, nutzungen, extra=()):
    key = (prefix, fkey)
    lines = [rec((1, prefix), (2, fkey), (22, "." if prefix == "3" else " "), (23, "12A"), (27, "B"), (32, "1"),
                 (34, "1998/00123-01"), (48, "2005/00005-01"), (84, "%09d" % flaeche), (95, "07"))]
    lines.append(rec((1, prefix), (2, fkey), (22, "." if prefix == "3" else " "), (27, "D"), (31, "K-0815"),
                     (59, "000000000001"), (72, "%08d" % rw_dm), (81, "%08d" % hw_dm), (90, "1111"), (95, "2222")))
    if strasse is not None:
        lines.append(rec((1, prefix), (2, fkey), (27, "G"), (31, gemeinde + "0000"), (43, strasse), (49, hnr)))
    for code, fl in nutzungen:
        lines.append(rec((1, prefix), (2, fkey), (27, "K"), (34, code), (41, "%07d" % fl)))
    for e in extra:
        lines.append(rec((1, prefix), (2, fkey), *e))
    return lines


def schluessel(gemarkungen, strassen):
    lines = [rec((1, "7"), (27, "A00"), (30, "Katasteramt"), (57, "Katasteramt Musterkreis"))]
    for gmk, gem, name, gericht in gemarkungen:
        lines.append(rec((1, "7"), (2, "12%04d" % gmk), (9, gem + "0000"), (22, gericht), (27, "B09"), (30, name)))
    lines.append(rec((1, "7"), (2, "12060"), (27, "C09"), (30, "Landkreis Musterkreis")))
    for gem, name in (("12060020", "Musterstadt"), ("12060030", "Ödingen")):
        lines.append(rec((1, "7"), (2, gem + "0000"), (27, "D09"), (30, name)))
    for gem, skey, name in strassen:
        # The first line of a street name is empty here: the name stands whole in its "E09" line.
        lines.append(rec((1, "7"), (2, gem + "0000"), (14, skey), (27, "E00")))
        lines.append(rec((1, "7"), (2, gem + "0000"), (14, skey), (27, "E09"), (30, name)))
    lines.append(rec((1, "8"), (2, "A123"), (27, "A0"), (30, "Amtsgericht Musterhausen")))
    lines.append(rec((1, "8"), (2, "01"), (27, "B0"), (30, "Natürliche Person")))
    lines.append(rec((1, "8"), (2, "1"), (27, "C0"), (30, "Grundstück")))
    lines.append(rec((1, "9"), (2, "21001"), (27, "D"), (30, "Gebäude- und Freifläche")))
    lines.append(rec((1, "9"), (2, "32123"), (27, "E"), (30, "Ackerland")))
    lines.append(rec((1, "9"), (2, "2222"), (27, "B"), (30, "Finanzamt d'Ort")))
    lines.append(rec((1, "9"), (2, "0200"), (27, "C"), (30, "Hinweis zwei")))
    lines.append(rec((1, "9"), (2, "12345"), (27, "F"), (30, "Amt für"), (57, "Bodenordnung")))
    lines.append(rec((1, "9"), (2, "07"), (27, "G"), (30, "Verfahren eingeleitet")))
    return lines


GEMARKUNGEN = [(100, "12060020", "Nordfeld", "A123"), (200, "12060030", "Südheim", "A123")]
STRASSEN = [("12060020", "00100", "Hauptstraße"), ("12060020", "00200", "Mühlenweg"),
            ("12060030", "00300", "Am Bach")]


def format32():
    b1, b2, b3 = bestand_key(1, 123), bestand_key(1, 456), bestand_key(2, 789)
    f1, f2, f3, f4 = flst_key(100, 1, 12), flst_key(100, 1, 13, 2), flst_key(200, 3, 7), flst_key(200, 3, 8)
    lines = [kopf("32")]
    # Holding 1: three owners, an addition; books parcels 1 and 2.
    lines += eigentuemer(b1, 1, "Mustermann,Erika", "geb. Beispiel", "Hauptstra~e 1", "12345 Musterstadt",
                         geburt="01.02.1950")
    lines += eigentuemer(b1, 2, "M}ller,,,Hans", "", "Mühlenweg 2", "12345 Musterstadt", anrede="1")
    lines += eigentuemer(b1, 3, "Schmidt,Jörg", "", "Am Bach 3", "12346 Ödingen", anrede="2")
    lines.append(rec((1, "2"), (2, b1), (27, "2"), (31, "01"), (34, "Erbengemeinschaft")))
    # The holding's share in the land with its division plan, and special ownership over two
    # lines; kinds "4" and "6" are read over.
    lines.append(rec((1, "2"), (2, b1), (27, "5"), (31, "123/1000  Anteil"), (56, "AP-0042")))
    lines.append(rec((1, "2"), (2, b1), (27, "8"), (31, "01"), (34, "Wohnung  Nr. 1")))
    lines.append(rec((1, "2"), (2, b1), (27, "8"), (31, "02"), (34, "mit Keller")))
    lines.append(rec((1, "2"), (2, b1), (27, "4"), (31, "nicht gelesen")))
    lines.append(rec((1, "2"), (2, b1), (27, "6"), (31, "nicht gelesen")))
    lines.append(buchung(b1, 1, "1", f1))
    lines.append(buchung(b1, 2, "1", f2))
    # Holding 2: one owner; parcel 1 booked here too (two holdings on one parcel).
    lines += eigentuemer(b2, 1, "Bäcker GmbH", "", "Hauptstraße 9", "12345 Musterstadt", anrede="3")
    lines.append(buchung(b2, 3, "2", f1))
    # Holding 3: no owner lines; its booking must not take the owners before it.
    lines.append(buchung(b3, 1, "1", f3))
    # Parcels.
    lines += flurstueck("3", f1, 1234, 33456789, 58123456, "12060020", "00100", "0012 a",
                        [("21-001", 1000), ("31-002", 234)],
                        [((27, "M"), (34, "32-123"), (41, "0001234"), (49, "L4Lö"), (60, "055"), (64, "060")),
                         ((27, "M"), (34, "21-100"), (41, "0000100")), ((27, "U"), (31, "12345 000042 07 Flurbereinigung Nord")),
                         ((27, "P"), (31, "Anlieger  an Weg 7")), ((27, "R"), (31, "Blatt  0815")),
                         ((27, "V"), (31, "120100-001-00011/000")), ((27, "V"), (31, "120100-001-00010/000")),
                         ((27, "W"), (31, "120100-001-00014/000")),
                         xbuchung(b1, 1, "1"), xbuchung(b2, 3, "2")])
    lines += flurstueck("3", f2, 0, 33456800, 58123400, "12060020", "00100", "0014",
                        [("21-001", 5)], [((27, "N"), (34, "Fläche,5  ")), ((27, "F"), (31, "0100 0200")),
                                          xbuchung(b1, 2, "1")])
    lines.append(rec((1, "3"), (2, f2), (27, "G"), (31, "120600200000"), (43, "00200"), (49, "0003")))
    lines += flurstueck("3", f3, 500, 0, 0, "12060030", "00300", "0001", [("21-001", 500)],
                        [((27, "H"), (31, "01"), (34, "Am Bach")), ((27, "X"), (33, b3), (47, "0001"), (56, "1"))])
    lines += flurstueck("3", f4, 77, 33450000, 58120000, "12060030", None, "", [("31-002", 77)])
    lines += schluessel(GEMARKUNGEN, STRASSEN)
    lines.append(rec((1, "9"), (27, "Z"), (37, "0000004"), (44, "0000003")))
    return lines


def format35():
    f1, f2 = flst_key(100, 1, 12), flst_key(100, 1, 13, 2)
    lines = [kopf("35")]
    for fkey, owners in ((f1, [("Mustermann,Erika", "Hauptstraße 1"), ("M}ller,Hans", "Mühlenweg 2"),
                               ("Schmidt,Jörg", "Am Bach 3")]), (f2, [("Bäcker GmbH", "Hauptstraße 9")])):
        lines += flurstueck("4", fkey, 1234, 33456789, 58123456, "12060020", "00100", "0012",
                            [("21-001", 1234)])
        for i, (name, strasse) in enumerate(owners):
            z = lambda n, text: rec((1, "4"), (2, fkey), (27, "Z"), (40, "00123"), (47, "%04d" % (i + 1)),
                                    (56, "1"), (57, "1"), (77, n), (78, text))
            lines += [z("0", ""), z("1", name), z("3", strasse), z("4", "12345 Musterstadt")]
        lines.append(rec((1, "4"), (2, fkey), (27, "Z"), (57, "2"), (64, "Erbengemeinschaft")))
    lines += schluessel(GEMARKUNGEN, STRASSEN)
    return lines


def schreiben(pfad, lines, ende=b"\r\n", eof=True):
    data = ende.join(lines) + ende
    if eof:
        data += bytes([26])
    os.makedirs(os.path.dirname(pfad) or ".", exist_ok=True)
    with open(pfad, "wb") as f:
        f.write(data)


def xml_extract(wrapper, fmt="31", empty=False, encoding="ISO-8859-1", features=None):
    gml = 'xmlns:gml="http://www.opengis.net/gml"'
    wfs = 'xmlns:wfs="http://www.opengis.net/wfs"'
    out = ['<?xml version="1.0" encoding="%s"?>' % encoding,
           '<wfs:FeatureCollection %s %s>' % (wfs, gml)]
    for kz, flaeche, owners in features or [("12010000100012003", "1234", 2), ("12010000100013000", "77", 1)]:
        out += ["<%s>" % wrapper,
                '<auszug format="%s" aktualitaet="07" kennzeichen="%s">' % (fmt, kz),
                "<zustaendigeStelle>", '<amt id="1234">Katasteramt Musterkreis</amt>', "<stelle>Außenstelle</stelle>",
                "</zustaendigeStelle>",
                "<verwaltungsangaben>", '<kreis id="12060">Musterkreis</kreis>',
                '<gemeindezugehoerigkeit id="060020">Musterstadt</gemeindezugehoerigkeit>',
                '<gemarkung id="0100">Nordfeld</gemarkung>', '<finanzamt id="3050">Finanzamt Muster</finanzamt>',
                "</verwaltungsangaben>",
                "<basisangaben>", "<entstehung>19980012301</entstehung>", "<fortfuehrung>20050000501</fortfuehrung>",
                "<liegenschaftskarte>K-0815</liegenschaftskarte>",
                '<amtlicheFlaeche einheit="m2">%s</amtlicheFlaeche>' % flaeche,
                '<gml:Point srsName="EPSG:25833">', "<gml:coordinates>412345.67 5812345.89</gml:coordinates>",
                "</gml:Point>", "</basisangaben>",
                "<lage>", '<verschluesselt id="00100">Hauptstraße 12</verschluesselt>', "</lage>",
                "<nutzungsarten>", '<abschnitt schluessel="21001" flaeche="%s">Gebäude- und Freifläche</abschnitt>'
                % flaeche, "</nutzungsarten>",
                "<klassifizierung>",
                '<klasse schluessel="32123" flaeche="500" schaetzung="L" wertzahl="045047" emz="225">Ackerland</klasse>',
                "</klassifizierung>", "<bestaende>"]
        if not empty:
            out += ['<bestand laufendeNummer="1" buchungsart="1" gbaktualitaet="3" f_anteil="" '
                    'beschreibungDesSondereigentums="" buchungsblattkennzeichen="1200010000123">',
                    '<amtsgericht id="A123">Musterhausen</amtsgericht>',
                    '<buchungsblattbezirk id="0001">Nordfeld</buchungsblattbezirk>', "<zusatz>Erbengemeinschaft</zusatz>"]
            if fmt != "30":
                names = ["Mustermann,Erika", "Müller,Hans,Dr."]
                for i in range(owners):
                    out += ['<eigentuemer nr="000%d.01" anteil="1/%d">' % (i + 1, owners),
                            '<namenszeile nr="1"><![CDATA[%s]]></namenszeile>' % names[i % 2],
                            '<namenszeile nr="2"><![CDATA[geb. Beispiel * 01.02.1950]]></namenszeile>',
                            '<namenszeile nr="3"><![CDATA[Hauptstraße 1]]></namenszeile>',
                            '<namenszeile nr="4"><![CDATA[12345   Musterstadt]]></namenszeile>', "</eigentuemer>"]
            out.append("</bestand>")
            if fmt == "30":
                out += ['<bestand laufendeNummer="2" buchungsart="1" gbaktualitaet="3" f_anteil="" '
                        'beschreibungDesSondereigentums="" buchungsblattkennzeichen="1200010000124">', "</bestand>"]
        out += ["</bestaende>", "</auszug>", "</%s>" % wrapper]
    out.append("</wfs:FeatureCollection>")
    return out


def xml_schreiben(pfad, lines, encoding="cp1252", ende="\r\n"):
    with open(pfad, "wb") as f:
        f.write((ende.join(lines) + ende).encode(encoding))


def county(n, pfad, hints=0):
    rnd = random.Random(4711)
    lines = [kopf("32")]
    sheets = max(1, n // 2)
    nstreets = max(1, n * 3 // 100)
    parcels = [flst_key(100 + (i % 20), 1 + (i // 5000) % 999, 1 + i % 99999) for i in range(n)]
    order = list(range(n))
    gebucht = {}
    for s in range(sheets):
        bkey = bestand_key(1 + s % 50, s + 1)
        for o in range(rnd.randint(1, 5)):
            lines += eigentuemer(bkey, o + 1, "Name%d,Vorname%d" % (s, o), "", "Straße %d" % o, "12345 Ort")
        for k, p in enumerate(order[2 * s:2 * s + 2] if s < sheets - 1 else order[2 * s:]):
            lines.append(buchung(bkey, k + 1, "1", parcels[p]))
            gebucht[p] = xbuchung(bkey, k + 1, "1")
    gem = [("12060%03d" % (20 + g % 20), "%05d" % (g + 1)) for g in range(nstreets)]
    for i, fkey in enumerate(parcels):
        g = gem[i % nstreets]
        extra = [gebucht[i]] if i in gebucht else []
        if i % 3 == 0:
            extra.append(((27, "M"), (34, "32-123"), (41, "0000500"), (49, "L4Lö"), (60, "045"), (64, "047")))
        if hints:
            extra.append(((27, "F"), (31, "0100 0200")))
        lines += flurstueck("3", fkey, 100 + i % 5000, 33400000 + i, 58100000 + i, g[0], g[1], "%04d" % (1 + i % 200),
                            [("21-001", 50 + j) for j in range(1 + i % 3)], extra)
    gemarkungen = [(100 + g, "12060%03d" % (20 + g), "Gemarkung%d" % g, "A123") for g in range(20)]
    lines += schluessel(gemarkungen, [(g, s, "Straße %s" % s) for g, s in gem])
    # Hint records of two keys that every parcel's hint keys contain, each with a name of
    # its own: every one of them reaches every parcel.
    for k in range(hints):
        lines.append(rec((1, "9"), (2, ("0100", "0200")[k % 2]), (27, "C"), (30, "Hinweis Nr. %05d" % (k + 1))))
    schreiben(pfad, lines)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--county":
        hints = int(sys.argv[5]) if len(sys.argv) >= 6 and sys.argv[4] == "--hints" else 0
        county(int(sys.argv[2]), sys.argv[3], hints)
        return
    schreiben(os.path.join(DATA, "format32.wldge"), format32())
    schreiben(os.path.join(DATA, "format32_lf.wldge"), format32(), ende=b"\n", eof=False)
    schreiben(os.path.join(DATA, "format35.wldge"), format35())
    schreiben(os.path.join(DATA, "format35_lf.wldge"), format35(), ende=b"\n")
    # Faults and bad input.
    schreiben(os.path.join(DATA, "gemischt.wldge"), format32()[:-1] + [kopf("35")])
    schreiben(os.path.join(DATA, "kennung33.wldge"), [kopf("33")] + format32()[1:])
    schreiben(os.path.join(DATA, "ohne_kopf.wldge"), format32()[1:])
    schreiben(os.path.join(DATA, "ohne_flurstuecke.wldge"), [l for l in format32() if not l.startswith(b"3")])
    schreiben(os.path.join(DATA, "leer.wldge"), [], eof=False)
    with open(os.path.join(DATA, "leer.wldge"), "wb"):
        pass
    # Gemeinde record before its Kreis record, and a Gemarkung name over 30 characters.
    f = format32()
    keys = [l for l in f if l.startswith(b"7") and l[26:29] in (b"C09", b"D09")]
    rest = [l for l in f if l not in keys]
    long = [l.replace(b"Nordfeld", dos("Nordfeld-Ostheide an der langen Mühlenaue")) if l[26:29] == b"B09" else l
            for l in rest]
    schreiben(os.path.join(DATA, "schluessel_umgestellt.wldge"), long + keys[::-1])
    # ALB XML extracts.
    xml_schreiben(os.path.join(DATA, "auszug_gml.xml"), xml_extract("gml:featureMember"))
    xml_schreiben(os.path.join(DATA, "auszug_wfs.xml"), xml_extract("wfs:member"), ende="\n")
    xml_schreiben(os.path.join(DATA, "auszug_format30.xml"), xml_extract("gml:featureMember", fmt="30"))
    xml_schreiben(os.path.join(DATA, "auszug_leer.xml"), xml_extract("gml:featureMember", empty=True))
    xml_schreiben(os.path.join(DATA, "auszug_utf8.xml"), xml_extract("gml:featureMember", encoding="UTF-8"), "utf-8")
    eins = xml_extract("gml:featureMember")
    eins = [l.replace("412345.67 5812345.89", "412345.67") for l in eins]
    xml_schreiben(os.path.join(DATA, "auszug_ein_wert.xml"), eins)
    xml_schreiben(os.path.join(DATA, "auszug_ohne_huelle.xml"),
                  [l for l in xml_extract("gml:featureMember") if "featureMember" not in l])
    # One small file per kind for users.
    schreiben(os.path.join(SAMPLES, "beispiel32.wldge"), format32())
    schreiben(os.path.join(SAMPLES, "beispiel35.wldge"), format35())
    xml_schreiben(os.path.join(SAMPLES, "alb_auszug.xml"), xml_extract("gml:featureMember"))


if __name__ == "__main__":
    main()
