/*
 * Checks the functions that give a DataGrid its columns and fill combo boxes with column names.
 * The grid cases call GridSpaltenAnlegen for both data types and read number, key, caption, width,
 * visibility and settings back by column number, which counts from 1. The list cases rely on
 * ListenVergleich, the order the filled boxes have to follow. Each test builds its own grids and
 * boxes, so the tests do not depend on one another's order.
 */
#include "common/datagrid.h"
#include "mainwindow/spalten.h"

#include <QComboBox>
#include <QSet>
#include <gtest/gtest.h>

TEST(GridSpaltenAnlegen, WLDGEUndXMLSpaltensätze)
{
    struct Fall
    {
        int typ;
        int anzahl;
        bool nrStpSichtbar;
    };
    for (const Fall f : {Fall{DateiTypWLDGE, 34, false}, Fall{DateiTypXML, 66, true}}) {
        DataGrid g;
        g.SpalteHinzufügen("alt", "alt", 100);
        g.ZeileHinzufügen("x");
        GridSpaltenAnlegen(g, f.typ);
        // GridSpaltenAnlegen returns with the grid locked and leaves lifting the lock to its
        // caller.
        EXPECT_TRUE(g.Gesperrt());
        g.SetzeSperre(false);
        ASSERT_EQ(g.SpaltenAnzahl(), f.anzahl);
        EXPECT_EQ(g.ZeilenAnzahl(), 0);
        // SpaltenNummer answers 0 for a key the grid lacks, so this shows that the old column is
        // gone.
        EXPECT_EQ(g.SpaltenNummer("alt"), 0);
        EXPECT_EQ(g.SpaltenNummer("Flurstückskennzeichen") > 0, f.typ == DateiTypXML);
        EXPECT_EQ(g.SpalteSichtbar(34), f.nrStpSichtbar);
        EXPECT_EQ(g.SpaltenSchlüssel(19), "Eigentümerposition");
        EXPECT_EQ(g.Spalte(19)->einstellung9, 1);
        EXPECT_EQ(g.Spalte(20)->einstellung9, 0);
        EXPECT_EQ(g.SpaltenSchlüssel(30), "checkdruck");
        EXPECT_EQ(g.Spalte(30)->art, SpaltenArt::Häkchen);
        EXPECT_EQ(g.Spalte(30)->einstellung7, 2);
        EXPECT_FALSE(g.SpalteSichtbar(30));
        EXPECT_FALSE(g.SpalteSichtbar(1));   // Landkreis
        EXPECT_TRUE(g.SpalteSichtbar(3));    // Gemeinde
        EXPECT_EQ(g.SpaltenTitel(6), "GK-ID");
        EXPECT_EQ(g.SpaltenBreite(2), 3000);
        EXPECT_EQ(g.numerischerModus, 1);
        EXPECT_EQ(g.FilterBeschriftung(), "Suche:");
        if (f.typ == DateiTypXML) {
            EXPECT_EQ(g.SpaltenSchlüssel(65), "Beschreibung Sondereigentum");
            EXPECT_EQ(g.SpaltenTitel(61), "Schlüssel Hinweis Flurstück");
            EXPECT_TRUE(g.SpalteSichtbar(66));
        }
        // A second call starts from scratch: no key twice.
        GridSpaltenAnlegen(g, f.typ);
        // The set drops duplicates, so its size reaches the column count only when all keys
        // differ.
        QSet<QString> schlüssel;
        for (int i = 1; i <= g.SpaltenAnzahl(); ++i)
            schlüssel.insert(g.SpaltenSchlüssel(i));
        EXPECT_EQ(schlüssel.size(), f.anzahl);
    }
}

TEST(GridSpaltenAnlegen, SuchUndSortierliste)
{
    DataGrid g;
    QComboBox suchen, sortieren;
    GridSpaltenAnlegen(g, DateiTypXML, &suchen, &sortieren);
    EXPECT_EQ(suchen.count(), 65);  // every key but checkdruck
    EXPECT_EQ(suchen.findText("checkdruck"), -1);
    EXPECT_EQ(suchen.currentText(), "Flurstück");
    EXPECT_EQ(sortieren.currentText(), "Flur");
    // The umlaut sorts like its base letter: by character code ä (U+00E4) would come after u and
    // put Fläche behind Flur.
    EXPECT_LT(suchen.findText("Fläche"), suchen.findText("Flur"));
    EXPECT_LT(suchen.findText("Flur"), suchen.findText("Flurstück"));
}

TEST(FeldListe, DreiListenMit77Namen)
{
    QComboBox suchen, sortieren, spalten;
    // The second pass shows that filling replaces the old entries; appending would give 154.
    for (int lauf = 0; lauf < 2; ++lauf) {
        FeldListeFüllen(&suchen, &sortieren, &spalten);
        ASSERT_EQ(suchen.count(), 77);
        EXPECT_EQ(sortieren.count(), 77);
        EXPECT_EQ(spalten.count(), 77);
    }
    EXPECT_EQ(FeldNamen().size(), 77);
    EXPECT_EQ(suchen.currentText(), "Flurstück");
    EXPECT_EQ(sortieren.currentText(), "Flur");
    for (int i = 0; i < 77; ++i) {
        EXPECT_EQ(spalten.itemText(i), suchen.itemText(i));
        if (i > 0) {
            EXPECT_LT(ListenVergleich(suchen.itemText(i - 1), suchen.itemText(i)), 0)
                << suchen.itemText(i - 1).toStdString() << " / " << suchen.itemText(i).toStdString();
        }
    }
    EXPECT_EQ(suchen.itemText(0), "Aktualitätsnummer");
    EXPECT_LT(ListenVergleich("Straße", "Straßenschlüssel"), 0);
    EXPECT_LT(ListenVergleich("checkdruck", "Flur"), 0);  // case ignored
}

TEST(GridSpaltenAnlegen, DummyGrid)
{
    DataGrid d;
    DummyGridAnlegen(d);
    ASSERT_EQ(d.SpaltenAnzahl(), 5);
    EXPECT_EQ(d.SpaltenSchlüssel(3), "C");
    EXPECT_EQ(d.SpaltenTitel(5), "E");
    EXPECT_EQ(d.SpaltenBreite(1), 1200);
    // A tab separates the cells and an empty one keeps its place: the text splits into r1 h1|r2,
    // 12/3, 100 200, nothing and 0512345, so E gets the fifth part with its leading zero.
    d.ZeileHinzufügen("r1 h1|r2\t12/3\t100 200\t\t0512345");
    EXPECT_EQ(d.Zelle(1, "E"), "0512345");
}
