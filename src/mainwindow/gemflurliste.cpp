/*
 * Builds the entries "Gemarkung, Flur" for the choice box, either by walking the grid rows or by
 * reading the table Alkis through SQLite. Both ways sort the grid by the same columns and drop
 * repeated pairs with a set, while a list keeps the order of first occurrence. They differ in the
 * update lock: the grid way leaves it on, the database way releases it.
 */
#include "mainwindow/gemflurliste.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/zahl.h"

#include <QComboBox>
#include <QSet>
#include <sqlite3.h>

// Starts with the percent sign because the number is put in front: row 30 of 120 gives "25% ...".
static const QString FortschrittText = QStringLiteral("% Gemarkungschlüssel zuordnen  ");

QStringList GemFlurPaare(DataGrid& grid, const std::function<void(const QString&)>& status)
{
    DoEvents();
    grid.SetzeSperre(true);
    grid.Sortieren(QStringLiteral("Gemarkungsschlüssel,Flur"), 1);
    const int gem = grid.SpaltenNummer(QStringLiteral("Gemarkung"));
    const int flur = grid.SpaltenNummer(QStringLiteral("Flur"));
    const int zeilen = grid.ZeilenAnzahl();
    QStringList paare;
    // Sorting alone does not bring equal texts together, since the sort goes by the key and the
    // entry shows the name. Hence the set instead of a comparison with the previous row.
    QSet<QString> gesehen;  // exact comparison with the lines collected so far
    for (int r = 1; r <= zeilen; ++r) {
        if (r % 30 == 0) {
            if (status)
                status(ZahlFormat(double(r) / zeilen * 100, QStringLiteral("0")) + FortschrittText);
            DoEvents();
        }
        const QString paar = grid.Zelle(r, gem) + QStringLiteral(", ") + grid.Zelle(r, flur);
        if (!gesehen.contains(paar)) {
            gesehen.insert(paar);
            paare << paar;
        }
    }
    if (status)
        status(QStringLiteral("100") + FortschrittText);
    DoEvents();
    return paare;
}

void BoxGemFlurFüllen(DataGrid& grid, QComboBox* box, const std::function<void(const QString&)>& status)
{
    Sanduhr sanduhr;
    box->clear();
    const QStringList paare = GemFlurPaare(grid, status);
    box->addItems(paare);
    // Qt selects the first entry when items are added to an empty box; -1 leaves the choice open.
    box->setCurrentIndex(-1);
}

void BoxGemFlurNASFüllen(sqlite3* db, DataGrid& grid, QComboBox* box,
                         const std::function<void(const QString&)>& status)
{
    if (!db)
        return;
    sqlite3_stmt* st = nullptr;
    // Table order is the order of insertion.
    if (sqlite3_prepare_v2(db, "SELECT \"Gemarkung\", \"Flur\" FROM \"Alkis\" ORDER BY rowid", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    // The first row is fetched before grid and box are touched, so an empty table changes nothing.
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(st);
        return;
    }
    grid.SetzeSperre(true);
    grid.Sortieren(QStringLiteral("Gemarkungsschlüssel,Flur"), 1);
    box->clear();
    // The box stays disabled until its entries are in, because DoEvents below lets user input
    // through.
    box->setEnabled(false);
    QStringList paare;
    QSet<QString> gesehen;
    QString letztes;
    bool erstes = true;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        const auto text = [&](int i) {
            // The text must be requested before its length: sqlite3_column_bytes then counts the
            // UTF-8 bytes of that text. A NULL becomes an empty string, so NULL and 3 give ", 3".
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
        };
        const QString paar = text(0) + QStringLiteral(", ") + text(1);
        // Consecutive rows often carry the same pair; comparing with the last one spares the
        // lookup in the set.
        if (erstes || paar != letztes) {
            erstes = false;
            letztes = paar;
            if (!gesehen.contains(paar)) {
                gesehen.insert(paar);
                paare << paar;
            }
        }
    }
    sqlite3_finalize(st);
    grid.SetzeSperre(false);
    grid.Aktualisieren();
    if (status)
        status(QStringLiteral("100") + FortschrittText);
    DoEvents();
    box->addItems(paare);
    box->setCurrentIndex(-1);
    box->setEnabled(true);
}
