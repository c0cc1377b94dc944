// The export working database: coordinates collected once, with their booking table.
#include "database/dao.h"
#include "common/zahl.h"
#include "exchange/nasexport/ggarbeitsdb.h"
#include "exchange/nasexport/ggschluessel.h"
#include "support/testordner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks how the working database collects each coordinate pair of the geometry tables once, which
// table it books the pair to, and what happens to pairs in an unknown reference system. SetUp
// creates the source and the working database in one test folder. A test inserts its rows through
// Zeile, runs KoordinatenSammeln and then reads bookings through Layer, so rows have to be in
// place before the collecting.
class Arbeitsdb : public ::testing::Test
{
protected:
    // Declared before both databases and therefore destroyed after them, so the folder object
    // outlives those that use files in it.
    Testordner dir;
    Datenbank nas;
    GGArbeitsdatenbank aus;
    GGBezugssystem system{QStringLiteral("25833"), QStringLiteral("33"), QStringLiteral("DE_DHHN2016_NH"), {}};

    void SetUp() override
    {
        nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        // Alkis gets the same columns as the AX_ tables, so its pairs staying out cannot be put
        // down to a missing column.
        for (const char* t : {"AX_Flurstueck", "AX_Gebaeude", "AX_Wald", "AX_PunktortAU", "AX_Weg", "Alkis"})
            nas.Ausführen(QStringLiteral("CREATE TABLE %1 (id TEXT, position MEMO, srsName TEXT)").arg(QLatin1String(t)));
        // The "#" makes the quotes necessary. This table has no position column and collecting
        // still succeeds, whereas AX_Heide below, with position but no srsName, raises an error.
        nas.Ausführen(QStringLiteral("CREATE TABLE \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" (id TEXT, AX_Buchungsstelle TEXT)"));
        aus.Erstellen(dir.filePath(QStringLiteral("aus.sqlite")));
    }
    void Zeile(const char* tabelle, const char* id, const char* position, const char* srs = "25833_33")
    {
        // A table name cannot be bound as an SQL parameter, so it goes into the text while the
        // values are bound.
        nas.Ausführen(QStringLiteral("INSERT INTO %1 VALUES (?1, ?2, ?3)").arg(QLatin1String(tabelle)),
                      {Wert(id), position ? Wert(position) : Wert(), Wert(srs)});
    }
    // The booking table of a collected pair ("10.000,10.000"); "-" for a pair not collected.
    QString Layer(const char* yx)
    {
        const QString t = QString::fromLatin1(yx);
        const std::uint32_t p = aus.Punkte().Finden(
            GGSchluesselAus(Val(t.section(QLatin1Char(','), 0, 0)), Val(t.section(QLatin1Char(','), 1, 1))));
        // Finden gives 0 for an unknown key. The "-" keeps that case apart from a collected pair
        // whose booking is empty.
        return p == 0 ? QStringLiteral("-") : aus.Layer(p);
    }
};

TEST(ArbeitsdbSchluessel, ThreeDecimalKeyMatchesDifferentNotations)
{
    EXPECT_EQ(GGKoordinatenSchluessel(QStringLiteral("412345.67"), QStringLiteral("5712345.8")),
              QStringLiteral("412345.670,5712345.800"));
    // Both spellings end as 12.000. The values would agree under rounding and under truncation
    // alike, so this does not tell which is used.
    EXPECT_EQ(GGKoordinatenSchluessel(QStringLiteral("12.0004"), QStringLiteral("1")),
              GGKoordinatenSchluessel(QStringLiteral("12.0001"), QStringLiteral("1.000")));
}

TEST_F(Arbeitsdb, LayerBookingParcelsAndBuildingsWin)
{
    Zeile("AX_Wald", "w1", "10 10 20 20 10 10");          // ring closes on its first point
    Zeile("AX_Weg", "s1", "20 20;30 30");
    Zeile("AX_Flurstueck", "f1", "20 20 40 40");
    // 50.0004 here and 50.0001 in g2 share the key 50.000, so that point is used twice and still
    // stays with AX_Gebaeude.
    Zeile("AX_Gebaeude", "g1", "40 40 50.0004 50");
    Zeile("AX_Gebaeude", "g2", "50.0001 50.000");
    Zeile("AX_PunktortAU", "a1", "60 60 70");              // three values: no coordinate
    Zeile("AX_PunktortAU", "a2", "80");                    // height only
    Zeile("Alkis", "x", "90 90");
    aus.KoordinatenSammeln(nas, system);
    EXPECT_EQ(Layer("10.000,10.000"), QString());            // the ring's closing point is a second use
    EXPECT_EQ(Layer("20.000,20.000"), QStringLiteral("AX_Flurstueck"));
    EXPECT_EQ(Layer("30.000,30.000"), QStringLiteral("AX_Weg"));
    EXPECT_EQ(Layer("40.000,40.000"), QStringLiteral("AX_Flurstueck"));
    EXPECT_EQ(Layer("50.000,50.000"), QStringLiteral("AX_Gebaeude"));
    EXPECT_EQ(aus.Punkte().Anzahl(), 5u);
    EXPECT_EQ(Layer("60.000,60.000"), QStringLiteral("-"));
    EXPECT_EQ(Layer("90.000,90.000"), QStringLiteral("-"));
    // numbered in the order first met: tables by name, then records and values
    QStringList folge;
    // Point numbers start at 1, hence the inclusive upper bound.
    for (std::uint32_t p = 1; p <= aus.Punkte().Anzahl(); ++p)
        folge << GGSchluesselText(aus.Punkte().Schluessel(p));
    // AX_Flurstueck gives 20 and 40, AX_Gebaeude adds 50, AX_Wald adds 10 and AX_Weg adds 30.
    EXPECT_EQ(folge, (QStringList{"20.000,20.000", "40.000,40.000", "50.000,50.000", "10.000,10.000", "30.000,30.000"}));
    EXPECT_EQ(aus.EpsgFehlerZahl(), 0);
}

TEST_F(Arbeitsdb, UnknownSystemIsAskedOnceAndNoListsEveryRejectedPair)
{
    Zeile("AX_Wald", "w1", "1 1 2 2", "31467_3");
    Zeile("AX_Weg", "s1", "1 1", "LOKAL");
    Zeile("AX_Weg", "s2", "3 3", "DE_DHHN2016_NH");
    int gefragt = 0;
    system.zuordnenFragen = [&] { ++gefragt; return false; };
    aus.KoordinatenSammeln(nas, system);
    EXPECT_EQ(gefragt, 1);
    // Uses are counted, not distinct pairs: two from w1 and one from s1, although both name 1,1.
    EXPECT_EQ(aus.EpsgFehlerZahl(), 3);
    EXPECT_TRUE(aus.EpsgFehlerText().contains(
        QStringLiteral("* EPSG-Zuordnungsfehler: 25833_33 <> LOKAL, Layer: AX_Weg, YX: 1.000,1.000\r\n")));
    EXPECT_EQ(Layer("3.000,3.000"), QStringLiteral("AX_Weg"));   // the height system counts as known

    GGArbeitsdatenbank ja;
    ja.Erstellen(dir.filePath(QStringLiteral("ja.sqlite")));
    system.zuordnenFragen = [&] { ++gefragt; return true; };
    ja.KoordinatenSammeln(nas, system);
    // The counter runs on from the first collection, so 2 means one further question.
    EXPECT_EQ(gefragt, 2);
    EXPECT_EQ(ja.EpsgFehlerZahl(), 0);
    EXPECT_EQ(ja.Punkte().Anzahl(), 3u);
}

// A delivery without a height system: only the file's own system is known; a local one is
// refused and listed like any other unknown system.
TEST_F(Arbeitsdb, WithoutHeightSystemALocalSystemIsRefused)
{
    Zeile("AX_Weg", "s1", "1 1 2 2", "25833_33");
    Zeile("AX_Weg", "s2", "3 3", "Bez: LOKAL_RP_UTM32");
    system.höhensystem.clear();
    int gefragt = 0;
    system.zuordnenFragen = [&] { ++gefragt; return false; };
    aus.KoordinatenSammeln(nas, system);
    EXPECT_EQ(gefragt, 1);
    // Only the two pairs of s1 are stored; the refused one gets no number.
    EXPECT_EQ(aus.Punkte().Anzahl(), 2u);
    EXPECT_EQ(Layer("3.000,3.000"), QStringLiteral("-"));
    EXPECT_EQ(aus.EpsgFehlerZahl(), 1);
    EXPECT_TRUE(aus.EpsgFehlerText().contains(
        QStringLiteral("* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_RP_UTM32, Layer: AX_Weg, YX: 3.000,3.000\r\n")));
}

TEST_F(Arbeitsdb, BadGeometryNamesTableAndRecordAndRemovingDeletesTheFile)
{
    // An odd count of values is an error here, while AX_PunktortAU above merely yields no
    // coordinate.
    Zeile("AX_Wald", "w1", "1 1 2");
    EXPECT_THROW(aus.KoordinatenSammeln(nas, system), DBFehler);
    EXPECT_EQ(aus.LetzteTabelle(), QStringLiteral("AX_Wald"));
    EXPECT_EQ(aus.LetzteId(), QStringLiteral("w1"));

    nas.Ausführen(QStringLiteral("DELETE FROM AX_Wald"));
    Zeile("AX_Wald", "w2", nullptr);
    EXPECT_THROW(aus.KoordinatenSammeln(nas, system), DBFehler);

    nas.Ausführen(QStringLiteral("DELETE FROM AX_Wald"));
    // The table stays empty, so the error comes from its columns and not from a record.
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Heide (id TEXT, position MEMO)"));
    try {
        aus.KoordinatenSammeln(nas, system);
        FAIL() << "no error for a geometry table without srsName";
    } catch (const DBFehler& e) {
        EXPECT_EQ(e.nummer, 3265);
    }
    const QString pfad = aus.Pfad();
    // Without this check the last expectation would also pass for a file that never existed.
    EXPECT_TRUE(QFile::exists(pfad));
    aus.Entfernen();
    EXPECT_FALSE(QFile::exists(pfad));
}

}  // namespace
