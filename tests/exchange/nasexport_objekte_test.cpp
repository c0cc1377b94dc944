// Object records of the NAS export.
#include "database/dao.h"
#include "exchange/nasexport/tabellenpass/ggobjekte.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the object records written for parcels, buildings and towers, together with the text a
// parcel gets when it has no text label. Source rows go into a small database, and the helper
// passes each record of a table to the writer and collects the lines it emits. The state object
// carries zone, date, codes, remembered texts and the running object and text numbers from record
// to record, so the order of the calls decides the numbers expected. Label tables and their link
// tables exist from the set-up on, since parcels are placed through them.
class Objekte : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank nas;
    // Shared by all records of a test; the writer advances its object and text numbers.
    GGObjektZustand z;
    QStringList zeilen;

    void SetUp() override
    {
        nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        for (const char* sql : {
                 "CREATE TABLE AX_Flurstueck (id TEXT, flurstueckskennzeichen TEXT, \"gml:exterior\" TEXT, position TEXT)",
                 "CREATE TABLE AX_Gebaeude (id TEXT, gebaeudefunktion TEXT, gebaeudekennzeichen TEXT, position TEXT)",
                 "CREATE TABLE AX_Turm (id TEXT, bauwerksfunktion TEXT, position TEXT)",
                 "CREATE TABLE AP_PTO (id TEXT, position TEXT)",
                 "CREATE TABLE AP_LPO (id TEXT, position TEXT)",
                 "CREATE TABLE \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" (id TEXT, AX_Flurstueck TEXT)",
                 "CREATE TABLE \"AP_LPO_dientZurDarstellungVon#AX_Flurstueck\" (id TEXT, AX_Flurstueck TEXT)"})
            nas.Ausführen(QString::fromUtf8(sql));
        // The zone is set as digits before the easting, not added to it: 412345.67 becomes
        // 33412345.670, and 5 becomes 335.
        z.zone = 33;
        z.datum = QStringLiteral("14.12.2026");
        // Code of the texts the writer makes itself, seen in the TE line; the objects take theirs
        // from ggText.
        z.textCode = QStringLiteral("0001.0233");
    }
    // The same line numbers are given to each record, so a test that passes lines should have just
    // one row in the table.
    void Alle(const char* tabelle, const QStringList& linien = {})
    {
        Datensatz rs = Datensatz::Tabelle(nas, QString::fromLatin1(tabelle));
        for (rs.Erster(); !rs.AmEnde(); rs.Nächster())
            GGObjektSchreiben(QString::fromLatin1(tabelle), rs, linien, nas, z, [&](const QString& l) { zeilen << l; });
    }
};

TEST(ObjekteText, ParcelNumberTexts)
{
    // After the first nine characters come five digits of numerator and four of denominator: 00123
    // and 0000 give 123, with no underscore for an empty denominator.
    EXPECT_EQ(GGFlurstueckstextUnterstrich(QStringLiteral("12345600100123000000")), QStringLiteral("123"));
    EXPECT_EQ(GGFlurstueckstextUnterstrich(QStringLiteral("12345600100123001200")), QStringLiteral("123_12"));
    // In the denominator 0a0b the inner zero goes too, not only the leading one, and the trailing
    // underscores do not show.
    EXPECT_EQ(GGFlurstueckstextUnterstrich(QStringLiteral("123456001001230a0b__")), QStringLiteral("123_ab"));
}

TEST_F(Objekte, ParcelWithTextLabelIsTheGoldenExample)
{
    // A start other than 1 shows that the number is taken from the state, both in the OO line and
    // in its OR lines.
    z.objektNr = 5;
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck VALUES ('f1', '12345600100012000400', '0 0 1 0 1 1 0 0', '')"));
    // A position far from the expected one: with both kinds of label present, the insertion point
    // must come from the AP_LPO record.
    nas.Ausführen(QStringLiteral("INSERT INTO AP_PTO VALUES ('p1', '999 999')"));
    nas.Ausführen(QStringLiteral("INSERT INTO \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('p1', 'f1')"));
    // The leading space must not shift the pairs; of the two, the first is the insertion point.
    nas.Ausführen(QStringLiteral("INSERT INTO AP_LPO VALUES ('l1', ' 412345.67 5812345.89 412350 5812350')"));
    nas.Ausführen(QStringLiteral("INSERT INTO \"AP_LPO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('l1', 'f1')"));
    // Remembered under the parcel's identifier, which is how the object finds its text for the
    // TE=17 reference.
    z.texte.Merken("12345600100012000400", 17);   // the number text written for the parcel
    Alle("AX_Flurstueck", {QStringLiteral("40"), QStringLiteral("41")});
    // the insertion point as the point records write theirs, with three decimals
    EXPECT_EQ(zeilen, (QStringList{
        QStringLiteral("* Objekt AX_Flurstueck"),
        QStringLiteral("OO5: \"12345600100012000400\",0000.0000,33412345.670,5812345.890,0,14.12.2026,,,,,,,T"),
        QStringLiteral("  OR5: LI=40,2"), QStringLiteral("  OR5: LI=41,2"), QStringLiteral("  OR5: TE=17,2")}));
    EXPECT_EQ(z.objektNr, 6);
}

TEST_F(Objekte, ParcelWithoutTextLabelGetsCentreAndOwnText)
{
    // Links the table to an object code: the OO lines below carry 0001.0100, while tests that set
    // no such row expect 0000.0000.
    z.ggText = QStringLiteral("O=0=0001.0100=AX_Flurstueck\r\n");
    // a line label alone does not count; the hole and the second ring do not move the centre
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck VALUES ('f1', '123456001001230a0b__', "
                                 "'0 0 10 0 10 5 0 5 0 0;100 100 200 100 200 200 100 100', '')"));
    nas.Ausführen(QStringLiteral("INSERT INTO AP_LPO VALUES ('l1', '1 1 2 2')"));
    nas.Ausführen(QStringLiteral("INSERT INTO \"AP_LPO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('l1', 'f1')"));
    // text label present but its text row missing
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Flurstueck VALUES ('f2', '12345600100007000000', '0 0 1 0 1 1 0 0', '')"));
    // This label makes f2 take its position from (3,4) instead of from the ring.
    nas.Ausführen(QStringLiteral("INSERT INTO AP_PTO VALUES ('p2', '3 4')"));
    nas.Ausführen(QStringLiteral("INSERT INTO \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('p2', 'f2')"));
    z.textNr = 9;
    Alle("AX_Flurstueck");
    // The first ring is a 10 by 5 rectangle, so its centre is (5,2.5), written as 335,2.5 without
    // padding to three decimals, unlike the label position 333.000,4.000. The parcel without a
    // text label gets its own text TE9 and no reference to it; the labelled one refers to TE=-1,
    // as no text was remembered for it.
    EXPECT_EQ(zeilen, (QStringList{
        QStringLiteral("* Objekt AX_Flurstueck, Position per Schwerpunkt berechnet"),
        QStringLiteral("OO1: \"123456001001230a0b__\",0001.0100,335,2.5,0,14.12.2026,,,,,,,T"),
        QStringLiteral("* Text AX_Flurstueck, Position per Schwerpunkt berechnet"),
        QStringLiteral("TE9: ,0001.0233,335,2.5,335,2.5,100,0,0,1,0,,0,,,,,,"),
        QStringLiteral("  TX1: 123_ab"),
        QStringLiteral("* Objekt AX_Flurstueck"),
        QStringLiteral("OO2: \"12345600100007000000\",0001.0100,333.000,4.000,0,14.12.2026,,,,,,,T"),
        QStringLiteral("  OR2: TE=-1,2")}));
    // Only the first parcel used up a text number.
    EXPECT_EQ(z.textNr, 10);
}

TEST_F(Objekte, BuildingsTowersAndNamesMadeSafe)
{
    // The name stands between double quotes in the OO line, so quotes inside it have to become
    // single ones or the field would end early. Of the two pairs, only the first gives the
    // position.
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Gebaeude VALUES ('g', '2000', 'Haus \"A\"', '5 6 7 8')"));
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Turm VALUES ('t', '1001', '9 10')"));
    Alle("AX_Gebaeude", {QStringLiteral("3")});
    Alle("AX_Turm");
    // A building is named by its gebaeudekennzeichen and shows its function in the heading,
    // whereas the tower takes bauwerksfunktion as its name. Numbers run on across the two tables.
    EXPECT_EQ(zeilen, (QStringList{
        QStringLiteral("* Objekt AX_Gebaeude, Funktion=2000"),
        QStringLiteral("OO1: \"Haus 'A'\",0000.0000,335.000,6.000,0,14.12.2026,,,,,,,T"), QStringLiteral("  OR1: LI=3,2"),
        QStringLiteral("* Objekt AX_Turm"), QStringLiteral("OO2: \"1001\",0000.0000,339.000,10.000,0,14.12.2026,,,,,,,T")}));

    // Created with id and position only, so the missing name field must surface as an exception,
    // not as an object with an empty name.
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_BauRaumOderBodenordnungsrecht (id TEXT, position TEXT)"));
    nas.Ausführen(QStringLiteral("INSERT INTO AX_BauRaumOderBodenordnungsrecht VALUES ('b', '1 2')"));
    EXPECT_THROW(Alle("AX_BauRaumOderBodenordnungsrecht"), DBFehler);   // no field bezeichnung
}

}  // namespace
