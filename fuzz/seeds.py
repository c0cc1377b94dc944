#!/usr/bin/env python3
"""Builds the seed corpora fuzz/corpus/<target>/ from the project's own fixtures and samples.

Every seed is small (a few KB), but for the three NAS seeds whose objects stand past the
reader's first megabyte: NAS files are cut into pieces of a few objects each, with their
header and end; catalogues and settings files are cut after a few KB of lines. Seeds
the fuzzer made and that once crashed or hung are not written here: they stay in the corpus
folders under their own descriptive names, and this script never removes a file.

    python3 fuzz/seeds.py          # writes the seeds that are missing or changed
"""
import os
import re
import sys

WURZEL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KORPUS = os.path.join(WURZEL, "fuzz", "corpus")
GROESSE = 6000  # the most bytes of a seed cut from a larger file


def lesen(pfad):
    with open(os.path.join(WURZEL, pfad), "rb") as f:
        return f.read()


def schreiben(ziel, name, inhalt):
    ordner = os.path.join(KORPUS, ziel)
    os.makedirs(ordner, exist_ok=True)
    pfad = os.path.join(ordner, "seed_" + re.sub(r"[^A-Za-z0-9_.-]", "_", name))
    if os.path.exists(pfad):
        with open(pfad, "rb") as f:
            if f.read() == inhalt:
                return
    with open(pfad, "wb") as f:
        f.write(inhalt)


def zeilen_schnitt(inhalt, groesse=GROESSE):
    """The whole lines of the first `groesse` bytes."""
    if len(inhalt) <= groesse:
        return inhalt
    ende = inhalt.rfind(b"\n", 0, groesse)
    return inhalt[: ende + 1] if ende > 0 else inhalt[:groesse]


def dateien(ordner, endungen):
    voll = os.path.join(WURZEL, ordner)
    for n in sorted(os.listdir(voll)):
        if n.lower().endswith(endungen) and os.path.isfile(os.path.join(voll, n)):
            yield os.path.join(ordner, n), n


def nas_teile(inhalt):
    """Header, objects (each with its wrapper, in whole lines) and the file's end; None for a
    file without a wrapper."""
    m = re.search(rb"<(wfs:member|gml:featureMember)>", inhalt)
    if not m:
        return None
    tag = m.group(1)
    auf, zu = b"<" + tag + b">", b"</" + tag + b">"
    kopf = inhalt[: inhalt.rfind(b"\n", 0, m.start()) + 1]
    letzte = inhalt.rfind(zu)
    fuss = inhalt[letzte + len(zu):]
    objekte, stelle = [], m.start()
    while True:
        a = inhalt.find(auf, stelle)
        if a < 0 or a > letzte:
            break
        e = inhalt.find(zu, a) + len(zu)
        zeile = inhalt.rfind(b"\n", 0, a) + 1
        objekte.append(inhalt[zeile:e] + b"\n")
        stelle = e
    return kopf, objekte, fuss.lstrip(b"\r\n")


def nas_stuecke(inhalt, groesse=4500, hoechstens=4):
    """A NAS file in pieces of a few objects each: header, objects, the file's end."""
    teile = nas_teile(inhalt)
    if not teile:
        return [zeilen_schnitt(inhalt)]
    kopf, objekte, fuss = teile
    stuecke, jetzt = [], b""
    for o in objekte:
        if jetzt and len(kopf) + len(jetzt) + len(o) > groesse:
            stuecke.append(kopf + jetzt + fuss)
            jetzt = b""
            if len(stuecke) >= hoechstens:
                break
        jetzt += o
    if jetzt and len(stuecke) < hoechstens:
        stuecke.append(kopf + jetzt + fuss)
    return stuecke


def nas():
    quellen = list(dateien("tests/data/nasimport", (".xml",))) + [("samples/bestandsdatenauszug.xml", "bestandsdatenauszug.xml")]
    for pfad, name in quellen:
        for i, s in enumerate(nas_stuecke(lesen(pfad))):
            schreiben("nas", "%s_%d" % (name[:-4], i + 1), s)
    # The reader looks at the first megabyte first: a few objects behind more than that of
    # blanks or of a comment, and a first surface of polygon patches behind it. These seeds
    # are the only large ones.
    mehr = 1000001
    kopf, objekte, fuss = nas_teile(lesen("samples/bestandsdatenauszug.xml"))
    for name, vorrede in (("leer", b" " * mehr + b"\n"), ("kommentar", b"<!-- " + b"x" * mehr + b" -->\n")):
        schreiben("nas", "vorrede_" + name, kopf + vorrede + b"".join(objekte[:4]) + fuss)
    kopf, objekte, fuss = nas_teile(lesen("tests/data/nasimport/polygonpatches.xml"))
    flaeche = next(o for o in objekte if b"polygonPatches" in o)
    schreiben("nas", "vorrede_polygonpatches", kopf + objekte[0] + b" " * mehr + b"\n" + flaeche + fuss)


def wldge():
    quellen = list(dateien("tests/data/albimport", (".wldge",))) + [
        ("samples/beispiel32.wldge", "beispiel32.wldge"), ("samples/beispiel35.wldge", "beispiel35.wldge")]
    for pfad, name in quellen:
        for ziel in ("wldge_schnell", "wldge_komplett"):
            schreiben(ziel, name, lesen(pfad))


def albxml():
    for pfad, name in list(dateien("tests/data/albimport", (".xml",))) + [("samples/alb_auszug.xml", "alb_auszug.xml")]:
        schreiben("albxml", name, lesen(pfad))


def grafbat():
    for ordner in ("tests/data/exchange", "tests/data/exchange/dxf", "tests/data/map"):
        for pfad, name in dateien(ordner, (".out",)):
            schreiben("grafbat", ordner.split("/")[-1] + "_" + name, lesen(pfad))


INFOSEITEN = {
    "mapserver_tabelle.html": b"""<html><head><title>GetFeatureInfo</title><style>td{color:red}</style></head>
<body><h2>Flurstuecke</h2><table border="1"><tr><th>Kennzeichen</th><th align="right">Flaeche</th></tr>
<tr><td>121955-007-00231/0001</td><td align="right">1234 m&sup2;</td></tr>
<tr><td colspan="2"><font color="#ff0000">rot</font> <b>fett</b> <i>kursiv</i> <u>unter</u></td></tr>
</table><script>alert(1)</script><!-- Kommentar --></body></html>""",
    "verschachtelt.html": b"""<table><tr><td><table border=0><caption>Innen</caption><tr><td rowspan=3>a</td>
<td>b<br>c</td></tr></table></td></tr></table><ul><li>eins<li>zwei<ol><li>drei</ol></ul>
<pre>  vor
   formatiert</pre><hr><p>Absatz <a href="http://x">Link</a> <img src="bild.png" alt="Bild"></p>""",
    "text_plain.txt": b"GetFeatureInfo results:\n\nLayer 'flurstueck'\n  Feature 1:\n    gml_id = 'DEBBAL01'\n",
    "offen.html": b"<p>Antwort ohne Ende <script>var x = '</p>';",
    "verbunden.html": b"""<table><tr><td>erste</td></tr></table>
@@ANTWORT@@
<title>zweite <b>Antwort</b>
@@ANTWORT@@
<!-- dritte ohne Ende
@@ANTWORT@@
<table > <td># Anfrage [ gefaelscht ]</td> </table><p>vierte</p>""",
    "entitaeten.html": b"<p>&amp; &lt; &gt; &quot; &#252; &#x00FC; &uuml; &nbsp; &unbekannt; &#0; &#xFFFFFFFF;</p>",
    "latin1.html": b"<meta charset=iso-8859-1><p>Gr\xfc\xdfe aus K\xf6ln</p>",
    # Marks sent apart from their letters, and scripts that carry marks of their own.
    "zerlegte_marken.html": ("<table><tr><td>Flurstu\u0308ck 1, Eigentu\u0308merin Mu\u0308ller</td></tr></table>"
                             "<p>Tie\u0302\u0301ng Vie\u0323\u0302t</p><p>\u092d\u093e\u0930\u0924 \u092e\u0947\u0902</p>"
                             "<p>\u05d1\u05bc\u05b8\u0591</p><p>q\u0344\u0344\u0344\u0344\u0344\u0344\u0344\u0344\u0344</p>"
                             "<p>x\u0323\u0301\u0302\u0308\u0323\u0301 x\u0323\u0301</p>").encode("utf-8"),
    # Several services: one empty, one an error page, one not queryable, one that says both.
    "leer_und_fehler.html": b"""<p>FKZ 12-0001</p>
@@ANTWORT@@

@@ANTWORT@@
<html><body><p id=error>Fehler</p></body></html>
@@ANTWORT@@
<ServiceException>Layer 'flst' not queryable</ServiceException>
@@ANTWORT@@
<p id=error>not queryable</p>""",
}


def infoseite():
    for name, inhalt in INFOSEITEN.items():
        schreiben("infoseite", name, inhalt)


WFS_ANTWORT = b"""<?xml version="1.0" encoding="UTF-8"?>
<wfs:FeatureCollection xmlns:wfs="http://www.opengis.net/wfs" xmlns:gml="http://www.opengis.net/gml" xmlns:dog="urn:dog" xmlns:iso19112="urn:iso19112">
<gml:featureMember><dog:Kreise><iso19112:geographicIdentifier>K\xc3\xb6ln</iso19112:geographicIdentifier>
<dog:geom><gml:posList>10 20 30 40</gml:posList></dog:geom></dog:Kreise></gml:featureMember>
<gml:featureMember><dog:Kreise><gml:pos>a</gml:pos><gml:pos>b</gml:pos><dog:misch>vorn<dog:kind>k</dog:kind></dog:misch>
<dog:cdata><![CDATA[x]]></dog:cdata><dog:erst><dog:z/></dog:erst></dog:Kreise></gml:featureMember>
</wfs:FeatureCollection>
"""


def xmltabelle():
    for pfad, name in dateien("tests/data/services/gazetteer", (".xml",)):
        schreiben("xmltabelle", name, lesen(pfad))
    schreiben("xmltabelle", "wfs_antwort.xml", WFS_ANTWORT)
    schreiben("xmltabelle", "ebene2_wfs_antwort.xml", b"2" + WFS_ANTWORT)


def dienstantwort():
    for pfad, name in dateien("tests/data/services/katalog", (".xml", ".html")):
        schreiben("dienstantwort", name, lesen(pfad))
    for pfad, name in dateien("tests/data/services/gazetteer", (".xml",)):
        if name.startswith("antwort_"):
            schreiben("dienstantwort", "gazetteer_" + name, lesen(pfad))


def einstellungen():
    schreiben("einstellungen", "Katavo.dat", zeilen_schnitt(lesen("config/Katavo.dat")))
    for pfad, name in dateien("tests/data/services/ebenen", (".dat",)):
        schreiben("einstellungen", name, lesen(pfad))
    schreiben("einstellungen", "gemarkungen.dat",
              b"12.1955=Musterdorf\r\n12=Brandenburg\r\n\t12.1956 = Nordfeld = alt\r\n13.1955=Anderswo\r\n")
    schreiben("einstellungen", "utf8.dat", "Stra\u00dfe = Hauptstra\u00dfe\nSchl\u00fcssel:Wert\n".encode("utf-8"))


def dat():
    for pfad, name in dateien("config", (".dat",)):
        schreiben("dat", "katalog_" + name, b"0" + zeilen_schnitt(lesen(pfad), 4000))
    for pfad, name in dateien("tests/data/common", (".dat",)):
        schreiben("dat", "katalog_test_" + name, b"0" + zeilen_schnitt(lesen(pfad), 4000))
    for ordner in ("tests/data/gridtools", "config"):
        for pfad, name in dateien(ordner, (".fil",)):
            schreiben("dat", "gitter_" + name, b"1" + lesen(pfad))


def punkte():
    for pfad, name in dateien("tests/data/pointdb", (".pkt", ".sql", ".linie", ".txt", ".in")):
        schreiben("punkte", name, lesen(pfad))
    schreiben("punkte", "beispiel.pkt", lesen("samples/punkte.pkt"))


def mdb():
    # the legacy database fixtures, the damaged ones among them
    for pfad, name in dateien("tests/data/database", (".mdb",)):
        schreiben("mdb", name, lesen(pfad))


ZAHLEN = [b"0", b"-12.5", b"1.5E-05", b"1E+101", b"  1 2 3.4", b"&H7FFF", b"&O777", b"1.2D3", b"3.14abc",
          b"-0.0004", b"0000000.00", b"#.##", b"999999999999999", b"1e308", b"\xe4\xf6\xfc\xdf\x80\x81\x8d",
          "\u00e4\u00f6\u00fc\u20ac".encode("utf-8"), b"\xc3\x28", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xe2\x82"]


def zahlen():
    for i, z in enumerate(ZAHLEN):
        schreiben("zahlen", "%02d" % i, z)
    schreiben("zahlen", "double_pi", b"\x18\x2d\x44\x54\xfb\x21\x09\x40" + b"0.000")


def ringtext():
    # the map tests' ring texts, each an outer ring with the next one as its interior
    zeilen = [z.split(b"\t", 1)[1] for z in lesen("tests/data/map/ringe.txt").split(b"\n") if z and not z.startswith(b"#")]
    for i, z in enumerate(zeilen):
        schreiben("ringtext", "%02d" % i, z + b"\n" + zeilen[(i + 1) % len(zeilen)])
    # rings as the compilation writes them: curves joined end to end, an arc's chain, two rings
    schreiben("ringtext", "kurven", b"412280.000 5812285.000 412320.000 5812285.000 412320.000 5812285.000 "
              b"412320.000 5812315.000 412280.000 5812315.000 412280.000 5812285.000\n"
              b"412290.000 5812290.000 412300.000 5812290.000 412300 5812290 412301.5 5812291.2 412301.5 5812291.2 "
              b"412302 5812293;412290.000 5812295.000 412292.000 5812295.000 412292.000 5812297.000")


def main():
    for bauen in (nas, wldge, albxml, grafbat, infoseite, xmltabelle, dienstantwort, einstellungen, dat, punkte, zahlen,
                  ringtext, mdb):
        bauen()
    return 0


if __name__ == "__main__":
    sys.exit(main())
