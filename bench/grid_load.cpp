// Loading a county's data into the data grid, sorting it by a text column, and the memory
// it takes, each against a peer:
//  - load: 1,000,000 rows x 66 text columns from a SQLite table into the grid, against the
//    sqlite3 shell printing the same table to /dev/null (target: at most 3 times);
//  - sort by a text column against GNU sort of the same values (target: at most 2 times);
//  - peak memory of the load against the table's size in the SQLite file (at most 3 times).
// Usage: bench_grid_load [rows]   (default 1000000)
#include "common/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "bench_hilfe.h"
#include "support/testordner.h"

namespace {

using bench::KiB;
using bench::Sekunden;
using bench::Zeile;
using bench::Zufall;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint32_t zeilen = argc > 1 ? std::uint32_t(std::stoul(argv[1])) : 1000000u;
    Testordner dir;
    const QByteArray db = dir.filePath("grid.sqlite").toUtf8();

    // 1. The table.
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
    for (std::uint32_t i = 0; i < zeilen; ++i) {
        const std::vector<std::string> w = Zeile(z, i);
        for (int c = 0; c < 66; ++c)
            sqlite3_bind_text(st, c + 1, w[std::size_t(c)].data(), int(w[std::size_t(c)].size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_int64 tabelle = 0;
    if (sqlite3_prepare_v2(h, "SELECT SUM(pgsize) FROM dbstat WHERE name='t'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        tabelle = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (tabelle == 0)
        tabelle = QFile(QString::fromUtf8(db)).size();
    sqlite3_close(h);

    // 2. The peer prints the table.
    const double peerLaden = Sekunden("sqlite3", {QString::fromUtf8(db), "SELECT * FROM t"});

    // 3. Our load.
    const long vorher = KiB("VmRSS:");
    DataGrid grid;
    for (int c = 0; c < 66; ++c)
        grid.SpalteHinzufügen(QString("c%1").arg(c), QString("c%1").arg(c), 1000);
    QElapsedTimer t;
    t.start();
    grid.SetzeSperre(true);
    sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(h, "SELECT * FROM t", -1, &st, nullptr);
    std::string_view zellen[66];
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 66; ++c)
            zellen[c] = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         std::size_t(sqlite3_column_bytes(st, c)));
        grid.ZeileHinzufügenUtf8(zellen, 66);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    grid.SetzeSperre(false);
    const double wirLaden = double(t.nsecsElapsed()) / 1e9;
    const long spitze = KiB("VmHWM:") - vorher;

    // 4. Sort by the name column (20) against GNU sort of the same values, case folded.
    const QString werte = dir.filePath("namen.txt");
    {
        QFile f(werte);
        f.open(QIODevice::WriteOnly);
        std::string puffer;
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
            puffer += grid.ZelleUtf8(r, 20);
            puffer += '\n';
        }
        f.write(puffer.data(), qint64(puffer.size()));
    }
    const double peerSort = Sekunden("sort", {"-f", "-s", werte}, QProcess::nullDevice());
    t.restart();
    grid.Sortieren("c19", 1);
    grid.Aktualisieren();
    const double wirSort = double(t.nsecsElapsed()) / 1e9;
    const bool sortiertRichtig = grid.ZeilenAnzahl() < 2 ||
                                 grid.Zelle(1, 20).toUpper() <= grid.Zelle(grid.ZeilenAnzahl(), 20).toUpper();

    std::printf("rows %u, 66 columns, table %.1f MB\n", zeilen, double(tabelle) / 1e6);
    std::printf("load:   grid %.3f s, sqlite3 %.3f s, ratio %.2f (target <= 3)\n", wirLaden, peerLaden,
                wirLaden / peerLaden);
    std::printf("sort:   grid %.3f s, GNU sort %.3f s, ratio %.2f (target <= 2)%s\n", wirSort, peerSort,
                wirSort / peerSort, sortiertRichtig ? "" : "  WRONG ORDER");
    std::printf("memory: grid peak %.1f MB, table %.1f MB, ratio %.2f (target <= 3)\n", spitze / 1024.0,
                double(tabelle) / 1e6, spitze * 1024.0 / double(tabelle));
    return 0;
}
