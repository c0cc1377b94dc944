/*
 * Writes a synthetic NAS XML file by string concatenation, with no XML library and no random
 * values, so equal arguments give the same text. The small helpers return or append fragments,
 * Gruppe joins them into one linked set of objects, and Erzeugen puts such sets between a fixed
 * header and footer. Ids, coordinates, references and varying attributes all derive from the group
 * number, so groups need no shared state. Callers can extend a group by passing Erzeugen their own
 * function.
 */
#pragma once
// The generated NAS county of the benchmarks: groups of a parcel with its booking, sheet,
// owner, person, address, building, land use and label, written until the file has the
// size asked for.
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>
#include <string>

namespace bench {

// The number is padded to ten digits, so Id("F", 7) gives DEBBF0000000007. Objects of one group
// share n and differ only in `art`, so each kind of object needs its own letter.
inline std::string Id(const char* art, long long n)
{
    char b[32];
    std::snprintf(b, sizeof b, "DEBB%s%010lld", art, n);
    return b;
}

// Returns five corner points as "x y" pairs, counterclockwise from the lower left. The first point
// is repeated at the end because a GML ring must be closed.
inline std::string Rechteck(double x, double y, double b, double h)
{
    char t[256];
    std::snprintf(t, sizeof t, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", x, y, x + b, y, x + b, y + h, x, y + h, x, y);
    return t;
}

// The surface and its curve get the suffixes _s and _c, because a gml:id must be unique in the
// document and the object itself already carries the bare `id`.
inline std::string Flaeche(const std::string& id, const std::string& ring)
{
    return "<position>\r\n<gml:Surface gml:id=\"" + id + "_s\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:patches>\r\n"
           "<gml:PolygonPatch>\r\n<gml:exterior>\r\n<gml:Ring>\r\n<gml:curveMember>\r\n<gml:Curve gml:id=\"" + id +
           "_c\">\r\n<gml:segments>\r\n<gml:LineStringSegment interpolation=\"linear\">\r\n<gml:posList>" + ring +
           "</gml:posList>\r\n</gml:LineStringSegment>\r\n</gml:segments>\r\n</gml:Curve>\r\n</gml:curveMember>\r\n"
           "</gml:Ring>\r\n</gml:exterior>\r\n</gml:PolygonPatch>\r\n</gml:patches>\r\n</gml:Surface>\r\n</position>\r\n";
}

// Appends to `t` and keeps what is there. `inneres` goes in unescaped, so it must already be
// well-formed XML with its special characters escaped.
inline void Objekt(std::string& t, const std::string& typ, const std::string& id, const std::string& inneres)
{
    t += "<wfs:member>\r\n<" + typ + " gml:id=\"" + id + "\">\r\n<gml:identifier codeSpace=\"http://www.adv-online.de/\">urn:adv:oid:" +
         id + "</gml:identifier>\r\n<lebenszeitintervall>\r\n<AA_Lebenszeitintervall>\r\n<beginnt>2012-03-01T08:00:00Z</beginnt>\r\n"
         "</AA_Lebenszeitintervall>\r\n</lebenszeitintervall>\r\n" + inneres + "</" + typ + ">\r\n</wfs:member>\r\n";
}

// The target is built with the same urn:adv:oid: prefix that Objekt writes into gml:identifier, so
// a link resolves when both got the same Id.
inline std::string Ref(const char* rel, const std::string& ziel) { return std::string("<") + rel + " xlink:href=\"urn:adv:oid:" + ziel + "\"/>\r\n"; }

// One group: a parcel with its booking, sheet, owner, person, address, label, building,
// text presentation and land-use area.
inline void Gruppe(std::string& t, long long n, const std::string& ptoZusatz = {})
{
    // Groups lie on a grid of 1000 columns with a spacing of 50, wider than the 40 x 30 parcel, so
    // neighbours don't touch. Group 2345 has column 345 and row 2: x = 417250, y = 5700100.
    const double x = 400000 + (n % 1000) * 50.0, y = 5700000 + (n / 1000) * 50.0;
    char fkz[32];
    // Only five digits of n fit here, so groups 1 and 100001 get the same parcel number while
    // their object ids stay different.
    std::snprintf(fkz, sizeof fkz, "1234560010%05lld____", n % 100000);
    // From here on, objects are written before those that refer to them, so every link in the
    // group points backwards.
    Objekt(t, "AX_LagebezeichnungMitHausnummer", Id("H", n),
           "<lagebezeichnung>\r\n<AX_Lagebezeichnung>\r\n<verschluesselt>\r\n<AX_VerschluesselteLagebezeichnung>\r\n<land>12</land>\r\n"
           "<regierungsbezirk>0</regierungsbezirk>\r\n<kreis>60</kreis>\r\n<gemeinde>020</gemeinde>\r\n<lage>01234</lage>\r\n"
           "</AX_VerschluesselteLagebezeichnung>\r\n</verschluesselt>\r\n</AX_Lagebezeichnung>\r\n</lagebezeichnung>\r\n<hausnummer>" +
               std::to_string(n % 200 + 1) + "</hausnummer>\r\n");
    // Same formula as the house number of the location above, running from 1 to 200: group 199
    // gives 200, group 200 gives 1.
    Objekt(t, "AX_Anschrift", Id("A", n),
           "<ort_Post>Musterstadt</ort_Post>\r\n<postleitzahlPostzustellung>12345</postleitzahlPostzustellung>\r\n<strasse>Lindenallee</strasse>\r\n"
           "<hausnummer>" + std::to_string(n % 200 + 1) + "</hausnummer>\r\n");
    Objekt(t, "AX_Person", Id("M", n),
           "<nachnameOderFirma>Müller-" + std::to_string(n) + "</nachnameOderFirma>\r\n<vorname>Anna</vorname>\r\n<anrede>1000</anrede>\r\n" +
               Ref("hat", Id("A", n)));
    Objekt(t, "AX_Buchungsblatt", Id("B", n),
           "<buchungsblattkennzeichen>1212340" + std::to_string(n) + "</buchungsblattkennzeichen>\r\n<buchungsblattbezirk>\r\n"
           "<AX_Buchungsblattbezirk_Schluessel>\r\n<land>12</land>\r\n<bezirk>1234</bezirk>\r\n</AX_Buchungsblattbezirk_Schluessel>\r\n"
           "</buchungsblattbezirk>\r\n<buchungsblattnummerMitBuchstabenerweiterung>" + std::to_string(n) +
               "</buchungsblattnummerMitBuchstabenerweiterung>\r\n<blattart>1000</blattart>\r\n");
    Objekt(t, "AX_Buchungsstelle", Id("S", n),
           "<buchungsart>1100</buchungsart>\r\n<laufendeNummer>1</laufendeNummer>\r\n" + Ref("istBestandteilVon", Id("B", n)));
    Objekt(t, "AX_Namensnummer", Id("N", n),
           "<laufendeNummerNachDIN1421>0001</laufendeNummerNachDIN1421>\r\n<eigentuemerart>1100</eigentuemerart>\r\n" +
               Ref("istBestandteilVon", Id("B", n)) + Ref("benennt", Id("M", n)));
    // The stated area of 1200 is the 40 x 30 of the rectangle; change both together.
    Objekt(t, "AX_Flurstueck", Id("F", n),
           Flaeche(Id("F", n), Rechteck(x, y, 40, 30)) + "<amtlicheFlaeche>1200</amtlicheFlaeche>\r\n<flurstueckskennzeichen>" + fkz +
               "</flurstueckskennzeichen>\r\n<gemarkung>\r\n<AX_Gemarkung_Schluessel>\r\n<land>12</land>\r\n<gemarkungsnummer>3456"
               "</gemarkungsnummer>\r\n</AX_Gemarkung_Schluessel>\r\n</gemarkung>\r\n<flurnummer>1</flurnummer>\r\n"
               "<gemeindezugehoerigkeit>\r\n<AX_Gemeindekennzeichen>\r\n<land>12</land>\r\n<regierungsbezirk>0</regierungsbezirk>\r\n"
               "<kreis>60</kreis>\r\n<gemeinde>020</gemeinde>\r\n</AX_Gemeindekennzeichen>\r\n</gemeindezugehoerigkeit>\r\n" +
               Ref("istGebucht", Id("S", n)) + Ref("weistAuf", Id("H", n)));
    // Spans 5 to 15 from the parcel's corner in both directions, so it lies inside the parcel.
    Objekt(t, "AX_Gebaeude", Id("G", n),
           Flaeche(Id("G", n), Rechteck(x + 5, y + 5, 10, 10)) + "<gebaeudefunktion>1000</gebaeudefunktion>\r\n" + Ref("zeigtAuf", Id("H", n)));
    Objekt(t, "AX_Wohnbauflaeche", Id("W", n), Flaeche(Id("W", n), Rechteck(x, y, 40, 30)) + "<artDerBebauung>1000</artDerBebauung>\r\n");
    char pos[96];
    // The middle of the 40 x 30 parcel, for group 1 the point 400070.000 5700015.000.
    std::snprintf(pos, sizeof pos, "%.3f %.3f", x + 20, y + 15);
    // `ptoZusatz` must hold complete elements, since it is placed between the position and the
    // reference.
    Objekt(t, "AP_PTO", Id("T", n),
           "<schriftinhalt>" + std::to_string(n % 100000) + "</schriftinhalt>\r\n<art>ZAE_NEN</art>\r\n<position>\r\n<gml:Point gml:id=\"" +
               Id("T", n) + "_p\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:pos>" + pos + "</gml:pos>\r\n</gml:Point>\r\n</position>\r\n" +
               ptoZusatz + Ref("dientZurDarstellungVon", Id("F", n)));
}

// Writes groups 1, 2, ... until the file has `bytes` bytes.
inline bool Erzeugen(const QString& pfad, long long bytes,
              const std::function<void(std::string&, long long)>& gruppe = [](std::string& t, long long n) { Gruppe(t, n); })
{
    // Binary mode keeps the \r\n as written, so the byte count below matches the file.
    std::FILE* f = std::fopen(QFile::encodeName(pfad).constData(), "wb");
    if (!f)
        return false;
    const std::string kopf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
        "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:wfs=\"http://www.opengis.net/wfs/2.0\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://www.adv-online.de/namespaces/adv/gid/7.1 "
        "NAS-Operationen.xsd\">\r\n<koordinatenangaben>\r\n<AA_Koordinatenreferenzsystemangaben>\r\n<crs xlink:href=\"urn:adv:crs:ETRS89_UTM33\"/>\r\n"
        "<standard>true</standard>\r\n</AA_Koordinatenreferenzsystemangaben>\r\n</koordinatenangaben>\r\n<enthaelt>\r\n<wfs:FeatureCollection>\r\n";
    std::fwrite(kopf.data(), 1, kopf.size(), f);
    long long geschrieben = static_cast<long long>(kopf.size());
    std::string t;
    // The size is tested before each group, so the file ends with a whole group and exceeds
    // `bytes` by part of a group plus the footer. `gruppe` must append something, or the count
    // never grows and the loop doesn't end.
    for (long long n = 1; geschrieben < bytes; ++n) {
        t.clear();
        gruppe(t, n);
        std::fwrite(t.data(), 1, t.size(), f);
        geschrieben += static_cast<long long>(t.size());
    }
    const std::string fuß = "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    std::fwrite(fuß.data(), 1, fuß.size(), f);
    // fclose writes out what is still buffered, so an error at that point also gives false.
    return std::fclose(f) == 0;
}

}  // namespace bench
