// The grid's exports against peers on the same data, 1,000,000 rows x 66 text columns by
// default (cells as in bench_grid_load):
//  - TAB text: our export against the sqlite3 shell writing the same table with
//    "-separator TAB" into a file (target: at most 0.5 times);
//  - xlsx: our export against a hand-written libxlsxwriter constant-memory loop over the same
//    cells (target: at most 1.25 times), and the memory the export takes beyond the grid's;
//  - .sqlite: our table ACCESS against "sqlite3 .import" of the same TSV (at most 1.25 times).
// Usage: bench_grid_export [rows]   (default 1000000)
#include "common/datagrid.h"
#include "common/global.h"
#include "gridtools/export.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "bench_hilfe.h"
#include "support/testordner.h"

namespace {

using bench::KiB;
using bench::Sekunden;
using bench::Zeile;
using bench::Zufall;

double Seit(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The peer of the workbook: the same cells, written by a plain constant-memory loop.
double XlsxSchleife(const DataGrid& grid, const QString& datei)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    const QByteArray pfad = QFile::encodeName(datei);
    lxw_workbook* wb = workbook_new_opt(pfad.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    std::string zelle;
    const int spalten = grid.SpaltenAnzahl();
    for (int c = 0; c < spalten; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), grid.SpaltenSchlüssel(c + 1).toUtf8().constData(), nullptr);
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
        for (int c = 0; c < spalten; ++c) {
            const std::string_view v = grid.ZelleUtf8(r, c + 1);
            if (v.empty())
                continue;
            zelle.assign(v.data(), v.size());
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), zelle.c_str(), nullptr);
        }
    workbook_close(wb);
    return Seit(t);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint32_t zeilen = argc > 1 ? std::uint32_t(std::stoul(argv[1])) : 1000000u;
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const QByteArray db = dir.filePath("grid.sqlite").toUtf8();

    // The table for the peer and the same rows in the grid.
    DataGrid grid;
    for (int c = 0; c < 66; ++c)
        grid.SpalteHinzufügen(QString("c%1").arg(c), QString("c%1").arg(c), 1000);
    grid.SetzeSperre(true);
    sqlite3* h = nullptr;
    sqlite3_open(db.constData(), &h);
    std::string ddl = "CREATE TABLE t (";
    for (int c = 0; c < 66; ++c)
        ddl += (c ? ", c" : "c") + std::to_string(c) + " TEXT";
    ddl += ")";
    sqlite3_exec(h, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(h, ddl.c_str(), nullptr, nullptr, nullptr);
    std::string ins = "INSERT INTO t VALUES (";
    for (int c = 0; c < 66; ++c)
        ins += c ? ",?" : "?";
    ins += ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ins.c_str(), -1, &st, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    Zufall z;
    std::string_view zellen[66];
    for (std::uint32_t i = 0; i < zeilen; ++i) {
        const std::vector<std::string> w = Zeile(z, i);
        for (int c = 0; c < 66; ++c) {
            sqlite3_bind_text(st, c + 1, w[std::size_t(c)].data(), int(w[std::size_t(c)].size()), SQLITE_STATIC);
            zellen[c] = w[std::size_t(c)];
        }
        sqlite3_step(st);
        sqlite3_reset(st);
        grid.ZeileHinzufügenUtf8(zellen, 66);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    grid.SetzeSperre(false);

    // 1. TAB text.
    const QString tsv = dir.filePath("grid.txt");
    QElapsedTimer t;
    t.start();
    QString fehler;
    if (!TextExport(grid, tsv, QStringLiteral("\t"), &fehler)) {
        std::fprintf(stderr, "text export failed: %s\n", qPrintable(fehler));
        return 1;
    }
    const double wirText = Seit(t);
    const double peerText = Sekunden("sqlite3", {"-batch", "-separator", "\t", QString::fromUtf8(db), "SELECT * FROM t"},
                                     dir.filePath("peer.txt"));
    QFile::remove(dir.filePath("peer.txt"));

    // 2. xlsx, and the memory the export adds to the grid's.
    // The peak is reset so that it tells what the export itself adds.
    {
        QFile c("/proc/self/clear_refs");
        if (c.open(QIODevice::WriteOnly))
            c.write("5");
    }
    const long vorXlsx = KiB("VmRSS:");
    t.restart();
    if (!XlsxExport(grid, dir.filePath("grid.xlsx"), &fehler)) {
        std::fprintf(stderr, "xlsx export failed: %s\n", qPrintable(fehler));
        return 1;
    }
    const double wirXlsx = Seit(t);
    const long nachXlsx = KiB("VmHWM:");
    QFile::remove(dir.filePath("grid.xlsx"));
    const double peerXlsx = XlsxSchleife(grid, dir.filePath("peer.xlsx"));
    QFile::remove(dir.filePath("peer.xlsx"));

    // 3. The table ACCESS against the shell's import of the same TSV.
    t.restart();
    if (!GridNachAccessExportieren(grid, dir.filePath("grid_access.sqlite"), &fehler)) {
        std::fprintf(stderr, "sqlite export failed: %s\n", qPrintable(fehler));
        return 1;
    }
    const double wirDb = Seit(t);
    const double peerDb = Sekunden("sqlite3", {dir.filePath("peer_import.sqlite"), ".mode tabs", ".import " + tsv + " t"});

    std::printf("rows %u, 66 columns, TSV %.1f MB\n", zeilen, double(QFile(tsv).size()) / 1e6);
    std::printf("TAB text: ours %.3f s, sqlite3 -separator TAB %.3f s, ratio %.2f (target <= 0.5)\n", wirText, peerText,
                wirText / peerText);
    std::printf("xlsx:     ours %.3f s, libxlsxwriter constant-memory loop %.3f s, ratio %.2f (target <= 1.25); "
                "memory beyond the grid %.1f MB\n",
                wirXlsx, peerXlsx, wirXlsx / peerXlsx, double(nachXlsx - vorXlsx) / 1024.0);
    std::printf(".sqlite:  ours %.3f s, sqlite3 .import %.3f s, ratio %.2f (target <= 1.25)\n", wirDb, peerDb,
                wirDb / peerDb);
    return 0;
}
