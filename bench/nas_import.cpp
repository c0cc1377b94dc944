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

using bench::Erzeugen;


double UnserImport(const QString& datei, const QString& arbeit, NasImportErgebnis& e)
{
    NasImportOptionen o;
    o.nasDatei = datei;
    o.arbeitsverzeichnis = arbeit;
    o.configOrdner = Quellordner("/config");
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
    Testordner tmp;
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
