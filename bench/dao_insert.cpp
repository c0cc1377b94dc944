// One million rows of a 20-column table: through the database layer (cached prepared
// statement, bound values, one transaction) against bare SQLite prepared statements in the
// same run. Prints the rows per second of both and the ratio layer/bare (target >= 0.8).
#include "database/dao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {
constexpr int kZeilen = 1000000;
constexpr int kSpalten = 20;

QString Schema()
{
    QStringList s;
    for (int c = 0; c < kSpalten; ++c)
        s << QStringLiteral("\"f%1\" %2").arg(c).arg(c % 4 == 0 ? QStringLiteral("INTEGER") : QStringLiteral("VARCHAR(255) COLLATE NOCASE"));
    return QStringLiteral("CREATE TABLE t (%1)").arg(s.join(QLatin1String(", ")));
}

QString Insert()
{
    QStringList p;
    for (int c = 1; c <= kSpalten; ++c)
        p << QStringLiteral("?%1").arg(c);
    return QStringLiteral("INSERT INTO t VALUES (%1)").arg(p.join(QLatin1String(", ")));
}

// The same input for both runs: texts as the program holds them.
std::vector<QString> Texte()
{
    std::vector<QString> t;
    for (int i = 0; i < 1000; ++i)
        t.push_back(QStringLiteral("DENW36AL%1_Wert").arg(i, 8, 10, QLatin1Char('0')));
    return t;
}

double Schicht(const QString& pfad, bool bare, const std::vector<QString>& texte)
{
    QFile::remove(pfad);
    QElapsedTimer uhr;
    if (bare) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(pfad).constData(), &db);
        sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
        QByteArray schema = Schema().toUtf8(), ins = Insert().toUtf8();
        sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr);
        uhr.start();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ins.constData(), -1, &st, nullptr);
        for (int r = 0; r < kZeilen; ++r) {
            for (int c = 0; c < kSpalten; ++c) {
                if (c % 4 == 0) {
                    sqlite3_bind_int64(st, c + 1, r + c);
                } else {
                    const QString& s = texte[static_cast<size_t>((r + c) % texte.size())];
                    sqlite3_bind_text16(st, c + 1, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        double s = uhr.nsecsElapsed() / 1e9;
        sqlite3_close(db);
        return s;
    }
    Datenbank db = Datenbank::Erstellen(pfad);
    db.Arbeitsmodus();
    db.Ausführen(Schema());
    uhr.start();
    {
        Transaktion t(db);
        // The bulk pattern of the layer: one cached statement, bound and run per row.
        Anweisung a = db.Vorbereiten(Insert());
        for (int r = 0; r < kZeilen; ++r) {
            for (int c = 0; c < kSpalten; ++c) {
                if (c % 4 == 0)
                    a.Binden(c + 1, static_cast<std::int64_t>(r + c));
                else
                    a.Binden(c + 1, texte[static_cast<size_t>((r + c) % texte.size())]);
            }
            a.Ausführen();
        }
        t.Bestätigen();
    }
    double s = uhr.nsecsElapsed() / 1e9;
    db.Schließen();
    return s;
}
}  // namespace

int main()
{
    const QString ordner = QDir::tempPath() + QStringLiteral("/katavo_bench_dao");
    QDir().mkpath(ordner);
    const auto texte = Texte();
    // Warm-up of the file system and caches, then alternate to even out noise.
    double bare = 0, schicht = 0;
    for (int runde = 0; runde < 2; ++runde) {
        bare += Schicht(ordner + QStringLiteral("/bare.sqlite"), true, texte);
        schicht += Schicht(ordner + QStringLiteral("/schicht.sqlite"), false, texte);
    }
    std::printf("rows: %d x %d columns, 2 rounds each\n", kZeilen, kSpalten);
    std::printf("bare sqlite3 : %.0f rows/s\n", 2 * kZeilen / bare);
    std::printf("DAO layer    : %.0f rows/s\n", 2 * kZeilen / schicht);
    std::printf("ratio layer/bare: %.3f (target >= 0.8)\n", bare / schicht);
    QDir(ordner).removeRecursively();
    return bare / schicht >= 0.8 ? 0 : 1;
}
