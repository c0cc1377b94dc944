// The quick WLDGE read of a county, each run in its own process, against a peer that cuts
// the same columns: mawk writing the kept columns of the parcel, owner and booking lines as
// TSV. Targets: time at most 1x the peer, peak memory at most 3x the file size.
// The complete read into a temporary database is not measured (not available yet).
// Usage: bench_wldge_import [parcels]   (default 100000; a file a quarter that size too)
#include "albimport/alb_einlesen.h"
#include "common/datagrid.h"
#include "common/meldung.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

long SpitzeKiB()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& z : f.readAll().split('\n'))
        if (z.startsWith("VmHWM:"))
            return z.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child: one quick read, then "ms KiB rows".
int Kind(const QString& datei)
{
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    DataGrid grid;
    QElapsedTimer t;
    t.start();
    const bool ok = WLDGESchnellEinlesen(datei, grid);
    std::printf("%lld %ld %d\n", static_cast<long long>(t.elapsed()), SpitzeKiB(), ok ? grid.ZeilenAnzahl() : -1);
    return ok ? 0 : 1;
}

const char* const MawkProgramm =
    "BEGIN{OFS=\"\\t\"}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"B\" {print substr($0,2,20),substr($0,9,3),substr($0,84,9),substr($0,95,2)}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"D\" {print substr($0,2,20),substr($0,72,8),substr($0,81,8)}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"K\" {print substr($0,2,20),substr($0,34,14)}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"G\" {print substr($0,2,20),substr($0,43,5),substr($0,49)}\n"
    "substr($0,1,1)==\"2\" && substr($0,27,1)==\"1\" {print substr($0,2,13),substr($0,48,1),substr($0,49)}\n"
    "substr($0,1,1)==\"2\" && substr($0,8,1)==\"-\" && substr($0,51,1)==\".\" "
    "{print substr($0,2,13),substr($0,16,4),substr($0,26,1),substr($0,31,20)}\n";

double Bestzeit(const std::function<double()>& lauf, int runden)
{
    double best = 1e300;
    for (int i = 0; i < runden; ++i)
        best = std::min(best, lauf());
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--schnell")
        return Kind(QString::fromLocal8Bit(argv[2]));

    const int n = argc >= 2 ? std::max(100, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    bool erfüllt = true;
    for (const int parcels : {n / 4, n}) {
        const QString datei = dir.path() + QStringLiteral("/county%1.wldge").arg(parcels);
        QProcess gen;
        gen.start(QStringLiteral("python3"), {QStringLiteral(KATAVO_SOURCE_DIR "/scripts/make-wldge-samples.py"),
                                              QStringLiteral("--county"), QString::number(parcels), datei});
        if (!gen.waitForFinished(-1) || gen.exitCode() != 0) {
            std::fprintf(stderr, "Fehler: die Testdatei konnte nicht erzeugt werden\n");
            return 2;
        }
        const double größe = double(QFileInfo(datei).size());
        long spitze = 0;
        int zeilen = 0;
        const double schnell = Bestzeit([&] {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--schnell"), datei});
            p.waitForFinished(-1);
            const QList<QByteArray> w = p.readAllStandardOutput().trimmed().split(' ');
            spitze = w.value(1).toLong();
            zeilen = w.value(2).toInt();
            return w.value(0).toDouble();
        }, 3);
        const double peer = Bestzeit([&] {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.setStandardOutputFile(dir.path() + QStringLiteral("/peer.tsv"));
            p.start(QStringLiteral("mawk"), {QString::fromLatin1(MawkProgramm), datei});
            p.waitForFinished(-1);
            return double(t.elapsed());
        }, 3);
        const double zeit = schnell / std::max(1.0, peer);
        const double speicher = double(spitze) * 1024.0 / größe;
        std::printf("%d Flurstücke, %.1f MB, %d Zeilen: schnell %.0f ms, mawk %.0f ms, Verhältnis %.2f (Ziel <= 1); "
                    "Spitze %.0f MB = %.2f x Dateigröße (Ziel <= 3)\n",
                    parcels, größe / 1e6, zeilen, schnell, peer, zeit, double(spitze) / 1024.0, speicher);
        erfüllt = erfüllt && zeit <= 1.0 && speicher <= 3.0;
    }
    std::printf("%s\n", erfüllt ? "Ziele erreicht" : "Ziele nicht erreicht");
    return 0;
}
