#!/usr/bin/env python3
"""Writes the Word layout templates of the map extract, config/Auszug_Layout*.docx, and the
test template tests/data/output/Auszug_Test.docx.

Each template holds a title, the word "Bitmap" where the map picture goes and the
placeholders "amtlicherMaßstab#", "Liegenschaftskarte#", "AzgVom#" and "FlstBez#". In the
A4 landscape template "amtlicherMaßstab#" is split over two runs of different formatting,
as Word itself often stores an edited word. The test template has "Bitmap" inside a longer
word in other letter case, a second "Bitmap", placeholders twice in one paragraph and one
in the page header.

Only the standard library is used; the files are byte-for-byte reproducible (fixed time
stamps)."""

import os
import sys
import zipfile
from xml.sax.saxutils import escape

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
DATUM = (2024, 1, 1, 0, 0, 0)

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
%s</Types>
"""
HEADER_TYPE = '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>\n'

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>
"""

DOC_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
%s</Relationships>
"""
HEADER_REL = '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>\n'

STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="%s">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans" w:cs="Liberation Sans"/><w:sz w:val="20"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Normal"/></w:style>
</w:styles>
""" % W


def run(text, bold=False, size=None):
    rpr = ""
    if bold or size:
        rpr = "<w:rPr>%s%s</w:rPr>" % ("<w:b/>" if bold else "", '<w:sz w:val="%d"/>' % size if size else "")
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (rpr, escape(text))


def para(*runs, center=False):
    ppr = '<w:pPr><w:jc w:val="center"/></w:pPr>' if center else ""
    return "<w:p>%s%s</w:p>" % (ppr, "".join(runs))


def document(titel, teile, sect, kopf=False):
    header_ref = '<w:headerReference w:type="default" r:id="rId2"/>' if kopf else ""
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<w:document xmlns:w="%s" xmlns:r="%s" xmlns:wp="%s"><w:body>' % (W, R, WP)
            + para(run(titel, bold=True, size=32), center=True)
            + "".join(teile)
            + "<w:sectPr>%s%s</w:sectPr></w:body></w:document>\n" % (header_ref, sect))


def sect(breite_cm, hoehe_cm, quer):
    tw = lambda cm: round(cm * 1440 / 2.54)
    orient = ' w:orient="landscape"' if quer else ""
    return ('<w:pgSz w:w="%d" w:h="%d"%s/><w:pgMar w:top="567" w:right="567" w:bottom="567" w:left="567" '
            'w:header="567" w:footer="567" w:gutter="0"/>' % (tw(breite_cm), tw(hoehe_cm), orient))


def schreiben(pfad, dokument, kopf=None):
    os.makedirs(os.path.dirname(pfad), exist_ok=True)
    teile = [
        ("[Content_Types].xml", CONTENT_TYPES % (HEADER_TYPE if kopf else "")),
        ("_rels/.rels", ROOT_RELS),
        ("word/_rels/document.xml.rels", DOC_RELS % (HEADER_REL if kopf else "")),
        ("word/styles.xml", STYLES),
        ("word/document.xml", dokument),
    ]
    if kopf:
        teile.append(("word/header1.xml", kopf))
    tmp = pfad + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, inhalt in teile:
            info = zipfile.ZipInfo(name, DATUM)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, inhalt.encode("utf-8"))
    os.replace(tmp, pfad)


def vorlage(format_name, breite, hoehe, quer, geteilt):
    if geteilt:
        massstab = para(run("Maßstab: "), run("amtlicher", bold=True), run("Maßstab#"))
    else:
        massstab = para(run("Maßstab: amtlicherMaßstab#"))
    teile = [
        para(run("Bitmap"), center=True),
        massstab,
        para(run("Quelle: Liegenschaftskarte#")),
        para(run("Auszug vom: AzgVom#")),
        para(run("Flurstück: FlstBez#")),
        para(run("Kartenauszug %s" % format_name, size=14)),
    ]
    return document("Auszug aus der Liegenschaftskarte", teile, sect(breite, hoehe, quer))


def main():
    wurzel = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for name, fmt, b, h, quer, geteilt in [
        ("Auszug_LayoutA4_hoch.docx", "A4 hoch", 21, 29.7, False, False),
        ("Auszug_LayoutA4_quer.docx", "A4 quer", 29.7, 21, True, True),
        ("Auszug_LayoutA3_hoch.docx", "A3 hoch", 29.7, 42, False, False),
        ("Auszug_LayoutA3_quer.docx", "A3 quer", 42, 29.7, True, False),
    ]:
        schreiben(os.path.join(wurzel, "config", name), vorlage(fmt, b, h, quer, geteilt))

    kopf = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:hdr xmlns:w="%s">%s</w:hdr>\n'
            % (W, para(run("Kopf vom "), run("Azg", bold=True), run("Vom#"))))
    teile = [
        para(run("Die Kartenbit"), run("MAP", bold=True), run("bild-Stelle")),
        para(run("Bitmap zwei")),
        para(run("Maßstab AMTLICHERMAßSTAB# / amtlicherMaßstab# und "), run("amtlicherMaß"), run("stab#")),
        para(run("Quelle: Liegenschaftskarte#")),
        para(run("Datum: AzgVom#")),
        para(run("Flurstück: FlstBez#")),
    ]
    schreiben(os.path.join(wurzel, "tests", "data", "output", "Auszug_Test.docx"),
              document("Testvorlage", teile, sect(21, 29.7, False), kopf=True), kopf=kopf)


if __name__ == "__main__":
    sys.exit(main())
