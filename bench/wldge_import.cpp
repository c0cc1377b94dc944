// The quick and the complete WLDGE read of a county, each run in its own process, against
// peers that do the same work by hand.
//  - Quick read: mawk writing the kept columns of the parcel, owner and booking lines as
//    TSV. Targets: time at most 1x the peer, peak memory at most 3x the file size.
//  - Complete read into the grid: mawk cutting the kept columns into TSV, the sqlite3 shell
//    importing them (journal off) and a hand-written join on the 13-character sheet key.
//    Targets: time at most 3x the peer; the read's own peak memory (the peak less the
//    grid's row store, which the read may fill while it reads) at most 3x the file size
//    and flat (within 20 %) across the two files.
// Usage: bench_wldge_import [parcels]   (default 100000; a file a quarter that size too)
//        KATAVO_BENCH_HINWEISE=M adds M hint records to both files.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/global.h"
#include "mainwindow/hauptzustand.h"
#include "common/datagrid.h"
#include "common/meldung.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QApplication>
#include <QCryptographicHash>
#include <memory>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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

// KATAVO_BENCH_SCHRITTE=1: the time and peak memory at each new phase on stderr.
void PhasenZeigen(AlbUmgebung& u, QElapsedTimer& t)
{
    if (!qEnvironmentVariableIntValue("KATAVO_BENCH_SCHRITTE"))
        return;
    auto phase = std::make_shared<QString>();
    u.status = [&t, phase](int panel, const QString& text) {
        const QString name = text.contains(QLatin1Char('%'))
                                 ? text.section(QLatin1Char('%'), 1, 1).section(QLatin1Char(','), 0, 0) +
                                       text.section(QStringLiteral("Block "), 1, 1).left(2)
                                 : text;
        if (panel != 3 || name == *phase)
            return;
        *phase = name;
        std::fprintf(stderr, "%6lld ms %7ld KiB %s\n", static_cast<long long>(t.elapsed()), SpitzeKiB(),
                     name.toLocal8Bit().constData());
    };
}

// KATAVO_BENCH_PRUEFSUMME=1: a checksum of every cell on stderr, to show that a change
// to the readers keeps their results.
void PrüfsummeZeigen(const DataGrid& grid)
{
    if (!qEnvironmentVariableIntValue("KATAVO_BENCH_PRUEFSUMME"))
        return;
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int z = 1; z <= grid.ZeilenAnzahl(); ++z)
        for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
            h.addData(grid.Zelle(z, s).toUtf8());
            h.addData(QByteArrayView("\t"));
        }
    std::fprintf(stderr, "Prüfsumme %s\n", h.result().toHex().constData());
}

// KATAVO_BENCH_AUSGABE=file: the choice list's entries, then every cell of the grid (one
// line per row, TAB between cells, column keys first), so that two versions' results can
// be compared with cmp.
void AusgabeSchreiben(const DataGrid& grid, const QStringList& gemFlur)
{
    const QString pfad = qEnvironmentVariable("KATAVO_BENCH_AUSGABE");
    if (pfad.isEmpty())
        return;
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "Fehler: %s kann nicht geschrieben werden\n", pfad.toLocal8Bit().constData());
        return;
    }
    for (const QString& e : gemFlur)
        f.write(e.toUtf8() + '\n');
    QByteArray z;
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
        z += grid.SpaltenSchlüssel(s).toUtf8() + '\t';
    f.write(z + '\n');
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        z.clear();
        for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
            if (grid.Spalte(s)->art == SpaltenArt::Häkchen)
                z += grid.Häkchen(r, s) ? "1" : "0";
            else {
                const std::string_view c = grid.ZelleUtf8(r, s);
                z.append(c.data(), qsizetype(c.size()));
            }
            z += '\t';
        }
        f.write(z + '\n');
    }
}

// The child: one quick read, then "ms KiB rows".
int Kind(const QString& datei)
{
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    DataGrid grid;
    QElapsedTimer t;
    AlbUmgebung u;
    PhasenZeigen(u, t);
    t.start();
    const bool ok = WLDGESchnellEinlesen(datei, grid, u);
    std::printf("%lld %ld %d\n", static_cast<long long>(t.elapsed()), SpitzeKiB(), ok ? grid.ZeilenAnzahl() : -1);
    PrüfsummeZeigen(grid);
    return ok ? 0 : 1;
}

// The child: one complete read, then "ms KiB-before-grid KiB rows".
int KindKomplett(const QString& datei, const QString& arbeit)
{
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    tempArbeitsverzeichnis = arbeit + QLatin1Char('/');
    ALBKomplett = 1;
    // KATAVO_BENCH_ANWEISUNGEN=1: the key records by statements, as for a file in another order.
    if (qEnvironmentVariableIntValue("KATAVO_BENCH_ANWEISUNGEN"))
        WLDGESchlüsselImSpeicher = false;
    DataGrid grid;
    long vorGrid = 0;
    AlbUmgebung u;
    QStringList gemFlur;
    u.gemFlurEinträge = [&](const QStringList& l) {
        vorGrid = SpitzeKiB();
        gemFlur = l;
    };
    QElapsedTimer t;
    PhasenZeigen(u, t);
    t.start();
    const bool ok = WLDGESchnellEinlesen(datei, grid, u);
    std::printf("%lld %ld %ld %d %ld\n", static_cast<long long>(t.elapsed()), vorGrid, SpitzeKiB(),
                ok ? grid.ZeilenAnzahl() : -1, long(grid.ZeilenSpeicherBytes() / 1024));
    PrüfsummeZeigen(grid);
    AusgabeSchreiben(grid, gemFlur);
    return ok ? 0 : 1;
}

// The complete read's peer: the parcel rows (one per booking record, with the parcel's
// main-record columns) and the owner rows (header and name line) cut into two TSV files.
const char* const MawkKomplett =
    "BEGIN{OFS=\"\\t\"}\n"
    "substr($0,1,1)==\"2\" && substr($0,27,1)==\"1\" && substr($0,48,1)==\"0\" "
    "{if(n!=\"\") print n > E; n=substr($0,2,13) OFS substr($0,28,16) OFS substr($0,45,1) OFS substr($0,53,16)}\n"
    "substr($0,1,1)==\"2\" && substr($0,27,1)==\"1\" && substr($0,48,1)==\"1\" {n=n OFS substr($0,49,52)}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"B\" {b=substr($0,2,20) OFS substr($0,9,3) OFS substr($0,13,9) OFS "
    "substr($0,84,9)}\n"
    "substr($0,1,1)==\"3\" && substr($0,27,1)==\"X\" {print b, substr($0,33,13), substr($0,47,4), substr($0,56,1) > F}\n"
    "END{if(n!=\"\") print n > E}\n";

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
    if (argc >= 4 && QByteArray(argv[1]) == "--komplett")
        return KindKomplett(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const int n = argc >= 2 ? std::max(100, atoi(argv[1])) : 100000;
    Testordner dir;
    bool erfüllt = true;
    std::vector<double> vorGridKiB, beimLesenKiB;
    for (const int parcels : {n / 4, n}) {
        const QString datei = dir.path() + QStringLiteral("/county%1.wldge").arg(parcels);
        QProcess gen;
        QStringList argumente{Quellordner("/scripts/make-wldge-samples.py"),
                              QStringLiteral("--county"), QString::number(parcels), datei};
        // KATAVO_BENCH_HINWEISE=M: M hint records that every parcel takes (the key tables
        // then reach every parcel, each field up to its limit).
        if (const int hinweise = qEnvironmentVariableIntValue("KATAVO_BENCH_HINWEISE"); hinweise > 0)
            argumente << QStringLiteral("--hints") << QString::number(hinweise);
        gen.start(QStringLiteral("python3"), argumente);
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

        long vorGrid = 0, spitzeK = 0, gridK = 0;
        int zeilenK = 0;
        const double komplett = Bestzeit([&] {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--komplett"), datei, dir.path()});
            p.waitForFinished(-1);
            const QList<QByteArray> w = p.readAllStandardOutput().trimmed().split(' ');
            vorGrid = w.value(1).toLong();
            spitzeK = w.value(2).toLong();
            zeilenK = w.value(3).toInt();
            gridK = w.value(4).toLong();
            return w.value(0).toDouble();
        }, 3);
        long peerZeilen = 0;
        const double peerK = Bestzeit([&] {
            const QString f = dir.path() + QStringLiteral("/f.tsv"), e = dir.path() + QStringLiteral("/e.tsv"),
                          db = dir.path() + QStringLiteral("/peer.sqlite");
            QFile::remove(db);
            QElapsedTimer t;
            t.start();
            QProcess awk;
            awk.start(QStringLiteral("mawk"), {QStringLiteral("-v"), QStringLiteral("F=") + f, QStringLiteral("-v"),
                                               QStringLiteral("E=") + e, QString::fromLatin1(MawkKomplett), datei});
            awk.waitForFinished(-1);
            QProcess sq;
            sq.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-batch"), db,
                      QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"),
                      QStringLiteral("CREATE TABLE f (flst, flur, nr, flaeche, gb, bvnr, art);"),
                      QStringLiteral("CREATE TABLE e (gb, namensnr, anrede, anteil, name);"),
                      QStringLiteral(".mode tabs"), QStringLiteral(".import ") + f + QStringLiteral(" f"),
                      QStringLiteral(".import ") + e + QStringLiteral(" e"),
                      QStringLiteral("CREATE INDEX fgb ON f (gb);"),
                      QStringLiteral("SELECT count(*), sum(length(f.flst) + length(e.name)) FROM e JOIN f ON f.gb = e.gb;")});
            sq.waitForFinished(-1);
            // The last line holds the count (the first answers the journal mode).
            const QByteArray aus = sq.readAllStandardOutput().trimmed();
            peerZeilen = aus.mid(aus.lastIndexOf('\n') + 1).split('\t').value(0).toLong();
            return double(t.elapsed());
        }, 3);
        const double zeitK = komplett / std::max(1.0, peerK);
        const long eigen = spitzeK - gridK;
        const double speicherK = double(eigen) * 1024.0 / größe;
        vorGridKiB.push_back(double(eigen));
        // The same before the grid takes the rows over and sorts them (its sort keys and
        // row order grow with the rows, whichever way the rows were read).
        const long lesen = vorGrid - gridK;
        beimLesenKiB.push_back(double(lesen));
        std::printf("%d Flurstücke, %d Zeilen (Peer %ld): komplett %.0f ms, mawk+sqlite3 %.0f ms, Verhältnis %.2f "
                    "(Ziel <= 3); ohne die Zeilen des Grids %.0f MB = %.2f x Dateigröße (Ziel <= 3), Spitze mit Grid %.0f MB, "
                    "Zeilen des Grids %.0f MB; vor der Übergabe an das Grid ohne seine Zeilen %.0f MB\n",
                    parcels, zeilenK, peerZeilen, komplett, peerK, zeitK, double(eigen) / 1024.0, speicherK,
                    double(spitzeK) / 1024.0, double(gridK) / 1024.0, double(lesen) / 1024.0);
        erfüllt = erfüllt && zeitK <= 3.0 && speicherK <= 3.0;
    }
    if (vorGridKiB.size() == 2) {
        // Flat: the read's own memory does not grow with the file.
        const double a = vorGridKiB[0], b = vorGridKiB[1];
        const double abweichung = std::abs(b - a) / std::max(1.0, a);
        std::printf("Speicher ohne die Zeilen des Grids: %.0f %% Abweichung zwischen beiden Dateien (Ziel <= 20 %%)\n",
                    abweichung * 100);
        erfüllt = erfüllt && abweichung <= 0.2;
        const double l = std::abs(beimLesenKiB[1] - beimLesenKiB[0]) / std::max(1.0, beimLesenKiB[0]);
        std::printf("Vor der Übergabe an das Grid ohne seine Zeilen: %.0f %% Abweichung (zur Auskunft)\n", l * 100);
    }
    std::printf("%s\n", erfüllt ? "Ziele erreicht" : "Ziele nicht erreicht");
    return 0;
}
