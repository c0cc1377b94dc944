// NAS export to GEOgraf against GDAL: generates a NAS file of the given size (MB, default
// 1024; the NAS import benchmark's groups plus point locations, arcs in one group of twenty,
// line and rotated labels), imports it once (not timed), then times our export (the
// preparation and the file with hatching) against `ogr2ogr -f DXF` from a GeoPackage that
// GDAL made of the same NAS file first (not timed). Prints the ratio and our peak memory
// after a file of an eighth of the size and after the whole file.
//
//   bench_nas_grafbat [MB]
//
// It prints the time of every phase of the large export (the steps of the table pass among
// them); with KATAVO_BENCH_SCHRITTE set, also every new progress text with its time.
// With KATAVO_BENCH_AUSGABE set to a directory, both GRAFBAT files are copied there as
// klein.out and gross.out, so that two versions' outputs can be compared byte for byte.
#include "common/global.h"
#include "database/dao.h"
#include "exchange/nasexport/ggexport.h"
#include "nasimport/naseinlesen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "nas_erzeuger.h"
#include "support/pfade.h"
#include "support/testordner.h"

namespace {

long SpitzenspeicherMB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

using bench::Flaeche;
using bench::Id;
using bench::Objekt;
using bench::Rechteck;
using bench::Ref;

// The shared group, every label rotated (radians, as older deliveries state it), with a
// line label, a boundary point with its location and, in one group of twenty, an arc.
void Gruppe(std::string& t, long long n)
{
    bench::Gruppe(t, n, "<drehwinkel uom=\"urn:adv:uom:rad\">0.25</drehwinkel>\r\n<skalierung>1</skalierung>\r\n");
    const double x = 400000 + (n % 1000) * 50.0, y = 5700000 + (n / 1000) * 50.0;
    // a line label from the number to the parcel's corner
    char linie[128];
    std::snprintf(linie, sizeof linie, "%.3f %.3f %.3f %.3f", x + 20, y + 15, x + 30, y + 25);
    Objekt(t, "AP_LPO", Id("L", n),
           "<art>Pfeil</art>\r\n<position>\r\n<gml:LineString gml:id=\"" + Id("L", n) +
               "_l\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:posList>" + linie + "</gml:posList>\r\n</gml:LineString>\r\n</position>\r\n" +
               Ref("dientZurDarstellungVon", Id("F", n)));
    // the parcel's corner as a boundary point with its location
    char ecke[64];
    std::snprintf(ecke, sizeof ecke, "%.3f %.3f", x, y);
    char kennung[32];
    std::snprintf(kennung, sizeof kennung, "3341257%08lld", n);
    Objekt(t, "AX_Grenzpunkt", Id("K", n),
           std::string("<punktkennung>") + kennung + "</punktkennung>\r\n<abmarkung_Marke>1100</abmarkung_Marke>\r\n");
    Objekt(t, "AX_PunktortTA", Id("O", n),
           "<position>\r\n<gml:Point gml:id=\"" + Id("O", n) + "_p\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:pos>" + ecke +
               "</gml:pos>\r\n</gml:Point>\r\n</position>\r\n<qualitaetsangaben>\r\n<AX_DQPunktort>\r\n<genauigkeitsstufe>2100"
               "</genauigkeitsstufe>\r\n</AX_DQPunktort>\r\n</qualitaetsangaben>\r\n" + Ref("istTeilVon", Id("K", n)));
    // one group in twenty: a forest area bounded by an arc
    if (n % 20 == 0) {
        char bogen[160], vor[96], nach[96];
        std::snprintf(vor, sizeof vor, "%.3f %.3f %.3f %.3f", x, y + 30, x, y);
        std::snprintf(bogen, sizeof bogen, "%.3f %.3f %.3f %.3f %.3f %.3f", x, y, x + 20, y - 10, x + 40, y);
        std::snprintf(nach, sizeof nach, "%.3f %.3f %.3f %.3f %.3f %.3f", x + 40, y, x + 40, y + 30, x, y + 30);
        const std::string id = Id("R", n);
        Objekt(t, "AX_Wald", id,
               "<position>\r\n<gml:Surface gml:id=\"" + id + "_s\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\r\n<gml:patches>\r\n"
               "<gml:PolygonPatch>\r\n<gml:exterior>\r\n<gml:Ring>\r\n<gml:curveMember>\r\n<gml:Curve gml:id=\"" + id +
               "_c\">\r\n<gml:segments>\r\n<gml:LineStringSegment interpolation=\"linear\">\r\n<gml:posList>" + vor +
               "</gml:posList>\r\n</gml:LineStringSegment>\r\n<gml:Arc interpolation=\"circularArc3Points\">\r\n<gml:posList>" + bogen +
               "</gml:posList>\r\n</gml:Arc>\r\n<gml:LineStringSegment interpolation=\"linear\">\r\n<gml:posList>" + nach +
               "</gml:posList>\r\n</gml:LineStringSegment>\r\n</gml:segments>\r\n</gml:Curve>\r\n</gml:curveMember>\r\n"
               "</gml:Ring>\r\n</gml:exterior>\r\n</gml:PolygonPatch>\r\n</gml:patches>\r\n</gml:Surface>\r\n</position>\r\n"
               "<vegetationsmerkmal>1100</vegetationsmerkmal>\r\n");
    }}

bool Erzeugen(const QString& pfad, long long bytes) { return bench::Erzeugen(pfad, bytes, Gruppe); }

bool Importieren(const QString& datei, const QString& arbeit, const QString& name, QString* db)
{
    NasImportOptionen o;
    o.nasDatei = datei;
    o.arbeitsverzeichnis = arbeit;
    o.configOrdner = Quellordner("/config");
    o.datenbankDatei = name;
    o.protokollNichtSchreiben = true;
    o.epsgWählen = [] { return QStringLiteral("25833_33"); };
    NasImportErgebnis e;
    const bool ok = DAO_ALKISEinlesen(o, &e);
    *db = e.datenbankPfad;
    return ok;
}

double UnserExport(const QString& db, const QString& ziel, const QString& arbeit, GGExportErgebnis* e)
{
    Datenbank nas = Datenbank::Öffnen(db);
    GGExportOptionen o;
    o.ziel = ziel;
    o.configOrdner = Quellordner("/config");
    o.arbeitsordner = arbeit;
    o.epsg = QStringLiteral("25833");
    o.zone = QStringLiteral("33");
    o.titel = QStringLiteral("Katavo");
    o.datum = QStringLiteral("15.12.2026");
    o.zeit = QStringLiteral("12:00:00");
    o.schraffur = true;
    o.epsgFrage = [] { return true; };
    o.schritteMessen = true;
    QElapsedTimer uhr;
    uhr.start();
    // With KATAVO_BENCH_SCHRITTE set: where the time goes, by progress text.
    if (qEnvironmentVariableIsSet("KATAVO_BENCH_SCHRITTE"))
        o.status = [&uhr](const QString& t) {
            static QString letzter;
            const QString kopf = t.section(QLatin1Char(':'), 0, 0).left(40);
            if (kopf != letzter)
                std::printf("  %7.2f s  %s\n", uhr.elapsed() / 1000.0, qPrintable(t.left(70)));
            letzter = kopf;
        };
    *e = PositionNachGG(nas, o);
    const double t = uhr.elapsed() / 1000.0;
    nas.Schließen();
    return t;
}

bool Gdal(const QStringList& argumente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ogr2ogr"), argumente);
    return p.waitForStarted() && p.waitForFinished(-1) && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long long mb = 1024;
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).toLongLong() > 0)
            mb = QString::fromLocal8Bit(argv[i]).toLongLong();
    Testordner tmp;
    const QString arbeit = tmp.path() + QStringLiteral("/");
    const QString klein = arbeit + QStringLiteral("klein.xml"), gross = arbeit + QStringLiteral("nas.xml");
    std::printf("NAS-Datei mit %lld MB erzeugen und einlesen (ohne Zeitmessung)...\n", mb);
    std::fflush(stdout);
    QString dbKlein, dbGross;
    if (!Erzeugen(klein, std::max(1LL, mb / 8) * 1024 * 1024) || !Erzeugen(gross, mb * 1024 * 1024) ||
        !Importieren(klein, arbeit, QStringLiteral("klein.sqlite"), &dbKlein) ||
        !Importieren(gross, arbeit, QStringLiteral("gross.sqlite"), &dbGross)) {
        std::fprintf(stderr, "Fehler: [Testdaten konnten nicht erzeugt oder eingelesen werden]\n");
        return 1;
    }
    const long speicherVorher = SpitzenspeicherMB();
    GGExportErgebnis e;
    const double tKlein = UnserExport(dbKlein, arbeit + QStringLiteral("klein.out"), arbeit, &e);
    const long speicherKlein = SpitzenspeicherMB();
    const double tUns = UnserExport(dbGross, arbeit + QStringLiteral("gross.out"), arbeit, &e);
    const long speicher = SpitzenspeicherMB();
    if (const QString ausgabe = qEnvironmentVariable("KATAVO_BENCH_AUSGABE"); !ausgabe.isEmpty()) {
        QDir().mkpath(ausgabe);
        for (const char* name : {"klein.out", "gross.out"}) {
            const QString ziel = QDir(ausgabe).filePath(QLatin1String(name));
            QFile::remove(ziel);
            if (!QFile::copy(arbeit + QLatin1String(name), ziel))
                std::fprintf(stderr, "Fehler: [%s konnte nicht nach %s kopiert werden]\n", name, qPrintable(ausgabe));
        }
    }
    std::printf("Phasen des Exports, %lld MB:\n", mb);
    for (const GGPhase& p : e.phasen)
        std::printf("  %-40s %7.2f s\n", qPrintable(p.name), p.sekunden);
    std::printf("Katavo-Export, %lld MB: %.2f s; %lld MB: %.2f s (%lld Punkte, %lld Linien, %lld Texte, %lld Schraffuren, "
                "%lld Objekte, ok: %s)\n",
                std::max(1LL, mb / 8), tKlein, mb, tUns, e.punkte, e.linien, e.texte, e.schraffuren, e.objekte,
                e.ok ? "ja" : "nein");
    // The export holds one compact hash of the distinct points, so its peak may grow with
    // the file, up to 1.5 times the peak after the import.
    std::printf("Spitzenspeicher: %ld MB nach dem Import, %ld MB nach %lld MB, %ld MB nach %lld MB (Verhältnis zum "
                "Import %.2f, Ziel höchstens 1.5)\n",
                speicherVorher, speicherKlein, std::max(1LL, mb / 8), speicher, mb,
                speicherVorher > 0 ? double(speicher) / double(speicherVorher) : 0.0);
    const QString gpkg = arbeit + QStringLiteral("gdal.gpkg");
    if (!Gdal({QStringLiteral("-f"), QStringLiteral("GPKG"), gpkg, gross})) {
        std::fprintf(stderr, "Fehler: [ogr2ogr -f GPKG konnte nicht ausgeführt werden]\n");
        return 1;
    }
    // The DXF driver writes one layer per file: one run per geometry layer, timed together.
    QElapsedTimer uhr;
    uhr.start();
    bool dxfOk = true;
    for (const char* layer : {"ax_flurstueck", "ax_gebaeude", "ax_wohnbauflaeche", "ax_wald", "ap_pto", "ap_lpo", "ax_punktortta"})
        dxfOk = Gdal({QStringLiteral("-f"), QStringLiteral("DXF"), arbeit + QLatin1String(layer) + QStringLiteral(".dxf"), gpkg,
                      QLatin1String(layer)}) && dxfOk;
    const double tGdal = uhr.elapsed() / 1000.0;
    std::printf("ogr2ogr -f DXF aus GeoPackage, %lld MB: %.2f s (ok: %s)\n", mb, tGdal, dxfOk ? "ja" : "nein");
    const double verhältnis = tUns > 0 ? tGdal / tUns : 0;
    std::printf("Verhältnis ogr2ogr / Katavo: %.2f (Ziel mindestens 1.3)\n", verhältnis);
    return e.ok && dxfOk && verhältnis >= 1.3 ? 0 : 2;
}
