// The whole road of a NAS file into the main grid, as the NAS window's job driver runs it:
// import with the reader, compilation of table Alkis, transfer into a DataGrid (the large-
// table rule included), against `ogr2ogr -f SQLite` importing the same file in the same run.
// The file is the project's generated county (scripts/make-nas-samples.py --gross), about
// 1 GB by default. Prints the time of each stage, the ratio ogr2ogr / road (target: at
// least 10) and the peak memory of the road against the size of table Alkis (target: at
// most 3 times).
//
//   bench_nas_weg [MB] [--ohne-gdal] [--datei PFAD]   (PFAD: the file, generated there
//                                                       first when missing, and kept)
#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

#include "bench_hilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

namespace {

using bench::KiB;

bool Erzeugen(const QString& pfad, long long mb)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("python3"), {Quellordner("/scripts/make-nas-samples.py"),
                                        QStringLiteral("--gross"), QString::number(mb), pfad});
    return p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           QFileInfo::exists(pfad);
}

// Bytes that table `tabelle` takes in the database file (its pages, indexes not counted).
long long TabellenGröße(const QString& datei, const QString& tabelle)
{
    sqlite3* h = nullptr;
    long long n = 0;
    if (sqlite3_open_v2(QFile::encodeName(datei).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT SUM(pgsize) FROM dbstat WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray t = tabelle.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    const QString arbeit = tmp.path() + QLatin1Char('/');
    if (datei.isEmpty())
        datei = arbeit + QStringLiteral("nas.xml");
    if (!QFileInfo::exists(datei)) {
        std::printf("NAS-Datei mit %lld MB erzeugen...\n", mb);
        std::fflush(stdout);
        if (!Erzeugen(datei, mb)) {
            std::fprintf(stderr, "Fehler: [Die Testdatei kann nicht geschrieben werden]\n");
            return 1;
        }
    }
    const double dateiMB = double(QFileInfo(datei).size()) / (1024.0 * 1024.0);

    // The window as the main window makes it: its grid is the main grid, every message is
    // recorded and answered with its default (the default service never blocks).
    ProgrammOrdner = Quellordner("/");
    tempArbeitsverzeichnis = arbeit;
    DataGrid grid;
    QComboBox suchbegriff;
    NASHauptfensterZugang zugang;
    zugang.grid = &grid;
    zugang.suchbegriffGemarkung = &suchbegriff;
    FormALKISNurInitialisieren = true;   // the load names the working files and prepares nothing
    FormALKIS fenster(zugang);
    fenster.Form_Load();
    FormALKISNurInitialisieren = false;
    ImportDatei = datei;
    BatchStill = false;
    NASDirektNachKatavo = true;
    NASDirektExport = false;
    NASDirektExportDXF = false;

    // The job driver's steps one by one (the driver runs the same three calls when the
    // options dialog chose "Import direkt in den Katavo"), to tell where time and memory go.
    const long vorher = KiB("VmRSS:");
    QElapsedTimer uhr;
    uhr.start();
    NASDirektNachKatavo = false;
    fenster.Timer1_Timer();
    const double tImport = uhr.elapsed() / 1000.0;
    const long spitzeImport = KiB("VmHWM:") - vorher;
    ALKISZusammenstellungLäuft = false;
    ALKISZusammenstellungAuto = true;
    fenster.ALKISZusammenstellung();
    const double tZusammenstellung = uhr.elapsed() / 1000.0 - tImport;
    const long spitzeZusammenstellung = KiB("VmHWM:") - vorher;
    fenster.ALKISnachKatavo();
    const double tWeg = uhr.elapsed() / 1000.0;
    const long spitzeKiB = KiB("VmHWM:") - vorher;
    std::printf("Einlesen %.2f s (Spitze %.0f MB), Zusammenstellung %.2f s (%.0f MB), Übergabe ins Grid %.2f s (%.0f MB)\n",
                tImport, spitzeImport / 1024.0, tZusammenstellung, spitzeZusammenstellung / 1024.0,
                tWeg - tImport - tZusammenstellung, spitzeKiB / 1024.0);

    const QString db = arbeit + ALKISDatenbankDatei;
    const long long alkisBytes = TabellenGröße(db, QStringLiteral("Alkis"));
    long long alkisZeilen = 0;
    if (ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("Alkis")))
        alkisZeilen = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
    const bool ok = alkisZeilen > 0 && grid.ZeilenAnzahl() == alkisZeilen;
    std::printf("Katavo, %.0f MB: Import + Zusammenstellung + Übergabe %.2f s; %lld Zeilen in Alkis, %d im Grid "
                "(%d Spalten) (ok: %s)\n",
                dateiMB, tWeg, alkisZeilen, grid.ZeilenAnzahl(), grid.SpaltenAnzahl(), ok ? "ja" : "nein");
    if (std::getenv("KATAVO_BENCH_SCHRITTE"))
        std::printf("%s\n", fenster.LogText().toUtf8().constData());
    const double speicherVerhältnis = alkisBytes > 0 ? double(spitzeKiB) * 1024.0 / double(alkisBytes) : 0.0;
    std::printf("Spitzenspeicher %.0f MB, Tabelle Alkis %.0f MB (Verhältnis %.2f, Ziel höchstens 3)\n",
                spitzeKiB / 1024.0, alkisBytes / (1024.0 * 1024.0), speicherVerhältnis);
    std::fflush(stdout);
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    QFile::remove(db);
    if (!mitGdal)
        return ok && speicherVerhältnis <= 3 ? 0 : 2;

    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // nobody reads its output: a full pipe must not hold it up
    p.setStandardOutputFile(QProcess::nullDevice());
    uhr.restart();
    p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("SQLite"), arbeit + QStringLiteral("gdal.sqlite"), datei});
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        std::fprintf(stderr, "Fehler: [ogr2ogr konnte nicht ausgeführt werden]\n");
        return 1;
    }
    const double tGdal = uhr.elapsed() / 1000.0;
    std::printf("ogr2ogr -f SQLite, %.0f MB: %.2f s (Rückgabe %d)\n", dateiMB, tGdal, p.exitCode());
    const double verhältnis = tGdal / tWeg;
    std::printf("Verhältnis ogr2ogr / Katavo: %.1f (Ziel mindestens 10)\n", verhältnis);
    return ok && verhältnis >= 10 && speicherVerhältnis <= 3 ? 0 : 2;
}
