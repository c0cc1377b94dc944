#pragma once
// The export cases' delivery with a height-only location: the survey point K11, whose place
// is its location K12, gets a second location holding its height alone, a gml:Point in the
// height system, as deliveries write it (with srsDimension="1") or as older ones do
// (without). The point's record in the GRAFBAT file carries that height.
#include <QByteArray>
#include <QFile>
#include "support/pfade.h"

inline const char* const kHöhenortOhneDimension = "<gml:Point gml:id=\"DEBBEX0000000K13_p\" srsName=\"urn:adv:crs:DE_DHHN2016_NH\">";
inline const char* const kHöhenortMitDimension =
    "<gml:Point gml:id=\"DEBBEX0000000K13_p\" srsName=\"urn:adv:crs:DE_DHHN2016_NH\" srsDimension=\"1\">";

inline QByteArray MitHöhenort(bool mitDimension)
{
    QFile f(Testdaten("/exchange/nasexport/export_faelle.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = f.readAll();
    const QByteArray nl = text.contains("\r\n") ? "\r\n" : "\n";
    // after the member of K12
    const qsizetype k12 = text.indexOf("<AX_PunktortAU gml:id=\"DEBBEX0000000K12\">");
    const QByteArray ende = "</wfs:member>" + nl;
    const qsizetype nach = k12 < 0 ? -1 : text.indexOf(ende, k12);
    if (nach < 0)
        return {};
    const QList<QByteArray> ort = {
        "      <wfs:member>",
        "        <AX_PunktortAU gml:id=\"DEBBEX0000000K13\">",
        "          <gml:identifier codeSpace=\"http://www.adv-online.de/\">urn:adv:oid:DEBBEX0000000K13</gml:identifier>",
        "          <position>",
        QByteArray("            ") + (mitDimension ? kHöhenortMitDimension : kHöhenortOhneDimension),
        "              <gml:pos>45.25</gml:pos>",
        "            </gml:Point>",
        "          </position>",
        "          <istTeilVon xlink:href=\"urn:adv:oid:DEBBEX0000000K11\"/>",
        "        </AX_PunktortAU>",
        "      </wfs:member>",
    };
    return text.insert(nach + ende.size(), ort.join(nl) + nl);
}
