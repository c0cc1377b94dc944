#!/usr/bin/env python3
"""Writes the project's own NAS sample data (UTF-8, CR LF):

  samples/bestandsdatenauszug.xml        GeoInfoDok 7 form (wfs:member, GML 3.2)
  tests/data/nasimport/*.xml             the other forms (adv_praefix.xml: every element prefixed),
                                         points in a local system, the generated node-file
                                         types, and the bad-input cases
  tests/data/exchange/nasexport/*.xml    the cases of the GEOgraf export (labels, points, line objects,
                                         a parcel number with its leader in two forms)
  tests/data/mainwindow/zwei_eigentuemer.xml
                                         the sample with a second owner on sheet 0815 (so parcels
                                         12 and 13/3 have two owners each) and parcel 7 in Flur 3

  make-nas-samples.py --gross MB datei.xml
                                         a county of about MB megabytes for measurements
                                         (not committed): the sample's catalogue objects,
                                         then per sheet one or two owners with addresses,
                                         a booking, a parcel with its location, a building,
                                         a land-use area and the parcel number's label

Everything here is invented: two Gemarkungen of a made-up municipality, a few parcels
with bookings, sheets, owners, buildings, land use and one soil-estimation area.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SAMPLES = ROOT / "samples"
FIXTURES = ROOT / "tests" / "data" / "nasimport"

NS7 = "http://www.adv-online.de/namespaces/adv/gid/7.1"


def el(name, inner=None, attrs="", ind=0):
    pad = "  " * ind
    a = (" " + attrs) if attrs else ""
    if inner is None:
        return [f"{pad}<{name}{a}/>"]
    if isinstance(inner, str):
        return [f"{pad}<{name}{a}>{inner}</{name}>"]
    lines = [f"{pad}<{name}{a}>"]
    for x in inner:
        lines.extend(x(ind + 1) if callable(x) else [("  " * (ind + 1)) + x])
    lines.append(f"{pad}</{name}>")
    return lines


def E(name, inner=None, attrs=""):
    return lambda ind: el(name, inner, attrs, ind)


def href(rel, target):
    return E(rel, None, f'xlink:href="urn:adv:oid:{target}"')


def ring(gid, segments):
    """A gml:Ring of curve segments: ("L", [x1, y1, ...]) or ("A", [x1, y1, x2, y2, x3, y3])."""
    segs = []
    for kind, nums in segments:
        pos = " ".join(nums)
        if kind == "L":
            segs.append(E("gml:LineStringSegment", [E("gml:posList", pos)], 'interpolation="linear"'))
        else:
            segs.append(E("gml:Arc", [E("gml:posList", pos)], 'interpolation="circularArc3Points"'))
    return E("gml:Ring", [E("gml:curveMember", [E("gml:Curve", [E("gml:segments", segs)], f'gml:id="{gid}_c"')])])


def flaeche(gid, srs, aussen, innen=None, patches=False, p=""):
    ext = [E("gml:exterior", [ring(gid + "_a", aussen)])]
    if innen:
        ext.append(E("gml:interior", [ring(gid + "_i", innen)]))
    if patches:
        rings = []
        for tag, segs in [("gml:exterior", aussen)] + ([("gml:interior", innen)] if innen else []):
            nums = " ".join(" ".join(n) for _, n in segs)
            rings.append(E(tag, [E("gml:LinearRing", [E("gml:posList", nums)])]))
        return E(p + "position", [E("gml:PolyhedralSurface", [E("gml:polygonPatches", [E("gml:PolygonPatch", rings)])],
                                f'gml:id="{gid}_s" srsName="urn:adv:crs:{srs}"')])
    return E(p + "position", [E("gml:Surface", [E("gml:patches", [E("gml:PolygonPatch", ext)])],
                            f'gml:id="{gid}_s" srsName="urn:adv:crs:{srs}"')])


def rechteck(x0, y0, x1, y1):
    f = lambda v: f"{v:.3f}"
    return [("L", [f(x0), f(y0), f(x1), f(y0), f(x1), f(y1), f(x0), f(y1), f(x0), f(y0)])]


def obj(typ, gid, inner, p=""):
    return E(p + typ, [E("gml:identifier", f"urn:adv:oid:{gid}", 'codeSpace="http://www.adv-online.de/"')] + inner,
             f'gml:id="{gid}"')


SRS = "ETRS89_UTM33"


def beispielobjekte(srs=SRS, patches=False, p="", zweiter_eigentuemer=False, flur7="2"):
    """The objects of the sample, in file order. `p`: prefix of NAS elements (adv:).
    `zweiter_eigentuemer`: Bernd Schulze also owns sheet 0815; `flur7`: the Flur of parcel 7."""
    q = lambda n: p + n
    fl = lambda *a, **k: flaeche(*a, p=p, **k)
    o = []
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner, p))
    # administration
    ax("AX_Bundesland", "DEBBAL0000000001", [E(q("schluesselGesamt"), "12"), E(q("bezeichnung"), "Brandenburg"),
        E(q("schluessel"), [E(q("AX_Bundesland_Schluessel"), [E(q("land"), "12")])])])
    ax("AX_KreisRegion", "DEBBAL0000000002", [E(q("schluesselGesamt"), "12060"), E(q("bezeichnung"), "Musterkreis"),
        E(q("schluessel"), [E(q("AX_Kreis_Schluessel"), [E(q("land"), "12"), E(q("regierungsbezirk"), "0"), E(q("kreis"), "60")])])])
    ax("AX_Gemeinde", "DEBBAL0000000003", [E(q("schluesselGesamt"), "12060020"), E(q("bezeichnung"), "Musterstadt [Stadt]"),
        E(q("gemeindekennzeichen"), [E(q("AX_Gemeindekennzeichen"), [E(q("land"), "12"), E(q("regierungsbezirk"), "0"),
                                                                      E(q("kreis"), "60"), E(q("gemeinde"), "020")])])])
    ax("AX_Dienststelle", "DEBBAL0000000004", [E(q("schluesselGesamt"), "120060"), E(q("bezeichnung"), "Katasteramt Musterkreis"),
        E(q("schluessel"), [E(q("AX_Dienststelle_Schluessel"), [E(q("land"), "12"), E(q("stelle"), "0060")])]),
        E(q("stellenart"), "1200")])
    ax("AX_Gemarkung", "DEBBAL0000000005", [E(q("schluesselGesamt"), "123456"), E(q("bezeichnung"), "Nordfeld"),
        E(q("schluessel"), [E(q("AX_Gemarkung_Schluessel"), [E(q("land"), "12"), E(q("gemarkungsnummer"), "3456")])]),
        E(q("istAmtsbezirkVon"), [E(q("AX_Dienststelle_Schluessel"), [E(q("land"), "12"), E(q("stelle"), "0060")])]),
        E(q("istAmtsbezirkVon"), [E(q("AX_Dienststelle_Schluessel"), [E(q("land"), "12"), E(q("stelle"), "0061")])])])
    ax("AX_Gemarkung", "DEBBAL0000000006", [E(q("schluesselGesamt"), "123457"), E(q("bezeichnung"), "Südheide"),
        E(q("schluessel"), [E(q("AX_Gemarkung_Schluessel"), [E(q("land"), "12"), E(q("gemarkungsnummer"), "3457")])])])
    ax("AX_Buchungsblattbezirk", "DEBBAL0000000007", [E(q("schluesselGesamt"), "121234"), E(q("bezeichnung"), "Musterstadt"),
        E(q("schluessel"), [E(q("AX_Buchungsblattbezirk_Schluessel"), [E(q("land"), "12"), E(q("bezirk"), "1234")])]),
        E(q("gehoertZu"), [E(q("AX_Dienststelle_Schluessel"), [E(q("land"), "12"), E(q("stelle"), "2201")])])])
    ax("AX_LagebezeichnungKatalogeintrag", "DEBBAL0000000008", [E(q("schluesselGesamt"), "1206002001234"),
        E(q("bezeichnung"), "Lindenallee"),
        E(q("schluessel"), [E(q("AX_StrassenSchluessel"), [E(q("land"), "12"), E(q("regierungsbezirk"), "0"),
            E(q("kreis"), "60"), E(q("gemeinde"), "020"), E(q("lage"), "01234")])])])
    # locations
    def lage(inner):
        return E(q("lagebezeichnung"), [E(q("AX_Lagebezeichnung"), [E(q("verschluesselt"), [E(q("AX_VerschluesselteLagebezeichnung"),
            [E(q("land"), "12"), E(q("regierungsbezirk"), "0"), E(q("kreis"), "60"), E(q("gemeinde"), "020"), E(q("lage"), inner)])])])])
    ax("AX_LagebezeichnungMitHausnummer", "DEBBAL0000000H01", [lage("01234"), E(q("hausnummer"), "7")])
    ax("AX_LagebezeichnungMitHausnummer", "DEBBAL0000000H02", [lage("01234"), E(q("hausnummer"), "9 a")])
    ax("AX_LagebezeichnungOhneHausnummer", "DEBBAL0000000L01", [E(q("lagebezeichnung"), [E(q("AX_Lagebezeichnung"),
        [E(q("unverschluesselt"), "Am Mühlenteich")])])])
    ax("AX_LagebezeichnungMitPseudonummer", "DEBBAL0000000P01", [lage("01234"), E(q("pseudonummer"), "12"),
        E(q("laufendeNummer"), "3")])
    # persons and addresses
    ax("AX_Anschrift", "DEBBAL0000000A01", [E(q("ort_Post"), "Musterstadt"), E(q("postleitzahlPostzustellung"), "12345"),
        E(q("strasse"), "Lindenallee"), E(q("hausnummer"), "7")])
    ax("AX_Person", "DEBBAL0000000M01", [E(q("nachnameOderFirma"), "Müller"), E(q("vorname"), "Anna"),
        E(q("anrede"), "1000"), E(q("geburtsdatum"), "1970-05-01"), href(q("hat"), "DEBBAL0000000A01")])
    ax("AX_Person", "DEBBAL0000000M02", [E(q("nachnameOderFirma"), "Schulze"), E(q("vorname"), "Bernd"),
        E(q("anrede"), "2000")])
    ax("AX_Person", "DEBBAL0000000M03", [E(q("nachnameOderFirma"), "Schulze"), E(q("vorname"), "Clara"),
        E(q("anrede"), "1000"), E(q("geburtsname"), "Weiß")])
    # sheets, bookings, name numbers
    def blatt(gid, nr):
        ax("AX_Buchungsblatt", gid, [E(q("buchungsblattkennzeichen"), "121234000" + nr),
            E(q("buchungsblattbezirk"), [E(q("AX_Buchungsblattbezirk_Schluessel"), [E(q("land"), "12"), E(q("bezirk"), "1234")])]),
            E(q("buchungsblattnummerMitBuchstabenerweiterung"), nr), E(q("blattart"), "1000")])
    blatt("DEBBAL0000000B01", "0815")
    blatt("DEBBAL0000000B02", "0816")
    ax("AX_Buchungsstelle", "DEBBAL0000000S01", [E(q("buchungsart"), "1100"), E(q("laufendeNummer"), "1"),
        href(q("istBestandteilVon"), "DEBBAL0000000B01")])
    ax("AX_Buchungsstelle", "DEBBAL0000000S02", [E(q("buchungsart"), "1100"), E(q("laufendeNummer"), "2"),
        href(q("istBestandteilVon"), "DEBBAL0000000B01")])
    ax("AX_Buchungsstelle", "DEBBAL0000000S03", [E(q("buchungsart"), "1100"), E(q("laufendeNummer"), "1"),
        href(q("istBestandteilVon"), "DEBBAL0000000B02")])
    ax("AX_Namensnummer", "DEBBAL0000000N01", [E(q("laufendeNummerNachDIN1421"), "0001"), E(q("eigentuemerart"), "1100"),
        href(q("istBestandteilVon"), "DEBBAL0000000B01"), href(q("benennt"), "DEBBAL0000000M01")])
    # community of heirs: the community and its two members
    ax("AX_Namensnummer", "DEBBAL0000000N02", [E(q("laufendeNummerNachDIN1421"), "0001"),
        E(q("artDerRechtsgemeinschaft"), "1000"), href(q("istBestandteilVon"), "DEBBAL0000000B02")])
    ax("AX_Namensnummer", "DEBBAL0000000N03", [E(q("laufendeNummerNachDIN1421"), "0001.01"),
        E(q("anteil"), [E(q("AX_Anteil"), [E(q("zaehler"), "1"), E(q("nenner"), "2")])]), E(q("eigentuemerart"), "1500"),
        href(q("istBestandteilVon"), "DEBBAL0000000B02"), href(q("benennt"), "DEBBAL0000000M02")])
    ax("AX_Namensnummer", "DEBBAL0000000N04", [E(q("laufendeNummerNachDIN1421"), "0001.02"),
        E(q("anteil"), [E(q("AX_Anteil"), [E(q("zaehler"), "1"), E(q("nenner"), "2")])]), E(q("eigentuemerart"), "1500"),
        href(q("istBestandteilVon"), "DEBBAL0000000B02"), href(q("benennt"), "DEBBAL0000000M03")])
    if zweiter_eigentuemer:
        ax("AX_Namensnummer", "DEBBAL0000000N05", [E(q("laufendeNummerNachDIN1421"), "0002"), E(q("eigentuemerart"), "1100"),
            href(q("istBestandteilVon"), "DEBBAL0000000B01"), href(q("benennt"), "DEBBAL0000000M02")])
    # parcels
    def flst(gid, gemnr, flur, z, n, fkz, area, geom, bst, weist=(), zeigt=()):
        inner = [E(q("lebenszeitintervall"), [E(q("AA_Lebenszeitintervall"), [E(q("beginnt"), "2010-04-01T10:00:00Z")])])]
        inner += [geom,
                  E(q("amtlicheFlaeche"), area),
                  E(q("flurstueckskennzeichen"), fkz),
                  E(q("gemarkung"), [E(q("AX_Gemarkung_Schluessel"), [E(q("land"), "12"), E(q("gemarkungsnummer"), gemnr)])]),
                  E(q("flurnummer"), flur),
                  E(q("flurstuecksnummer"), [E(q("AX_Flurstuecksnummer"), [E(q("zaehler"), z)] + ([E(q("nenner"), n)] if n else []))]),
                  E(q("gemeindezugehoerigkeit"), [E(q("AX_Gemeindekennzeichen"), [E(q("land"), "12"), E(q("regierungsbezirk"), "0"),
                      E(q("kreis"), "60"), E(q("gemeinde"), "020")])])]
        inner += [href(q("istGebucht"), bst)]
        inner += [href(q("weistAuf"), w) for w in weist]
        inner += [href(q("zeigtAuf"), w) for w in zeigt]
        ax("AX_Flurstueck", gid, inner)
    flst("DEBBAL0000000F01", "3456", "1", "12", None, "12345600100012______", "1200",
         fl("DEBBAL0000000F01", srs, rechteck(412000, 5712000, 412040, 5712030), patches=patches),
         "DEBBAL0000000S01", weist=["DEBBAL0000000H01", "DEBBAL0000000H02"])
    # the parcel with an arc in its boundary
    arc = [("L", ["412040.000", "5712000.000", "412080.000", "5712000.000"]),
           ("A", ["412080.000", "5712000.000", "412090.000", "5712015.000", "412080.000", "5712030.000"]),
           ("L", ["412080.000", "5712030.000", "412040.000", "5712030.000", "412040.000", "5712000.000"])]
    flst("DEBBAL0000000F02", "3456", "1", "13", "3", "12345600100013000300", "1385",
         fl("DEBBAL0000000F02", srs, arc, patches=patches), "DEBBAL0000000S02", zeigt=["DEBBAL0000000L01"])
    flst("DEBBAL0000000F03", "3457", flur7, "7", None, f"123457{int(flur7):03d}00007______", "2400",
         fl("DEBBAL0000000F03", srs, rechteck(413000, 5713000, 413060, 5713040),
                 [("L", ["413010.000", "5713010.000", "413010.000", "5713020.000", "413020.000", "5713020.000",
                         "413020.000", "5713010.000", "413010.000", "5713010.000"])], patches=patches),
         "DEBBAL0000000S03")
    # buildings
    ax("AX_Gebaeude", "DEBBAL0000000G01", [fl("DEBBAL0000000G01", srs, rechteck(412005, 5712005, 412015, 5712015), patches=patches),
        E(q("gebaeudefunktion"), "1000"), href(q("zeigtAuf"), "DEBBAL0000000H01")])
    ax("AX_Gebaeude", "DEBBAL0000000G02", [fl("DEBBAL0000000G02", srs, rechteck(412020, 5712005, 412030, 5712015), patches=patches),
        E(q("gebaeudefunktion"), "2000"), href(q("zeigtAuf"), "DEBBAL0000000H02")])
    ax("AX_Gebaeude", "DEBBAL0000000G03", [fl("DEBBAL0000000G03", srs, rechteck(413030, 5713005, 413040, 5713015), patches=patches),
        E(q("gebaeudefunktion"), "2700"), href(q("hat"), "DEBBAL0000000P01")])
    # land use and soil estimation
    ax("AX_Wohnbauflaeche", "DEBBAL0000000W01", [fl("DEBBAL0000000W01", srs, rechteck(412000, 5712000, 412040, 5712030), patches=patches),
        E(q("artDerBebauung"), "1000")])
    ax("AX_Landwirtschaft", "DEBBAL0000000W02", [fl("DEBBAL0000000W02", srs, rechteck(413000, 5713000, 413060, 5713040), patches=patches),
        E(q("vegetationsmerkmal"), "1010")])
    ax("AX_Wald", "DEBBAL0000000W03", [fl("DEBBAL0000000W03", srs, rechteck(412040, 5712000, 412090, 5712030), patches=patches),
        E(q("vegetationsmerkmal"), "1100")])
    ax("AX_Bodenschaetzung", "DEBBAL0000000E01", [fl("DEBBAL0000000E01", srs, rechteck(413000, 5713000, 413060, 5713040), patches=patches),
        E(q("kulturart"), "1000"), E(q("bodenart"), "2100"), E(q("zustandsstufeOderBodenstufe"), "3"),
        E(q("entstehungsartOderKlimastufeWasserverhaeltnisse"), "1000"),
        E(q("bodenzahlOderGruenlandgrundzahl"), "45"), E(q("ackerzahlOderGruenlandzahl"), "43")])
    # a boundary point with its location and the parcel numbers' presentation
    ax("AX_Grenzpunkt", "DEBBAL0000000K01", [E(q("punktkennung"), "334125712000001"), E(q("abmarkung_Marke"), "1100")])
    ax("AX_PunktortAU", "DEBBAL0000000K02", [E(q("position"), [E("gml:Point", [E("gml:pos", "412000.000 5712000.000")],
        f'gml:id="DEBBAL0000000K02_p" srsName="urn:adv:crs:{srs}"')]),
        E(q("qualitaetsangaben"), [E(q("AX_DQPunktort"), [E(q("genauigkeitswert"), "30")])]),
        href(q("istTeilVon"), "DEBBAL0000000K01")])
    for i, (f, x, y, t) in enumerate([("F01", "412020.000", "5712015.000", "12"), ("F02", "412060.000", "5712015.000", "13/3"),
                                      ("F03", "413030.000", "5713030.000", "7")], 1):
        ax("AP_PTO", f"DEBBAL0000000T0{i}", [E(q("schriftinhalt"), t), E(q("art"), "ZAE_NEN"),
            E(q("position"), [E("gml:Point", [E("gml:pos", f"{x} {y}")], f'gml:id="DEBBAL0000000T0{i}_p" srsName="urn:adv:crs:{srs}"')]),
            href(q("dientZurDarstellungVon"), f"DEBBAL0000000{f}")])
    return o


def dokument(objekte, wrapper="wfs:member", p="", srs=SRS, kopf_extra=(), mitte=None, ende=True,
             hoehe="DE_DHHN2016_NH", antrag="2024-0815", namensraum=NS7):
    L = ['<?xml version="1.0" encoding="UTF-8"?>']
    ns = (f'xmlns:adv="{namensraum}"' if p else f'xmlns="{namensraum}"')
    L += list(kopf_extra)
    L.append(f'<{p}AX_Bestandsdatenauszug {ns} xmlns:gml="http://www.opengis.net/gml/3.2" '
             'xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:wfs="http://www.opengis.net/wfs/2.0" '
             'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
             f'xsi:schemaLocation="{namensraum} NAS-Operationen.xsd">')
    if antrag:
        L.append(f"  <{p}antragsnr>{antrag}</{p}antragsnr>")
    L += [f"  <{p}koordinatenangaben>", f"    <{p}AA_Koordinatenreferenzsystemangaben>",
          f'      <{p}crs xlink:href="urn:adv:crs:{srs}"/>',
          f"      <{p}anzahlDerNachkommastellen>3</{p}anzahlDerNachkommastellen>",
          f"      <{p}standard>true</{p}standard>", f"    </{p}AA_Koordinatenreferenzsystemangaben>",
          f"  </{p}koordinatenangaben>"]
    if hoehe:
        L += [f"  <{p}koordinatenangaben>", f"    <{p}AA_Koordinatenreferenzsystemangaben>",
              f'      <{p}crs xlink:href="urn:adv:crs:{hoehe}"/>',
              f"      <{p}standard>false</{p}standard>", f"    </{p}AA_Koordinatenreferenzsystemangaben>",
              f"  </{p}koordinatenangaben>"]
    L.append(f"  <{p}enthaelt>")
    if wrapper == "wfs:member":
        L.append('    <wfs:FeatureCollection timeStamp="2024-05-02T10:00:00Z" numberMatched="unknown" numberReturned="0">')
    else:
        L.append('    <gml:FeatureCollection gml:id="FC1">')
    for i, o in enumerate(objekte):
        L.append(f"      <{wrapper}>")
        L += o(4)
        L.append(f"      </{wrapper}>")
        if mitte and i == mitte[0]:
            L += mitte[1]
    L.append("    </wfs:FeatureCollection>" if wrapper == "wfs:member" else "    </gml:FeatureCollection>")
    L.append(f"  </{p}enthaelt>")
    if ende:
        L.append(f"</{p}AX_Bestandsdatenauszug>")
    return L


def schreiben(pfad, zeilen, crlf=True):
    pfad.parent.mkdir(parents=True, exist_ok=True)
    text = ("\r\n" if crlf else "\n").join(zeilen) + ("\r\n" if crlf else "\n")
    pfad.write_bytes(text.encode("utf-8"))


def gruppe_vorlage():
    """One sheet with its parcel as a format text; the fields in braces vary per group."""
    srs = SRS
    o = []
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner))
    ax("AX_LagebezeichnungMitHausnummer", "DEBBGR{n:09d}H", [E("lagebezeichnung", [E("AX_Lagebezeichnung",
        [E("verschluesselt", [E("AX_VerschluesselteLagebezeichnung", [E("land", "12"), E("regierungsbezirk", "0"),
            E("kreis", "60"), E("gemeinde", "020"), E("lage", "01234")])])])]), E("hausnummer", "{hnr}")])
    for k in ("1", "2"):
        ax("AX_Anschrift", "DEBBGR{n:09d}A" + k, [E("ort_Post", "Musterstadt"), E("postleitzahlPostzustellung", "12345"),
            E("strasse", "Lindenallee"), E("hausnummer", "{hnr}")])
        ax("AX_Person", "DEBBGR{n:09d}M" + k, [E("nachnameOderFirma", "{name" + k + "}"), E("vorname", "{vorname" + k + "}"),
            E("anrede", "1000"), E("geburtsdatum", "19{jahr}-05-01"), href("hat", "DEBBGR{n:09d}A" + k)])
    ax("AX_Buchungsblatt", "DEBBGR{n:09d}B", [E("buchungsblattkennzeichen", "121234{blatt:07d}"),
        E("buchungsblattbezirk", [E("AX_Buchungsblattbezirk_Schluessel", [E("land", "12"), E("bezirk", "1234")])]),
        E("buchungsblattnummerMitBuchstabenerweiterung", "{blatt}"), E("blattart", "1000")])
    ax("AX_Buchungsstelle", "DEBBGR{n:09d}S", [E("buchungsart", "1100"), E("laufendeNummer", "1"),
        href("istBestandteilVon", "DEBBGR{n:09d}B")])
    for k, lfd in (("1", "0001"), ("2", "0002")):
        ax("AX_Namensnummer", "DEBBGR{n:09d}N" + k, [E("laufendeNummerNachDIN1421", lfd), E("eigentuemerart", "1100"),
            href("istBestandteilVon", "DEBBGR{n:09d}B"), href("benennt", "DEBBGR{n:09d}M" + k)])
    geom = lambda gid, dx, dy, b, h: flaeche(gid, srs, [("L", [
        "{x%s}" % dx, "{y%s}" % dy, "{x%s}" % (dx + b), "{y%s}" % dy, "{x%s}" % (dx + b), "{y%s}" % (dy + h),
        "{x%s}" % dx, "{y%s}" % (dy + h), "{x%s}" % dx, "{y%s}" % dy])])
    ax("AX_Flurstueck", "DEBBGR{n:09d}F", [
        E("lebenszeitintervall", [E("AA_Lebenszeitintervall", [E("beginnt", "2010-04-01T10:00:00Z")])]),
        geom("DEBBGR{n:09d}F", 0, 0, 40, 30), E("amtlicheFlaeche", "{flaeche}"), E("flurstueckskennzeichen", "{fkz}"),
        E("gemarkung", [E("AX_Gemarkung_Schluessel", [E("land", "12"), E("gemarkungsnummer", "{gemnr}")])]),
        E("flurnummer", "{flur}"), E("flurstuecksnummer", [E("AX_Flurstuecksnummer", [E("zaehler", "{zaehler}")])]),
        E("gemeindezugehoerigkeit", [E("AX_Gemeindekennzeichen", [E("land", "12"), E("regierungsbezirk", "0"),
            E("kreis", "60"), E("gemeinde", "020")])]),
        href("istGebucht", "DEBBGR{n:09d}S"), href("weistAuf", "DEBBGR{n:09d}H")])
    ax("AX_Gebaeude", "DEBBGR{n:09d}G", [geom("DEBBGR{n:09d}G", 5, 5, 10, 10), E("gebaeudefunktion", "1000"),
        href("zeigtAuf", "DEBBGR{n:09d}H")])
    ax("AX_Wohnbauflaeche", "DEBBGR{n:09d}W", [geom("DEBBGR{n:09d}W", 0, 0, 40, 30), E("artDerBebauung", "1000")])
    ax("AP_PTO", "DEBBGR{n:09d}T", [E("schriftinhalt", "{zaehler}"), E("art", "ZAE_NEN"),
        E("position", [E("gml:Point", [E("gml:pos", "{x20} {y15}")], f'gml:id="DEBBGR{{n:09d}}T_p" srsName="urn:adv:crs:{srs}"')]),
        href("dientZurDarstellungVon", "DEBBGR{n:09d}F")])
    zeilen = []
    for x in o:
        zeilen.append("      <wfs:member>")
        zeilen += x(4)
        zeilen.append("      </wfs:member>")
    # the second owner's objects only for every third sheet
    text = "\r\n".join(zeilen) + "\r\n"
    eins = re.sub(r"      <wfs:member>\r\n        <AX_(Anschrift|Person|Namensnummer) gml:id=\"DEBBGR\{n:09d\}[AMN]2\">.*?"
                  r"</wfs:member>\r\n", "", text, flags=re.S)
    return eins, text


def gross(mb, pfad):
    """A county of about `mb` megabytes: the sample's catalogue objects and one group per sheet."""
    eins, zwei = gruppe_vorlage()
    kopf = dokument(beispielobjekte()[:8], ende=False)
    kopf = [z for z in kopf if z.strip() != "</wfs:FeatureCollection>" and z.strip() != "</enthaelt>"]
    namen = ["Müller", "Schulze", "Weiß", "Krüger", "Lehmann", "Böhm", "Wagner", "Groß"]
    vornamen = ["Anna", "Bernd", "Clara", "Dieter", "Erika", "Frank", "Gerda", "Heinz"]
    ziel = mb * 1024 * 1024
    with open(pfad, "wb") as f:
        geschrieben = f.write(("\r\n".join(kopf) + "\r\n").encode("utf-8"))
        n = 0
        while geschrieben < ziel:
            n += 1
            gem = 3456 + n % 2
            m = (n - 1) // 2
            flur, zaehler = 1 + m // 5000, 1 + m % 5000
            x, y = 400000 + (n % 1000) * 50, 5700000 + (n // 1000) * 50
            werte = {"n": n, "hnr": n % 200 + 1, "blatt": n, "gemnr": gem, "flur": flur, "zaehler": zaehler,
                     "fkz": f"12{gem}{flur:03d}{zaehler:05d}______", "flaeche": 1200 + n % 500,
                     "name1": f"{namen[n % 8]}-{n}", "vorname1": vornamen[n % 8],
                     "name2": f"{namen[(n + 3) % 8]}-{n}", "vorname2": vornamen[(n + 5) % 8], "jahr": 40 + n % 60}
            for d in (0, 5, 15, 20, 30, 40, 45):
                werte[f"x{d}"] = f"{x + d}.000"
                werte[f"y{d}"] = f"{y + d}.000"
            geschrieben += f.write((zwei if n % 3 == 0 else eins).format(**werte).encode("utf-8"))
        fuss = "    </wfs:FeatureCollection>\r\n  </enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n"
        f.write(fuss.encode("utf-8"))


def exportobjekte():
    """The sample's objects and one case per branch of the GEOgraf export."""
    o = beispielobjekte()
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner))
    punkt = lambda gid, x, y: E("position", [E("gml:Point", [E("gml:pos", f"{x} {y}")],
                                               f'gml:id="{gid}_p" srsName="urn:adv:crs:{SRS}"')])
    # parcels with the denominators 0000, 0012 and 0a0b, each with a parcel-number label
    for gid, fkz, z in [("F04", "12345600100020000000", "20"), ("F05", "12345600100021001200", "21"),
                        ("F06", "123456001000220a0b__", "22")]:
        ax("AX_Flurstueck", f"DEBBEX0000000{gid}", [
            flaeche(f"DEBBEX0000000{gid}", SRS, rechteck(414000 + 50 * int(z), 5714000, 414040 + 50 * int(z), 5714030)),
            E("flurstueckskennzeichen", fkz), E("flurnummer", "1"),
            E("flurstuecksnummer", [E("AX_Flurstuecksnummer", [E("zaehler", z)])])])
    # labels: rotation in radians (older deliveries) and in degrees, alignments
    labels = [("T11", "F04", "0", "urn:adv:uom:rad", "zentrisch", "Basis", "1"),
              ("T12", "F05", "0.5", "urn:adv:uom:rad", "linksbündig", "Mitte", "1"),
              ("T13", "F06", "-0.25", "urn:adv:uom:rad", "rechtsbündig", "oben", "1"),
              ("T14", None, "0", "urn:adv:uom:grad", "zentrisch", "Mitte", None),
              ("T15", None, "30", "urn:adv:uom:grad", "linksbündig", "Basis", None),
              ("T16", None, "90", "urn:adv:uom:grad", "", "", None)]
    for i, (gid, f, dreh, uom, h, v, skal) in enumerate(labels):
        inner = [E("art", "PNR" if f else "HNR")]
        if not f:
            inner.append(E("schriftinhalt", f"Text {gid}"))
        inner.append(punkt(f"DEBBEX0000000{gid}", f"{414100 + 10 * i}.000", "5714050.000"))
        inner.append(E("drehwinkel", dreh, f'uom="{uom}"'))
        if h:
            inner += [E("horizontaleAusrichtung", h), E("vertikaleAusrichtung", v)]
        if skal:
            inner.append(E("skalierung", skal))
        if f:
            inner.append(href("dientZurDarstellungVon", f"DEBBEX0000000{f}"))
        ax("AP_PTO", f"DEBBEX0000000{gid}", inner)
    # three point kinds: survey, boundary (properties 0118 and 0151), building point
    ax("AX_Aufnahmepunkt", "DEBBEX0000000K11", [E("punktkennung", "334125714000101"), E("vermarkung_Marke", "1200")])
    ax("AX_PunktortAU", "DEBBEX0000000K12", [punkt("DEBBEX0000000K12", "414100.000", "5714000.000"),
                                             href("istTeilVon", "DEBBEX0000000K11")])
    ax("AX_Grenzpunkt", "DEBBEX0000000K21", [E("punktkennung", "334125714000201"), E("abmarkung_Marke", "1100"),
                                             E("sonstigeEigenschaft", "0118"), E("sonstigeEigenschaft", "0151")])
    ax("AX_PunktortTA", "DEBBEX0000000K22", [punkt("DEBBEX0000000K22", "414140.000", "5714000.000"),
                                             href("istTeilVon", "DEBBEX0000000K21")])
    ax("AX_BesondererGebaeudepunkt", "DEBBEX0000000K31", [E("punktkennung", "334125714000301"), E("art", "2100")])
    ax("AX_PunktortAG", "DEBBEX0000000K32", [punkt("DEBBEX0000000K32", "414140.000", "5714030.000"),
                                             href("istTeilVon", "DEBBEX0000000K31")])
    # a boundary line of two kinds
    ax("AX_BesondereFlurstuecksgrenze", "DEBBEX0000000B01", [E("artDerFlurstuecksgrenze", "7003 7106"),
        E("position", [E("gml:LineString", [E("gml:posList", "414100.000 5714000.000 414140.000 5714000.000")],
                         f'gml:id="DEBBEX0000000B01_l" srsName="urn:adv:crs:{SRS}"')])])
    return o


def lokale_punkte():
    """The sample and two point locations whose system (a local one) stands on gml:pos."""
    o = beispielobjekte()
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner))
    for k, (x, y) in enumerate([("349600.000", "5712000.000"), ("349610.000", "5712005.000")], 1):
        ax("AX_Aufnahmepunkt", f"DEBBLO000000K{k}1", [E("punktkennung", f"33412571400{k}101"), E("vermarkung_Marke", "1200")])
        ax("AX_PunktortAU", f"DEBBLO000000K{k}2", [
            E("position", [E("gml:Point", [E("gml:pos", f"{x} {y}", 'srsName="urn:adv:crs:LOKAL_Musterstadt"')],
                             f'gml:id="DEBBLO000000K{k}2_p"')]),
            href("istTeilVon", f"DEBBLO000000K{k}1")])
    return o


def neue_objektarten():
    """The sample and one object of each kind of geometry among the types the node file's
    generated part reads (scripts/make-knoten.py)."""
    o = beispielobjekte()
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner))
    punkt = lambda gid, x, y: E("position", [E("gml:Point", [E("gml:pos", f"{x} {y}")],
                                               f'gml:id="{gid}_p" srsName="urn:adv:crs:{SRS}"')])
    ax("AX_BesondereGebaeudelinie", "DEBBNE0000000L01", [E("beschaffenheit", "1000"), E("beschaffenheit", "2100"),
        E("position", [E("gml:LineString", [E("gml:posList", "412000.000 5712000.000 412010.000 5712000.000")],
                         f'gml:id="DEBBNE0000000L01_l" srsName="urn:adv:crs:{SRS}"')])])
    ax("AX_SonstigesBauwerkOderSonstigeEinrichtung", "DEBBNE0000000S01", [
        flaeche("DEBBNE0000000S01", SRS, rechteck(412020, 5712020, 412025, 5712024)),
        E("bauwerksfunktion", "1610"), E("name", "Carport")])
    ax("AX_SonstigesBauwerkOderSonstigeEinrichtung", "DEBBNE0000000S02", [
        punkt("DEBBNE0000000S02", "412030.000", "5712030.000"), E("bauwerksfunktion", "1780")])
    ax("AX_HistorischesFlurstueckALB", "DEBBNE0000000H01", [E("flurstueckskennzeichen", "12345600100099______"),
        E("flurnummer", "1"), E("amtlicheFlaeche", "512"), E("vorgaengerFlurstueckskennzeichen", "12345600100098______"),
        E("vorgaengerFlurstueckskennzeichen", "12345600100097______")])
    ax("AX_GeoreferenzierteGebaeudeadresse", "DEBBNE0000000A01", [punkt("DEBBNE0000000A01", "412005.000", "5712005.000"),
        E("land", "12"), E("regierungsbezirk", "0"), E("kreis", "60"), E("gemeinde", "020"), E("ortsteil", "00"),
        E("strassenschluessel", "01234"), E("hausnummer", "7")])
    ax("AX_Wohnplatz", "DEBBNE0000000W01", [punkt("DEBBNE0000000W01", "412500.000", "5712500.000"), E("name", "Ausbau")])
    return o


def linienobjekte():
    """The sample and line objects of tables other than the pipelines and boundaries: a building
    line, a wall of two curve segments (a table whose objects may also be areas) and a
    groyne in a water; beside them a structure that is a point and draws nothing."""
    o = beispielobjekte()
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner))
    def linie(gid, *segmente):
        segs = [E("gml:LineStringSegment", [E("gml:posList", " ".join(n))], 'interpolation="linear"') for n in segmente]
        return E("position", [E("gml:Curve", [E("gml:segments", segs)], f'gml:id="{gid}_l" srsName="urn:adv:crs:{SRS}"')])
    ax("AX_BesondereGebaeudelinie", "DEBBLI0000000L01", [E("beschaffenheit", "1000"),
        linie("DEBBLI0000000L01", ["412000.000", "5712000.000", "412010.000", "5712000.000"])])
    ax("AX_SonstigesBauwerkOderSonstigeEinrichtung", "DEBBLI0000000S01", [
        linie("DEBBLI0000000S01", ["412100.000", "5712100.000", "412110.000", "5712100.000"],
              ["412110.000", "5712100.000", "412110.000", "5712108.000"]), E("bauwerksfunktion", "1740")])
    ax("AX_SonstigesBauwerkOderSonstigeEinrichtung", "DEBBLI0000000S02", [
        E("position", [E("gml:Point", [E("gml:pos", "412120.000 5712120.000")],
                         f'gml:id="DEBBLI0000000S02_p" srsName="urn:adv:crs:{SRS}"')]), E("bauwerksfunktion", "1780")])
    ax("AX_BauwerkImGewaesserbereich", "DEBBLI0000000G01", [E("bauwerksfunktion", "2030"),
        linie("DEBBLI0000000G01", ["412200.000", "5712200.000", "412230.000", "5712240.000"])])
    return o


def bezugsstrich(p=""):
    """The sample and a narrow parcel whose number stands outside it: the number's label
    (AP_PTO) and its leader (AP_LPO) both present the parcel. The leader's coordinates carry
    decimals that are no binary fractions, so that their spellings can be varied. Beside it
    a street name set along a line (AP_LTO), a presentation object of another kind whose
    position is a line; the shipped node file does not read that type."""
    o = beispielobjekte(p=p)
    q = lambda n: p + n
    ax = lambda typ, gid, inner: o.append(obj(typ, gid, inner, p))
    streifen = [("L", ["412500.000", "5712500.000", "412504.000", "5712500.000", "412504.000", "5712530.000",
                       "412500.000", "5712530.000", "412500.000", "5712500.000"])]
    ax("AX_Flurstueck", "DEBBBZ0000000F21", [flaeche("DEBBBZ0000000F21", SRS, streifen, p=p),
        E(q("flurstueckskennzeichen"), "12345600100030______"), E(q("flurnummer"), "1"),
        E(q("flurstuecksnummer"), [E(q("AX_Flurstuecksnummer"), [E(q("zaehler"), "30")])])])
    ax("AP_PTO", "DEBBBZ0000000T21", [E(q("art"), "ZAE_NEN"),
        E(q("position"), [E("gml:Point", [E("gml:pos", "412513.500 5712522.000")],
                            f'gml:id="DEBBBZ0000000T21_p" srsName="urn:adv:crs:{SRS}"')]),
        E(q("drehwinkel"), "0", 'uom="urn:adv:uom:rad"'), E(q("horizontaleAusrichtung"), "zentrisch"),
        E(q("vertikaleAusrichtung"), "Basis"), E(q("skalierung"), "1"),
        href(q("dientZurDarstellungVon"), "DEBBBZ0000000F21")])
    ax("AP_LPO", "DEBBBZ0000000L21", [E(q("art"), "Pfeil"),
        E(q("position"), [E("gml:LineString", [E("gml:posList", "412502.942 5712515.318 412512.875 5712521.607")],
                            f'gml:id="DEBBBZ0000000L21_l" srsName="urn:adv:crs:{SRS}"')]),
        href(q("dientZurDarstellungVon"), "DEBBBZ0000000F21")])
    ax("AP_LTO", "DEBBBZ0000000S21", [E(q("art"), "Strasse"), E(q("schriftinhalt"), "Streifenweg"),
        E(q("position"), [E("gml:LineString", [E("gml:posList", "412470.000 5712490.000 412490.000 5712492.000 "
                                                               "412510.000 5712491.000")],
                            f'gml:id="DEBBBZ0000000S21_l" srsName="urn:adv:crs:{SRS}"')])])
    return o


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--gross":
        gross(int(sys.argv[2]), sys.argv[3])
        return
    schreiben(SAMPLES / "bestandsdatenauszug.xml", dokument(beispielobjekte()))
    schreiben(FIXTURES / "gid7_lf.xml", dokument(beispielobjekte()), crlf=False)
    schreiben(FIXTURES / "adv_featuremember.xml",
              dokument(beispielobjekte(srs="ETRS89_UTM33", p="adv:"), wrapper="gml:featureMember", p="adv:"))
    schreiben(FIXTURES / "featuremember.xml", dokument(beispielobjekte(), wrapper="gml:featureMember"))
    # the sample with every NAS element prefixed, the header included
    schreiben(FIXTURES / "adv_praefix.xml", dokument(beispielobjekte(p="adv:"), p="adv:"))
    schreiben(FIXTURES / "lokale_punkte.xml", dokument(lokale_punkte()))
    # the same from a producer that declares no height system
    schreiben(FIXTURES / "lokale_punkte_ohne_hoehe.xml", dokument(lokale_punkte(), hoehe=None))
    schreiben(FIXTURES / "neue_objektarten.xml", dokument(neue_objektarten()))
    schreiben(FIXTURES / "polygonpatches.xml", dokument(beispielobjekte(patches=True), wrapper="gml:featureMember"))
    schreiben(ROOT / "tests" / "data" / "mainwindow" / "zwei_eigentuemer.xml",
              dokument(beispielobjekte(zweiter_eigentuemer=True, flur7="3")))
    export = ROOT / "tests" / "data" / "exchange" / "nasexport"
    export.mkdir(parents=True, exist_ok=True)
    schreiben(export / "export_faelle.xml", dokument(exportobjekte()))
    schreiben(export / "linienobjekte.xml", dokument(linienobjekte()))
    # a parcel-number label with its leader, in the form of the sample (GeoInfoDok 7, CR LF)
    # and as GeoInfoDok 6 writes it (gml:featureMember, every element prefixed, LF)
    schreiben(export / "bezugsstrich.xml", dokument(bezugsstrich()))
    schreiben(export / "bezugsstrich_gid6.xml",
              dokument(bezugsstrich(p="adv:"), wrapper="gml:featureMember", p="adv:",
                       namensraum="http://www.adv-online.de/namespaces/adv/gid/6.0"), crlf=False)
    # The forms that differ from the sample in a few lines only (cut off, a doubled id, an
    # unknown reference system) are made from the sample by the tests themselves.
    # bad input
    schreiben(FIXTURES / "kein_nas.xml", ['<?xml version="1.0" encoding="UTF-8"?>', "<kml><Document/></kml>"])
    objekte = beispielobjekte()
    kaputt = lambda ind: ["  " * ind + '<AX_Gebaeude gml:id="DEBBAL0000000G09">',
                          "  " * ind + "  <gebaeudefunktion>1000</gebaeudefunktion>",
                          "  " * ind + "  <name>ohne Ende"]
    schreiben(FIXTURES / "kaputtes_objekt.xml", dokument(objekte[:5] + [kaputt] + objekte[5:]))
    fremd = obj("AX_Phantasieobjekt", "DEBBAL0000000X01", [E("bezeichnung", "gibt es nicht")])
    schreiben(FIXTURES / "unbekannte_objektart.xml", dokument(objekte[:3] + [fremd, fremd] + objekte[3:]))
    lol = ['<!DOCTYPE AX_Bestandsdatenauszug [', ' <!ENTITY lol "lol">',
           ' <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">',
           ' <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">',
           ' <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">',
           ' <!ENTITY lol9 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">', ']>']
    bomb = obj("AX_Person", "DEBBAL0000000M09", [E("nachnameOderFirma", "&lol9;")])
    schreiben(FIXTURES / "billion_laughs.xml", dokument([bomb] + objekte[:3], kopf_extra=lol))


if __name__ == "__main__":
    main()
