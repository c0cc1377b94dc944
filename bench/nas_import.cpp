// NAS import against GDAL: generates a NAS file of the given size (MB, default 1024) with a
// mix of parcels, buildings, bookings, owners, addresses, labels and land use, imports it
// with our reader and with `ogr2ogr -f SQLite`, and prints the time ratio and our peak
// memory (after a file of an eighth of the size and after the whole file: flat memory
// means both are about the same).
//
//   bench_nas_import [MB] [--ohne-gdal]
//   bench_nas_import [MB] --datei PFAD    (only our import of PFAD, generated there first
//                                          when missing: for profiling one run)
#include "common/global.h"
#include "nasimport/naseinlesen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

long SpitzenspeicherMB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

std::string Id(const char* art, long long n)
{
    char b[32];
    std::snprintf(b, sizeof b, "DEBB%s%010lld", art, n);
    return b;
}

std::string Rechteck(double x, double y, double b, double h)
{
    char t[256];
    std::snprintf(t, sizeof t, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", x, y, x + b, y, x + b, y + h, x, y + h, x, y);
    return t;
}

std::string Flaeche(const std::string& id, const std::string& ring)
{
    return "<position>\r\n<gml:Surface gml:id=\"" + id + "_s\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:patches>\r\n"
           "<gml:PolygonPatch>\r\n<gml:exterior>\r\n<gml:Ring>\r\n<gml:curveMember>\r\n<gml:Curve gml:id=\"" + id +
           "_c\">\r\n<gml:segments>\r\n<gml:LineStringSegment interpolation=\"linear\">\r\n<gml:posList>" + ring +
           "</gml:posList>\r\n</gml:LineStringSegment>\r\n</gml:segments>\r\n</gml:Curve>\r\n</gml:curveMember>\r\n"
           "</gml:Ring>\r\n</gml:exterior>\r\n</gml:PolygonPatch>\r\n</gml:patches>\r\n</gml:Surface>\r\n</position>\r\n";
}

void Objekt(std::string& t, const std::string& typ, const std::string& id, const std::string& inneres)
{
    t += "<wfs:member>\r\n<" + typ + " gml:id=\"" + id + "\">\r\n<gml:identifier codeSpace=\"http://www.adv-online.de/\">urn:adv:oid:" +
         id + "</gml:identifier>\r\n<lebenszeitintervall>\r\n<AA_Lebenszeitintervall>\r\n<beginnt>2012-03-01T08:00:00Z</beginnt>\r\n"
         "</AA_Lebenszeitintervall>\r\n</lebenszeitintervall>\r\n" + inneres + "</" + typ + ">\r\n</wfs:member>\r\n";
}

std::string Ref(const char* rel, const std::string& ziel) { return std::string("<") + rel + " xlink:href=\"urn:adv:oid:" + ziel + "\"/>\r\n"; }

// One group: a parcel with its booking, sheet, owner, person, address, label, building,
// text presentation and land-use area.
void Gruppe(std::string& t, long long n)
{
    const double x = 400000 + (n % 1000) * 50.0, y = 5700000 + (n / 1000) * 50.0;
    char fkz[32];
    std::snprintf(fkz, sizeof fkz, "1234560010%05lld____", n % 100000);
    Objekt(t, "AX_LagebezeichnungMitHausnummer", Id("H", n),
           "<lagebezeichnung>\r\n<AX_Lagebezeichnung>\r\n<verschluesselt>\r\n<AX_VerschluesselteLagebezeichnung>\r\n<land>12</land>\r\n"
           "<regierungsbezirk>0</regierungsbezirk>\r\n<kreis>60</kreis>\r\n<gemeinde>020</gemeinde>\r\n<lage>01234</lage>\r\n"
           "</AX_VerschluesselteLagebezeichnung>\r\n</verschluesselt>\r\n</AX_Lagebezeichnung>\r\n</lagebezeichnung>\r\n<hausnummer>" +
               std::to_string(n % 200 + 1) + "</hausnummer>\r\n");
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
    Objekt(t, "AX_Flurstueck", Id("F", n),
           Flaeche(Id("F", n), Rechteck(x, y, 40, 30)) + "<amtlicheFlaeche>1200</amtlicheFlaeche>\r\n<flurstueckskennzeichen>" + fkz +
               "</flurstueckskennzeichen>\r\n<gemarkung>\r\n<AX_Gemarkung_Schluessel>\r\n<land>12</land>\r\n<gemarkungsnummer>3456"
               "</gemarkungsnummer>\r\n</AX_Gemarkung_Schluessel>\r\n</gemarkung>\r\n<flurnummer>1</flurnummer>\r\n"
               "<gemeindezugehoerigkeit>\r\n<AX_Gemeindekennzeichen>\r\n<land>12</land>\r\n<regierungsbezirk>0</regierungsbezirk>\r\n"
               "<kreis>60</kreis>\r\n<gemeinde>020</gemeinde>\r\n</AX_Gemeindekennzeichen>\r\n</gemeindezugehoerigkeit>\r\n" +
               Ref("istGebucht", Id("S", n)) + Ref("weistAuf", Id("H", n)));
    Objekt(t, "AX_Gebaeude", Id("G", n),
           Flaeche(Id("G", n), Rechteck(x + 5, y + 5, 10, 10)) + "<gebaeudefunktion>1000</gebaeudefunktion>\r\n" + Ref("zeigtAuf", Id("H", n)));
    Objekt(t, "AX_Wohnbauflaeche", Id("W", n), Flaeche(Id("W", n), Rechteck(x, y, 40, 30)) + "<artDerBebauung>1000</artDerBebauung>\r\n");
    char pos[96];
    std::snprintf(pos, sizeof pos, "%.3f %.3f", x + 20, y + 15);
    Objekt(t, "AP_PTO", Id("T", n),
           "<schriftinhalt>" + std::to_string(n % 100000) + "</schriftinhalt>\r\n<art>ZAE_NEN</art>\r\n<position>\r\n<gml:Point gml:id=\"" +
               Id("T", n) + "_p\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:pos>" + pos + "</gml:pos>\r\n</gml:Point>\r\n</position>\r\n" +
               Ref("dientZurDarstellungVon", Id("F", n)));
}

bool Erzeugen(const QString& pfad, long long bytes)
{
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
    for (long long n = 1; geschrieben < bytes; ++n) {
        t.clear();
        Gruppe(t, n);
        std::fwrite(t.data(), 1, t.size(), f);
        geschrieben += static_cast<long long>(t.size());
    }
    const std::string fuß = "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    std::fwrite(fuß.data(), 1, fuß.size(), f);
    return std::fclose(f) == 0;
}

double UnserImport(const QString& datei, const QString& arbeit, NasImportErgebnis& e)
{
    NasImportOptionen o;
    o.nasDatei = datei;
    o.arbeitsverzeichnis = arbeit;
    o.configOrdner = QStringLiteral(KATAVO_SOURCE_DIR "/config");
    o.datenbankDatei = QStringLiteral("_tmpDAOdbFile_bench.sqlite");
    o.protokollNichtSchreiben = true;
    QFile::remove(arbeit + o.datenbankDatei);
    QElapsedTimer uhr;
    uhr.start();
    DAO_ALKISEinlesen(o, &e);
    return uhr.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long long mb = 1024;
    bool mitGdal = true;
    QString datei;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--ohne-gdal"))
            mitGdal = false;
        else if (a == QStringLiteral("--datei") && i + 1 < argc)
            datei = QString::fromLocal8Bit(argv[++i]);
        else if (a.toLongLong() > 0)
            mb = a.toLongLong();
    }
    QTemporaryDir tmp;
    if (!datei.isEmpty()) {
        if (!QFileInfo::exists(datei) && !Erzeugen(datei, mb * 1024 * 1024)) {
            std::fprintf(stderr, "Fehler: [Die Testdatei kann nicht geschrieben werden]\n");
            return 1;
        }
        NasImportErgebnis e;
        const double t = UnserImport(datei, tmp.path() + QStringLiteral("/"), e);
        std::printf("Katavo, %s: %.2f s, %lld Objekte, Spitzenspeicher %ld MB (ok: %s)\n", QFile::encodeName(datei).constData(), t, e.objekte,
                    SpitzenspeicherMB(), e.ok ? "ja" : "nein");
        return e.ok ? 0 : 1;
    }
    const QString klein = tmp.path() + QStringLiteral("/klein.xml"), gross = tmp.path() + QStringLiteral("/nas.xml");
    const QString arbeit = tmp.path() + QStringLiteral("/");
    std::printf("NAS-Datei mit %lld MB erzeugen...\n", mb);
    std::fflush(stdout);
    if (!Erzeugen(klein, std::max(1LL, mb / 8) * 1024 * 1024) || !Erzeugen(gross, mb * 1024 * 1024)) {
        std::fprintf(stderr, "Fehler: [Die Testdatei kann nicht geschrieben werden]\n");
        return 1;
    }
    NasImportErgebnis e;
    const double tKlein = UnserImport(klein, arbeit, e);
    const long speicherKlein = SpitzenspeicherMB();
    std::printf("Katavo, %lld MB: %.2f s, Spitzenspeicher %ld MB\n", std::max(1LL, mb / 8), tKlein, speicherKlein);
    const double tUns = UnserImport(gross, arbeit, e);
    const long speicher = SpitzenspeicherMB();
    std::printf("Katavo, %lld MB: %.2f s, %lld Objekte, Spitzenspeicher %ld MB (ok: %s)\n", mb, tUns, e.objekte, speicher,
                e.ok ? "ja" : "nein");
    std::printf("Speicher: %ld MB nach %lld MB, %ld MB nach %lld MB (Verhältnis %.2f)\n", speicherKlein, std::max(1LL, mb / 8),
                speicher, mb, speicherKlein > 0 ? double(speicher) / double(speicherKlein) : 0.0);
    QFile::remove(arbeit + QStringLiteral("_tmpDAOdbFile_bench.sqlite"));
    if (!mitGdal)
        return e.ok ? 0 : 1;
    QElapsedTimer uhr;
    uhr.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // nobody reads its output: a full pipe must not hold it up
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("SQLite"), tmp.path() + QStringLiteral("/gdal.sqlite"), gross});
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        std::fprintf(stderr, "Fehler: [ogr2ogr konnte nicht ausgeführt werden]\n");
        return 1;
    }
    const double tGdal = uhr.elapsed() / 1000.0;
    std::printf("ogr2ogr -f SQLite, %lld MB: %.2f s (Rückgabe %d)\n", mb, tGdal, p.exitCode());
    const double verhältnis = tGdal / tUns;
    std::printf("Verhältnis ogr2ogr / Katavo: %.1f (Ziel mindestens 20)\n", verhältnis);
    return e.ok && verhältnis >= 20 ? 0 : 2;
}
