// The main window's answers to the grid's events.
#include "hauptfenster_hilfe.h"

#include "common/datagrid.h"
#include "mainwindow/gridereignisse.h"

namespace {

TEST(GridEreignisse, LöschfrageNenntDieAnzahlUndNeinBricht)
{
    // The message service outlives a single test, so entries and queued answers left by an earlier
    // one must go before new answers are set.
    DienstLeeren();
    Dienst().antworten = {Antwort::Nein, Antwort::Ja};
    // The return value means cancel: the first queued answer, No, gives true, and the Yes used by
    // the second call gives false. A count of 3 is named in the question, while 0 brings the
    // wording for a single record.
    EXPECT_TRUE(GridKatavo_BeforeDelete(0, 3));
    EXPECT_EQ(Dienst().LetzterText(),
              QStringLiteral("Achtung!\r\nEs sind 3 Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   "));
    EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("Löschen"));
    EXPECT_FALSE(GridKatavo_BeforeDelete(5, 0));
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Datensatz löschen?   "));
}

TEST(GridEreignisse, ÄnderungNurMitHäkchenErfragt)
{
    DienstLeeren();
    // Without the tick the edit passes with 0 and nothing is asked. This runs before any answers
    // are queued, so the empty record proves that no box came up.
    EXPECT_EQ(GridKatavo_ValidateEdit(false, "neu", 0), 0);
    EXPECT_TRUE(Dienst().einträge.empty());
    Dienst().antworten = {Antwort::Ja, Antwort::Nein, Antwort::Abbrechen};
    // Three equal calls use up the queued answers in order: Yes gives 0 and accepts, No gives 1,
    // Cancel gives 2.
    EXPECT_EQ(GridKatavo_ValidateEdit(true, "neu", 0), 0);
    EXPECT_EQ(GridKatavo_ValidateEdit(true, "neu", 0), 1);
    EXPECT_EQ(GridKatavo_ValidateEdit(true, "neu", 0), 2);
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Änderung \"neu\" übernehmen?   "));
    EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("Datenbank"));
}

TEST(GridEreignisse, MarkenspalteNummeriertUndEntnummeriert)
{
    DataGrid g;
    g.SpalteHinzufügen("Flur", "Flur", 500);
    g.SpalteHinzufügen("checkdruck", "", 300, 0, true, SpaltenArt::Häkchen);
    g.SpalteHinzufügen("ID_GG", "ID_GG", 500);
    for (int i = 0; i < 3; ++i)
        g.ZeileHinzufügen();
    int nummer = 0;
    // Row 1 is ticked and has no number, so the click raises the counter from 0 to 1 and writes
    // it.
    g.SetzeHäkchen(1, 2, true);
    GridKatavo_CellClick(g, 1, 2, &nummer);
    EXPECT_EQ(g.Zelle(1, "ID_GG"), "1");
    GridKatavo_CellClick(g, 2, 2, &nummer);   // no tick, no number yet: numbered
    EXPECT_EQ(g.Zelle(2, "ID_GG"), "2");
    GridKatavo_CellClick(g, 2, 2, &nummer);   // no tick, a number: removed
    EXPECT_EQ(g.Zelle(2, "ID_GG"), "");
    GridKatavo_CellClick(g, 3, 1, &nummer);   // another column: nothing
    EXPECT_EQ(g.Zelle(3, "ID_GG"), "");
    // Taking row 2's number away did not lower the counter, so it still holds the last number
    // given.
    EXPECT_EQ(nummer, 2);
    DataGrid ohne;
    ohne.SpalteHinzufügen("checkdruck", "", 300, 0, true, SpaltenArt::Häkchen);
    ohne.ZeileHinzufügen();
    GridKatavo_CellClick(ohne, 1, 1, &nummer);   // no ID_GG column: nothing, no failure
    EXPECT_EQ(nummer, 2);
}

TEST(GridEreignisse, MehrfachsortierungÜberKopfklicks)
{
    DataGrid g;
    for (int i = 1; i <= 8; ++i)
        g.SpalteHinzufügen(QString::number(i), QString::number(i), 500);
    // The tabs leave gaps, so only columns 1, 3 and 7 are filled: b has 1 and 2 in columns 3 and
    // 7, a has 2 and 2, c has 1 and 1.
    for (const char* z : {"b\t\t1\t\t\t\t2", "a\t\t2\t\t\t\t2", "c\t\t1\t\t\t\t1"})
        g.ZeileHinzufügen(QString::fromUtf8(z));
    QString liste;
    // With the switch off the click is turned down and the list stays untouched.
    EXPECT_FALSE(GridKatavo_HeaderClick(g, false, 7, 1, &liste));
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_TRUE(GridKatavo_HeaderClick(g, true, 7, 1, &liste));
    EXPECT_EQ(liste, "7");
    EXPECT_TRUE(GridKatavo_HeaderClick(g, true, 3, 1, &liste));
    EXPECT_EQ(liste, "7, 3");
    // Column 7 leads and 3 breaks ties: c comes first with 1 in column 7, then b before a, both
    // with 2 there. Sorting by column 3 alone would not put c ahead of a tied b by its values.
    EXPECT_EQ(g.Zelle(1, 1), "c");
    EXPECT_EQ(g.Zelle(2, 1), "b");
    GridKatavo_HeaderClick(g, true, 3, 2, &liste);
    EXPECT_EQ(liste, "7");
    // Order 2 with column 3 again, though only 7 is left in the list: the last entry goes all the
    // same.
    GridKatavo_HeaderClick(g, true, 3, 2, &liste);
    EXPECT_EQ(liste, "");
    GridKatavo_HeaderClick(g, true, 3, 5, &liste);   // any other order: no change
    EXPECT_EQ(liste, "");
}

TEST(GridEreignisse, LangnamenUndFortschritt)
{
    EXPECT_EQ(SpaltenLangname("BA"), "Buchungsart");
    EXPECT_EQ(SpaltenLangname("GBBZ"), "Grundbuchbblattbezirk");
    // The lookup is case-sensitive, and a name it does not know comes back unchanged.
    EXPECT_EQ(SpaltenLangname("ba"), "ba");
    EXPECT_EQ(SpaltenLangname("Gemarkung"), "Gemarkung");
    EXPECT_EQ(FortschrittText(Fortschritt::Zeilen, 1, 3), "33% ausgelesen  ");
    EXPECT_EQ(FortschrittText(Fortschritt::Laden, 2, 3), "67% eingelesen  ");
    // One of eight is 12.5 percent, which the export rounds up to 13, unlike the row count below.
    EXPECT_EQ(FortschrittText(Fortschritt::Export, 1, 8), "13% ausgelesen  ");
    EXPECT_EQ(FortschrittText(Fortschritt::Zeilen, 1, 8), "12% ausgelesen  ");   // halves to even
    EXPECT_EQ(FortschrittText(Fortschritt::Löschen, 20, 40), "50% gelöscht  ");
    EXPECT_EQ(FortschrittText(Fortschritt::Löschen, 21, 40), "");
    // A total of zero yields an empty text instead of a division.
    EXPECT_EQ(FortschrittText(Fortschritt::Laden, 0, 0), "");
    EXPECT_TRUE(FortschrittRuhepunkt(Fortschritt::Laden, 5));
    EXPECT_FALSE(FortschrittRuhepunkt(Fortschritt::Löschen, 5));
    EXPECT_EQ(AuswahlText(4), "4 Zeile(n) selektiert  ");
    EXPECT_EQ(AuswahlText(0), "");
}

TEST(GridEreignisse, RechtsklickHebtAuswahlAufUndSchnellsuche)
{
    DataGrid g;
    g.SpalteHinzufügen("Name", "Name", 500);
    for (const char* n : {"Meier", "Müller", "Schulze"})
        g.ZeileHinzufügen(QString::fromUtf8(n));
    g.SetzeAusgewählt(2, true);
    g.SetzeAusgewählt(3, true);
    // While rows 2 and 3 are selected, an unselected row is skipped; once the selection is
    // cleared, row 1 is no longer skipped.
    EXPECT_TRUE(ZeileÜberspringen(g, 1));
    EXPECT_FALSE(ZeileÜberspringen(g, 2));
    QString status;
    int mausHoch = 0;
    GridKatavo_RowClick(g, 2, 2, [&](const QString& t) { status = t; }, [&](int k) { mausHoch = k; });
    // The status still counts both rows, although row 2 is deselected when the call returns.
    EXPECT_EQ(status, "2 Zeile(n) selektiert  ");
    EXPECT_FALSE(g.Ausgewählt(2));
    EXPECT_EQ(mausHoch, 2);
    // Empty callbacks are accepted, and a right click on an unselected row does not select it.
    GridKatavo_RowClick(g, 1, 2, {}, {});
    EXPECT_FALSE(g.Ausgewählt(1));
    g.AuswahlAufheben();
    EXPECT_FALSE(ZeileÜberspringen(g, 1));

    // The start of a name is enough for a hit, which also becomes the current row; empty text and
    // no match both give 0.
    EXPECT_EQ(GridKatavo_ColumnSearch(g, "Sch", 1), 3);
    EXPECT_EQ(g.AktuelleZeile(), 3);
    EXPECT_EQ(GridKatavo_ColumnSearch(g, "", 1), 0);
    EXPECT_EQ(GridKatavo_ColumnSearch(g, "Xaver", 1), 0);
}

}  // namespace
