/*
 * Checks how a combo box is filled with "Gemarkung, Flur" pairs, from the rows of a grid or from
 * the SQLite table Alkis. The tests build a grid, call the fill function and compare the box and
 * the grid afterwards. From the grid the entries come sorted by key and Flur, from the table in
 * order of first appearance. The grid path also reports progress and leaves the grid locked, while
 * the table path ends with it unlocked.
 */
#include "common/datagrid.h"
#include "mainwindow/gemflurliste.h"
#include "mainwindow/spalten.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// The columns must exist first, since cells are addressed by column name. Each row gives name, key
// and Flur.
void Grid(DataGrid& g, const std::vector<std::array<const char*, 3>>& zeilen)
{
    GridSpaltenAnlegen(g, DateiTypWLDGE);
    for (const auto& z : zeilen) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Gemarkung", z[0]);
        g.SetzeZelle(r, "Gemarkungsschlüssel", z[1]);
        g.SetzeZelle(r, "Flur", z[2]);
    }
}
QStringList Einträge(const QComboBox& b)
{
    QStringList l;
    for (int i = 0; i < b.count(); ++i)
        l << b.itemText(i);
    return l;
}
}  // namespace

TEST(GemFlurListe, AusDemGrid)
{
    DataGrid g;
    // Five rows give four entries, as "Dorf, 001" occurs twice. The row without a name keeps its
    // place by its key 0503, last.
    Grid(g, {{"Dorf", "0502", "001"}, {"Altdorf", "0501", "001"}, {"Dorf", "0502", "001"},
             {"", "0503", "002"}, {"Altdorf", "0501", "000"}});
    QComboBox box;
    box.addItem("alt");
    QStringList texte;
    BoxGemFlurFüllen(g, &box, [&](const QString& t) { texte << t; });
    // In the order of Gemarkung key and Flur; a pair contained in another is its own entry.
    EXPECT_EQ(Einträge(box), (QStringList{"Altdorf, 000", "Altdorf, 001", "Dorf, 001", ", 002"}));
    EXPECT_EQ(texte, QStringList{"100% Gemarkungschlüssel zuordnen  "});
    EXPECT_TRUE(g.Gesperrt());  // the caller lifts the lock
}

TEST(GemFlurListe, FortschrittUndLeeresGrid)
{
    DataGrid g;
    // 30 of 60 rows make 50% and all 60 make 100%; the closing text then repeats 100%. The five
    // rows above bring the closing text alone.
    std::vector<std::array<const char*, 3>> zeilen(60, {"G", "1", "001"});
    Grid(g, zeilen);
    QStringList texte;
    QComboBox box;
    BoxGemFlurFüllen(g, &box, [&](const QString& t) { texte << t; });
    EXPECT_EQ(texte, (QStringList{"50% Gemarkungschlüssel zuordnen  ", "100% Gemarkungschlüssel zuordnen  ",
                                  "100% Gemarkungschlüssel zuordnen  "}));
    DataGrid leer;
    GridSpaltenAnlegen(leer, DateiTypWLDGE);
    // An old entry must vanish even when the grid has no rows.
    box.addItem("x");
    texte.clear();
    BoxGemFlurFüllen(leer, &box, [&](const QString& t) { texte << t; });
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(texte, QStringList{"100% Gemarkungschlüssel zuordnen  "});
}

TEST(GemFlurListe, AusDerNASTabelle)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    DataGrid g;
    Grid(g, {{"B", "2", "1"}, {"A", "1", "1"}});
    QComboBox box;
    box.addItem("bleibt");
    BoxGemFlurNASFüllen(db, g, &box);  // no table: nothing changes
    EXPECT_EQ(Einträge(box), QStringList{"bleibt"});
    EXPECT_EQ(g.Zelle(1, "Gemarkung"), "B");
    sqlite3_exec(db, "CREATE TABLE Alkis (Gemarkung TEXT, Flur TEXT)", nullptr, nullptr, nullptr);
    BoxGemFlurNASFüllen(db, g, &box);  // empty table: nothing changes
    EXPECT_EQ(Einträge(box), QStringList{"bleibt"});
    sqlite3_exec(db,
                 "INSERT INTO Alkis VALUES ('Nord','0003'),('Nord','0003'),('Süd','0001'),"
                 "('Nord','0003'),(NULL,'0002')",
                 nullptr, nullptr, nullptr);
    BoxGemFlurNASFüllen(db, g, &box);
    // "Nord, 0003" returns after "Süd, 0001" and is still listed once, so not only neighbouring
    // rows are compared. NULL becomes an empty name.
    EXPECT_EQ(Einträge(box), (QStringList{"Nord, 0003", "Süd, 0001", ", 0002"}));  // table order
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(g.Zelle(1, "Gemarkung"), "A");  // grid sorted by Gemarkung key
    EXPECT_FALSE(g.Gesperrt());
    sqlite3_close(db);
}
