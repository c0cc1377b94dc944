// Text records of the NAS export.
#include "database/dao.h"
#include "exchange/nasexport/tabellenpass/ggtexte.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The result is 100 gon minus the delivered angle, so a missing value and a zero both give 100:
// 0.5 rad is 31.83 gon and leaves 68.17, -0.25 rad gives 100 + 15.92. The expected digits carry a
// pi cut to 3.14159265 in the step from radians to gon, which is why 90 degrees and 100 gon both
// land at -1.14e-07 instead of 0.
TEST(NasExportTexte, RotationByTheDeliveredUnit)
{
    struct Fall { Wert wert; const char* einheit; const char* gon; };
    const Fall fälle[] = {
        {Wert(), "", "100"},
        {Wert(0.0), "urn:adv:uom:rad", "100"},
        {Wert(0.5), "urn:adv:uom:rad", "68.1690113452487"},
        {Wert(-0.25), "urn:adv:uom:rad", "115.915494327376"},
        {Wert(QStringLiteral("0.5")), "", "68.1690113452487"},   // no unit: radians
        {Wert(3.14159265), "", "-100"},
        {Wert(0.0), "urn:adv:uom:grad", "100"},
        {Wert(30.0), "urn:adv:uom:grad", "66.6666666285778"},
        {Wert(90.0), "urn:adv:uom:grad", "-1.14266654804851E-07"},
        {Wert(100.0), "urn:adv:uom:gon", "-1.14266654804851E-07"},
    };
    for (const Fall& f : fälle) {
        const double gon = GGDrehwinkelGon(f.wert, QString::fromLatin1(f.einheit));
        // The tolerance is part of the check: with the full pi, 0.5 rad would come out about
        // 3.6e-8 higher and fail.
        EXPECT_NEAR(gon, QString::fromLatin1(f.gon).toDouble(), 1e-9) << f.einheit << " " << f.wert.Text().toStdString();
    }
    // 90 degrees is a quarter turn: close to 0 gon, not thousands of gon.
    EXPECT_LT(std::abs(GGDrehwinkelGon(Wert(90.0), QStringLiteral("urn:adv:uom:grad"))), 1e-3);
}

// The code is 3 * vertical + horizontal, with linksbündig, zentrisch, rechtsbündig as 0, 1, 2 and
// Basis, Mitte, oben as 0, 1, 2: rechtsbündig/oben is 3 * 2 + 2 = 8. The object keeps its last
// code, so the order of the calls matters.
TEST(NasExportTexte, AlignmentCarriesOverAndCoversAllNinePairs)
{
    GGAusrichtung a;
    EXPECT_EQ(a.Code(), 1);   // before any known pair: zentrisch/Basis
    // One unknown word leaves the whole pair without effect; the known Mitte taken by itself would
    // give 4.
    EXPECT_EQ(a.Setzen(QStringLiteral("unbekannt"), QStringLiteral("Mitte")), 1);
    EXPECT_EQ(a.Setzen(QStringLiteral("zentrisch"), QStringLiteral("Mitte")), 4);
    EXPECT_EQ(a.Setzen(QStringLiteral("linksbündig"), QStringLiteral("Basis")), 0);
    EXPECT_EQ(a.Setzen(QStringLiteral("linksbündig"), QStringLiteral("Mitte")), 3);
    EXPECT_EQ(a.Setzen(QStringLiteral("rechtsbündig"), QStringLiteral("oben")), 8);
    EXPECT_EQ(a.Setzen(QString(), QString()), 8);   // carried over from the label before
    EXPECT_EQ(a.Setzen(QStringLiteral("zentrisch"), QStringLiteral("oben")), 7);
}

TEST(NasExportTexte, GoldenTextRecord)
{
    // The zone 32 goes straight in front of each easting, the northing stays bare. Coordinates
    // arrive as text and keep the decimals they came with.
    EXPECT_EQ(GGTextsatz(12, QStringLiteral("0011.1031"), 32, QStringLiteral("412345.67"), QStringLiteral("5712345.89"),
                         QStringLiteral("412345.67"), QStringLiteral("5712345.89"), 100, 1),
              QStringLiteral("TE12: ,0011.1031,32412345.67,5712345.89,32412345.67,5712345.89,100,0,0,1,0,,0,,,,,,"));
    EXPECT_EQ(GGTextartCode(QStringLiteral("HNR")), QStringLiteral("0011.1031"));
    EXPECT_EQ(GGTextartCode(QStringLiteral("Weg")), QStringLiteral("0081.5101"));
    // Spelling counts down to the case, and an unknown kind gets a fallback code instead of an
    // error.
    EXPECT_EQ(GGTextartCode(QStringLiteral("hnr")), QStringLiteral("0000.0046"));
    EXPECT_EQ(GGTextartCode(QString()), QStringLiteral("0000.0046"));
}

class TextSchritt : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank db;
    QStringList zeilen;
    std::vector<GGTextZeile> gemerkt;
    // Number of the next text record; the step gets its address and counts it up from row to row.
    qint64 textNr = 1;

    void SetUp() override
    {
        db = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        db.Ausführen(QStringLiteral(
            "CREATE TABLE AP_PTO (id TEXT, position TEXT, drehwinkel TEXT, \"drehwinkel/@uom\" TEXT, "
            "horizontaleAusrichtung TEXT, vertikaleAusrichtung TEXT, flstnr TEXT, FKZ TEXT, schriftinhalt TEXT, art TEXT)"));
        db.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" (id TEXT, AX_Flurstueck TEXT)"));
        db.Ausführen(QStringLiteral("CREATE TABLE \"AP_LPO_dientZurDarstellungVon#AX_Flurstueck\" (id TEXT, AX_Flurstueck TEXT)"));
        db.Ausführen(QStringLiteral("CREATE TABLE AP_LPO (id TEXT, position TEXT)"));
    }
    void Alle()
    {
        GGTextSchritt schritt(db, 32, QStringLiteral("0001.0233"));
        Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("AP_PTO"));
        for (rs.Erster(); !rs.AmEnde(); rs.Nächster())
            schritt.Datensatz(rs, [&](const QString& z) { zeilen << z; }, &textNr,
                              [&](const GGTextZeile& z) { gemerkt.push_back(z); });
    }
};

TEST_F(TextSchritt, LabelsParcelNumbersAndReferenceLines)
{
    // Each row is a case: h1 has two points split by a semicolon and gives one label for each;
    // leer has no position and ohne only blanks as text, so neither writes a line or uses up a
    // number; f1 and f2 print their parcel number, as their schriftinhalt is empty.
    db.Ausführen(QStringLiteral(
        "INSERT INTO AP_PTO VALUES "
        "('h1','412345.67  5712345.89;412346 5712346','0.5','urn:adv:uom:rad','rechtsbündig','oben','','','12','HNR'),"
        "('leer','','0','','zentrisch','Basis','','','x','HNR'),"
        "('ohne','1 2',NULL,NULL,'?','?','',NULL,'   ','NAM'),"
        "('f1','100 200','90','urn:adv:uom:grad','zentrisch','Mitte','12/4','FKZ1','',NULL),"
        "('f2','300 400',NULL,NULL,'zentrisch','Mitte','7','FKZ2','',NULL)"));
    db.Ausführen(QStringLiteral("INSERT INTO \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('f1','P1'),('f2','P2')"));
    db.Ausführen(QStringLiteral("INSERT INTO \"AP_LPO_dientZurDarstellungVon#AX_Flurstueck\" VALUES ('L1','P1')"));
    // Of these three points the second (30 40) becomes the first coordinate pair of the record and
    // the first (10 20) its second. The 100 200 of f1 itself appears in neither.
    db.Ausführen(QStringLiteral("INSERT INTO AP_LPO VALUES ('L1','10 20 30 40 50 60')"));
    Alle();
    // Four labels of three lines each: heading, TE record, TX1 text.
    ASSERT_EQ(zeilen.size(), 12);
    EXPECT_EQ(zeilen[0], QStringLiteral("* Text AP_PTO"));
    // every coordinate as the point records write theirs, with three decimals
    EXPECT_EQ(zeilen[1], QStringLiteral("TE1: ,0011.1031,32412345.670,5712345.890,32412345.670,5712345.890,"
                                        "68.1690113452487,0,0,8,0,,0,,,,,,"));
    EXPECT_EQ(zeilen[2], QStringLiteral("  TX1: 12"));
    EXPECT_EQ(zeilen[4].left(10), QStringLiteral("TE2: ,0011"));   // second point, same text
    EXPECT_EQ(zeilen[6], QStringLiteral("* Text AP_PTO mit Bezugsstrich"));
    // The 90 degrees of this label come out near -1.14e-07, not as a plain 0, so the checks take
    // the record's start and end and pass over the angle.
    EXPECT_TRUE(zeilen[7].startsWith(QStringLiteral("TE3: ,0001.0233,3230.000,40.000,3210.000,20.000,"))) << zeilen[7].toStdString();
    EXPECT_TRUE(zeilen[7].endsWith(QStringLiteral(",0,0,4,0,,0,,,,,,")));
    EXPECT_EQ(zeilen[8], QStringLiteral("  TX1: 12_4"));
    // Without a reference line both pairs hold the label's own position, and the missing angle
    // gives 100.
    EXPECT_EQ(zeilen[10], QStringLiteral("TE4: ,0001.0233,32300.000,400.000,32300.000,400.000,100,0,0,4,0,,0,,,,,,"));
    EXPECT_EQ(textNr, 5);
    ASSERT_EQ(gemerkt.size(), 4u);
    // One remembered record per label, so index 2 belongs to TE3. Its id is that of the AP_LPO
    // line, or -1 where there is none, and flst takes FKZ, not the printed number.
    EXPECT_EQ(gemerkt[2].id, QStringLiteral("L1"));
    EXPECT_EQ(gemerkt[2].flst, QStringLiteral("FKZ1"));
    EXPECT_EQ(gemerkt[3].id, QStringLiteral("-1"));
    EXPECT_EQ(gemerkt[3].te, 4);
}

TEST_F(TextSchritt, NullTextAndShortPointAreErrors)
{
    // flstnr and FKZ are NULL here, whereas the rows that yield a label in the test above hold
    // strings in both.
    db.Ausführen(QStringLiteral("INSERT INTO AP_PTO VALUES ('n','1 2',NULL,NULL,'zentrisch','Basis',NULL,NULL,'x','HNR')"));
    EXPECT_THROW(Alle(), DBFehler);
    // The first row has to go, or it would throw again and hide the second case, a position
    // without a northing.
    db.Ausführen(QStringLiteral("DELETE FROM AP_PTO"));
    db.Ausführen(QStringLiteral("INSERT INTO AP_PTO VALUES ('k','412345.67',NULL,NULL,'zentrisch','Basis','','','x','HNR')"));
    EXPECT_THROW(Alle(), DBFehler);
    // Holds for both calls, as zeilen is not cleared between them: the exception comes before even
    // the heading is handed out.
    EXPECT_TRUE(zeilen.isEmpty());
}


// The code of every label kind, and a neighbour of each spelling that is none.
TEST(NasExportTexte, CodeJederTextart)
{
    // The last five entries are near misses: ß for ss, a trailing blank, a bare first part (AOG,
    // ZAE) and lower case. The lookup neither trims, folds case nor matches by prefix.
    const std::pair<const char*, const char*> fälle[] = {
        {"BEZ", "0001.0232"},      {"BWF_ZUS", "0000.0011"},        {"FKT", "0000.0001"},
        {"Fliessgewaesser", "0082.8112"}, {"Friedhof", "0082.0940"}, {"Gewanne", "0081.0646"},
        {"GFK", "0417.0003"},      {"HNR", "0011.1031"},            {"NAM", "0011.2367"},
        {"AOG_AUG", "0011.1033"},  {"PKN", "0414.0001"},            {"PNR", "0084.1032"},
        {"Strasse", "0081.5101"},  {"Weg", "0081.5101"},            {"TNA", "0082.0941"},
        {"VEG", "0000.0031"},      {"ZAE_NEN", "0000.0041"},        {"FreierText", "0082.0940"},
        {"StehendesGewaesser", "0082.0940"},
        {"Straße", "0000.0046"},   {"BEZ ", "0000.0046"},           {"AOG", "0000.0046"},
        {"ZAE", "0000.0046"},      {"freiertext", "0000.0046"},
    };
    for (const auto& [art, code] : fälle)
        EXPECT_EQ(GGTextartCode(QString::fromUtf8(art)), QString::fromUtf8(code)) << art;
}

}  // namespace
