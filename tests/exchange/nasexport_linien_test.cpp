// Line records of the NAS export.
#include "common/codepage.h"
#include "database/dao.h"
#include "exchange/nasexport/ggarbeitsdb.h"
#include "exchange/nasexport/tabellenpass/gglinien.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Checks the line records written for one table record, comparing the emitted text and the
// returned outline with hand-worked values. Each test inserts a row into the source database, and
// the helper runs a new line step on the first record against the point index filled in the
// set-up. The step hands its text lines to a callback and returns the line numbers and the
// outline. Collected text and the running line number live in the fixture, so a second call within
// one test continues both unless they are reset.
class Linien : public ::testing::Test
{
protected:
    // Declared before the databases: members are destroyed in reverse order, so both databases go
    // before the folder that holds their files.
    Testordner dir;
    Datenbank nas;
    GGArbeitsdatenbank aus;
    QStringList zeilen;
    // Passed by pointer, so it moves on with each LI line and carries over to the next call.
    qint64 nr = 1;

    void SetUp() override
    {
        nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        nas.Ausführen(QStringLiteral("CREATE TABLE AX_Flurstueck (id TEXT, position TEXT, \"gml:exterior\" TEXT, "
                                     "\"gml:interior\" TEXT, \"gml:Arc\" TEXT)"));
        nas.Ausführen(QStringLiteral("CREATE TABLE AX_BesondereFlurstuecksgrenze (id TEXT, position TEXT, artDerFlurstuecksgrenze TEXT)"));
        aus.Erstellen(dir.filePath(QStringLiteral("aus.sqlite")));
        // The index takes thousandths, so 10 goes in as 10000. Insertion order gives the PK
        // numbers the tests expect: 1 is (0,0), 2 is (10,0), 3 is (15,5), 4 is (10,10), 5 is
        // (0,10), and 6 to 8 are the hole's corners. Inserting or reordering an entry renumbers
        // the expected lines.
        for (const auto& [e, n] : {std::pair{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}, {2, 2}, {4, 2}, {4, 4}})
            aus.Punkte().Einfügen({e * 1000, n * 1000}, GGPunktIndex::kKeineTabelle);
    }
    // The first record's lines.
    GGLinienErgebnis Erster(const char* tabelle, const QString& code = QStringLiteral("0001.0233"))
    {
        // The record set is not moved here, so the helper relies on a newly opened table standing
        // on its first record.
        Datensatz rs = Datensatz::Tabelle(nas, QString::fromLatin1(tabelle));
        GGLinienSchritt s(aus.Punkte());
        return s.Datensatz(QString::fromLatin1(tabelle), rs, code, &nr, [&](const QString& z) { zeilen << z; });
    }
};

TEST(LinienGrenzart, FirstKindInItsOrder)
{
    // The function's own ranking decides, not the position in the text: 7106 wins although 7003
    // stands first.
    EXPECT_EQ(GGGrenzart(QStringLiteral("7003 7106")), 7106);
    EXPECT_EQ(GGGrenzart(QStringLiteral("3000")), 3000);
    EXPECT_EQ(GGGrenzart(QString()), 0);
}

// The arc bulges to the right of its chord (east of a chord running north): side -1.000.
TEST_F(Linien, ParcelWithArcAndHole)
{
    // The double space in the arc must not hinder matching it to the ring. The hole repeats its
    // closing point (2 2 2 2), which must not give a line from PK=6 to itself.
    nas.Ausführen(QStringLiteral(
        "INSERT INTO AX_Flurstueck VALUES ('f', '', '0 0 10 0 15 5 10 10 0 10 0 0', '2 2 4 2 4 4 2 2 2 2', "
        "'10  0 15 5 10 10')"));
    const GGLinienErgebnis e = Erster("AX_Flurstueck");
    // The circle through (10,0), (15,5) and (10,10) has its centre at (10,5), hence radius 5. The
    // arc comes first as one line from PK=2 to PK=4; the ring then leaves out its chords 2-3 and
    // 3-4, so PK=3 is in no line.
    EXPECT_EQ(zeilen, (QStringList{
        QStringLiteral("* AX_Flurstueck, Angabe Radius"),
        QStringLiteral("LI1: PK=2,PK=4,0001.0233,5,-1.000,,0,0,,,,000000"),
        QStringLiteral("* AX_Flurstueck, 1.Umring <exterior>"),
        QStringLiteral("LI2: PK=1,PK=2,0001.0233,,,,0,0,,,,000000"),
        QStringLiteral("LI3: PK=4,PK=5,0001.0233,,,,0,0,,,,000000"),
        QStringLiteral("LI4: PK=5,PK=1,0001.0233,,,,0,0,,,,000000"),
        QStringLiteral("* AX_Flurstueck, 1.Umring <interior>"),
        QStringLiteral("LI5: PK=6,PK=7,0001.0233,,,,0,0,,,,000000"),
        QStringLiteral("LI6: PK=7,PK=8,0001.0233,,,,0,0,,,,000000"),
        QStringLiteral("LI7: PK=8,PK=6,0001.0233,,,,0,0,,,,000000"),
    }));
    EXPECT_EQ(e.linien, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    // Only the outer ring enters the outline, closed by its first vertex. The entry 1e+102,5 takes
    // the place of the arc's middle vertex (15,5).
    EXPECT_EQ(e.umriss, (QStringList{"0.000,0.000", "10.000,0.000", "1e+102,5", "10.000,10.000", "0.000,10.000",
                                     "0.000,0.000"}));
}

TEST_F(Linien, RingStartingAtTheArcsMiddleTakesTheArcsStart)
{
    // Same parcel, but the ring begins and ends at (15,5), so the arc is split across the ring's
    // ends.
    nas.Ausführen(QStringLiteral(
        "INSERT INTO AX_Flurstueck VALUES ('f', '', '15 5 10 10 0 10 0 0 10 0 15 5', '', '10 0 15 5 10 10')"));
    const GGLinienErgebnis e = Erster("AX_Flurstueck");
    // The outline has to start at an arc end, because the middle vertex is replaced by the special
    // entry, which needs the arc's start before it.
    EXPECT_EQ(e.umriss.value(0), QStringLiteral("10.000,0.000"));
    EXPECT_EQ(e.umriss.value(1), QStringLiteral("1e+102,5"));
    EXPECT_EQ(e.linien.size(), 4);   // the arc and three straight edges
}

// A code outside ASCII, with a tab, reaches the byte lines as the text lines show it.
TEST_F(Linien, CodeOfTheByteLinesAsInTheTextLines)
{
    nas.Ausführen(QStringLiteral("INSERT INTO AX_BesondereFlurstuecksgrenze VALUES ('b', '0 0 10 0', '7003')"));
    Erster("AX_BesondereFlurstuecksgrenze", QStringLiteral("Grenze\tÄ"));
    // Index 1, since index 0 is the heading line with the table name.
    EXPECT_EQ(zeilen.value(1), QStringLiteral("LI1: PK=1,PK=2,Grenze Ä,,,,0,0,,,,000000"));
}

TEST_F(Linien, BoundaryPolylineUnknownPointAndMissingFields)
{
    // No point was inserted for (99,99), so its lookup fails.
    nas.Ausführen(QStringLiteral("INSERT INTO AX_BesondereFlurstuecksgrenze VALUES ('b', '0 0 10 0 99 99', '7003')"));
    const GGLinienErgebnis e = Erster("AX_BesondereFlurstuecksgrenze");
    // An end without a point does not stop the export: the line is still written, with PK=-1 for
    // that end.
    EXPECT_EQ(zeilen, (QStringList{QStringLiteral("* AX_BesondereFlurstuecksgrenze"),
                                   QStringLiteral("LI1: PK=1,PK=2,0001.0233,,,,0,0,,,,000000"),
                                   QStringLiteral("LI2: PK=2,PK=-1,0001.0233,,,,0,0,,,,000000")}));
    EXPECT_EQ(e.umriss, (QStringList{"0.000,0.000", "10.000,0.000"}));   // no closing vertex

    // a table without ring and arc fields does not fail: its line is a polyline
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Turm (id TEXT, position TEXT)"));
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Turm VALUES ('t', '0 0 10 0')"));
    // Only the text is cleared; the number runs on after LI1 and LI2, so the next line is LI3.
    zeilen.clear();
    EXPECT_NO_THROW(Erster("AX_Turm"));
    EXPECT_EQ(zeilen, (QStringList{QStringLiteral("* AX_Turm"), QStringLiteral("LI3: PK=1,PK=2,0001.0233,,,,0,0,,,,000000")}));

    nas.Ausführen(QStringLiteral("DELETE FROM AX_Flurstueck"));
    // The arc holds two pairs, where the arcs above have three (start, middle, end). This record
    // must end in an exception.
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck VALUES ('f', '', '0 0 10 0 10 10', '', '1 2 3 4')"));
    EXPECT_THROW(Erster("AX_Flurstueck"), DBFehler);
}

// A record without a ring, in any table, is written from its position as polylines; one
// without two pairs (a point, a point with height) draws nothing.
TEST_F(Linien, LineRecordsOfEveryTable)
{
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_BesondereGebaeudelinie (id TEXT, position TEXT, \"gml:Arc\" TEXT)"));
    // The ring fields default to empty text because the insert below names only the fields that
    // both tables share; without the default they would be NULL.
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Bauwerk (id TEXT, position TEXT, \"gml:exterior\" TEXT DEFAULT '', "
                                 "\"gml:interior\" TEXT DEFAULT '', \"gml:Arc\" TEXT)"));
    // Template for a straight line: its number, then the start and end points.
    const QString li = QStringLiteral("LI%1: PK=%2,PK=%3,0001.0233,,,,0,0,,,,000000");
    const struct
    {
        const char* tabelle;
        const char* position;
        const char* bogen;
        QStringList zeilen;
        QStringList umriss;
    } fälle[] = {
        {"AX_BesondereGebaeudelinie", "0  0 10 0 15 5", "",
         {"* AX_BesondereGebaeudelinie", li.arg(1).arg(1).arg(2), li.arg(2).arg(2).arg(3)}, {"0.000,0.000", "10.000,0.000"}},
        // two curve segments that share their joint
        {"AX_Bauwerk", "0 0 10 0 10 0 15 5", "", {"* AX_Bauwerk", li.arg(1).arg(1).arg(2), li.arg(2).arg(2).arg(3)},
         {"0.000,0.000", "10.000,0.000"}},
        // two lines of one record
        {"AX_Bauwerk", "0 0 10 0;10 10 0 10", "",
         {"* AX_Bauwerk", li.arg(1).arg(1).arg(2), "* AX_Bauwerk", li.arg(2).arg(4).arg(5)},
         {"0.000,0.000", "10.000,10.000"}},
        // an arc in the line: its chords are not written again
        {"AX_BesondereGebaeudelinie", "0 0 10 0 15 5 10 10", "10 0 15 5 10 10",
         {"* AX_BesondereGebaeudelinie, Angabe Radius", "LI1: PK=2,PK=4,0001.0233,5,-1.000,,0,0,,,,000000",
          "* AX_BesondereGebaeudelinie", li.arg(2).arg(1).arg(2)},
         {"0.000,0.000", "10.000,0.000", "1e+102,5"}},
        {"AX_Bauwerk", "10 0", "", {}, {}},
        {"AX_Bauwerk", "10 0 45.5", "", {}, {}},
        {"AX_Bauwerk", "", "", {}, {}},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(std::string(f.tabelle) + " " + f.position);
        const QString t = QString::fromLatin1(f.tabelle);
        // The helper reads only the first record, so a row left by an earlier case on the same
        // table would be tested again.
        nas.Ausführen(QStringLiteral("DELETE FROM ") + t);
        // The table name cannot be bound as a parameter and is put into the text; position and arc
        // are bound.
        nas.Ausführen(QStringLiteral("INSERT INTO %1 (id, position, \"gml:Arc\") VALUES ('x', ?1, ?2)").arg(t),
                      {Wert(f.position), Wert(f.bogen)});
        zeilen.clear();
        // Each case expects its lines to count from LI1.
        nr = 1;
        const GGLinienErgebnis e = Erster(f.tabelle);
        EXPECT_EQ(zeilen, f.zeilen);
        EXPECT_EQ(e.umriss, f.umriss);
        // The returned numbers must match the LI lines one for one; heading lines have no number.
        EXPECT_EQ(e.linien.size(), std::count_if(f.zeilen.begin(), f.zeilen.end(),
                                                 [](const QString& z) { return z.startsWith(QLatin1String("LI")); }));
    }
}

}  // namespace
