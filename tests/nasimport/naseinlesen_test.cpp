// The NAS reader on the project's own sample and fixtures: rows, link tables, text forms
// of values and geometry, the completion passes and the end of the import.
#include "nastest.h"

#include "common/global.h"
#include "common/meldung.h"
#include "nasimport/nasstatus.h"

#include <QCryptographicHash>

namespace {

AufzeichnenderMeldungsDienst& Dienst() { return static_cast<AufzeichnenderMeldungsDienst&>(Meldungen()); }

QByteArray Prüfsumme(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class NasImportTest : public ::testing::Test
{
protected:
    void SetUp() override { Dienst().einträge.clear(); }
    NasImportUmgebung u;
};

TEST_F(NasImportTest, SampleImportsWithRowsLinksAndValues)
{
    const QString datei = u.Kopie(NasSample());
    const QByteArray vorher = Prüfsumme(datei);
    ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString();
    EXPECT_EQ(Prüfsumme(datei), vorher) << "the input file must stay unchanged";

    EXPECT_EQ(u.Anzahl("AX_Flurstueck"), 3);
    EXPECT_EQ(u.Anzahl("AX_Person"), 3);
    EXPECT_EQ(u.Anzahl("AX_Namensnummer"), 4);
    EXPECT_EQ(u.Anzahl("AX_Gebaeude"), 3);
    // identifiers: upper case stays, the parcel key gets "0" for "_"
    EXPECT_EQ(u.Wert("SELECT flurstueckskennzeichen FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"),
              "12345600100012000000");
    // keys of the completion passes
    EXPECT_EQ(u.Wert("SELECT flurstueckskennzeichenAlkis FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"), "123456|1|12");
    EXPECT_EQ(u.Wert("SELECT flurstueckskennzeichenAlkis FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F02'"), "123456|1|13/3");
    EXPECT_EQ(u.Wert("SELECT Gemeinde FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"), "Musterstadt");
    // text of all descendants, joined by blanks
    EXPECT_EQ(u.Wert("SELECT gemeindezugehoerigkeit FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"), "12 0 60 020");
    EXPECT_EQ(u.Wert("SELECT gemarkung FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F03'"), "12 3457");
    // reference system
    EXPECT_EQ(u.Wert("SELECT srsName FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"), "25833_33");

    // link tables: every istGebucht its own row; weistAuf of a parcel collected with "; "
    EXPECT_EQ(u.Wert("SELECT AX_Buchungsstelle FROM \"AX_Flurstueck_istGebucht#AX_Buchungsstelle\" WHERE id = 'DEBBAL0000000F02'"),
              "DEBBAL0000000S02");
    EXPECT_EQ(u.Wert("SELECT ori_LagebezeichnungMitHausnummer FROM \"AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer\""
                     " WHERE id = 'DEBBAL0000000F01'"),
              "DEBBAL0000000H01; DEBBAL0000000H02");
    EXPECT_EQ(u.Anzahl("AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer"), 1);
    EXPECT_EQ(u.Anzahl("AX_Namensnummer_benennt#AX_Person"), 3);
    EXPECT_EQ(u.Wert("SELECT AX_Flurstueck FROM \"AP_PTO_dientZurDarstellungVon#AX_Flurstueck\" WHERE id = 'DEBBAL0000000T02'"),
              "DEBBAL0000000F02");

    // code lists
    EXPECT_EQ(u.Wert("SELECT anrede FROM AX_Person WHERE id = 'DEBBAL0000000M01'"), "Frau");
    EXPECT_EQ(u.Wert("SELECT anrede FROM AX_Person WHERE id = 'DEBBAL0000000M02'"), "Herr");
    EXPECT_EQ(u.Wert("SELECT artDerRechtsgemeinschaft FROM AX_Namensnummer WHERE id = 'DEBBAL0000000N02'"), "Erbengemeinschaft");
    EXPECT_EQ(u.Wert("SELECT blattart FROM AX_Buchungsblatt WHERE id = 'DEBBAL0000000B01'"), "Grundbuchblatt");
    EXPECT_EQ(u.Wert("SELECT buchungsart FROM AX_Buchungsstelle WHERE id = 'DEBBAL0000000S01'"), "Grundstück");
    EXPECT_EQ(u.Wert("SELECT \"anteil\" FROM AX_Namensnummer WHERE id = 'DEBBAL0000000N03'"), "1 2");

    // buildings: keys from their addresses
    EXPECT_EQ(u.Wert("SELECT gebaeudekennzeichen FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G01'"), "12060020012340007     ");
    EXPECT_EQ(u.Wert("SELECT gebaeudekennzeichenALKIS FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G01'"), "12060020|01234|7");
    EXPECT_EQ(u.Wert("SELECT gebaeudekennzeichen FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G02'"), "12060020012340009   a ");
    EXPECT_EQ(u.Wert("SELECT gebaeudekennzeichenALKIS FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G03'"), "12060020|01234|(3)P12");
    // point accuracy in metres
    EXPECT_EQ(u.Wert("SELECT \"qualitaetsangaben/AX_DQPunktort/genauigkeitswert\" FROM AX_PunktortAU"), "0.030");
    EXPECT_EQ(u.Wert("SELECT position FROM AP_PTO WHERE id = 'DEBBAL0000000T01'"), "412020.000 5712015.000");

    // the districts' offices move into their own link table
    EXPECT_EQ(u.Spalte("SELECT istAmtsbezirkVon FROM \"AX_Gemarkung_id#istAmtsbezirkVon\" ORDER BY rowid"),
              QStringList({"12 0060", "12 0061"}));
    EXPECT_FALSE(DAO_FieldExists(ALKISDatenbank, "AX_Gemarkung", "istAmtsbezirkVon"));
    EXPECT_TRUE(DAO_FieldExists(ALKISDatenbank, "AP_PTO", "flstnr"));

    // request description
    EXPECT_EQ(u.Wert("SELECT Antragsnummer || '|' || Koordinatenreferenzsystem_Lage || '|' || Koordinatenreferenzsystem_Hoehe"
                     " || '|' || EPSG || '|' || MKZ FROM Antragsbeschreibung WHERE id = '0'"),
              "2024-0815|ETRS89_UTM33|DE_DHHN2016_NH|25833|33");

    // protocol: the first line in the .prn beside the file, the end in the log
    QFile prn(datei + ".prn");
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prn.readAll().contains(", Datei: \"bestandsdatenauszug.xml\""));
    EXPECT_TRUE(u.ergebnis.log.contains(", ALKIS importiert..."));
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}

// The protocol names each delivery as one text: a character outside Windows-1252 as its
// reference, so that "Dvořák.xml" and "Dvo?ák.xml" leave different lines, and the reference's
// own text as a name with its "&" escaped.
TEST_F(NasImportTest, DasProtokollNenntJedeLieferungMitIhremText)
{
    const struct
    {
        const char* name;
        QByteArray zeile;
    } fälle[] = {
        {"Dvořák.xml", ", Datei: \"Dvo&#x159;\xE1k.xml\"\r\n"},
        {"Dvo?ák.xml", ", Datei: \"Dvo?\xE1k.xml\"\r\n"},
        {"Dvo&#x159;ák.xml", ", Datei: \"Dvo&amp;#x159;\xE1k.xml\"\r\n"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString datei = u.daten + QString::fromUtf8(f.name);
        ASSERT_TRUE(QFile::copy(NasSample(), datei));
        ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString();
        QFile prn(datei + ".prn");
        ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
        const QByteArray text = prn.readAll();
        EXPECT_EQ(text.count(f.zeile), 1) << text.left(300).toStdString();
        EXPECT_EQ(text.count(", Datei: "), 1) << text.left(300).toStdString();
    }
}

TEST_F(NasImportTest, RingTextsKeepTheFileNumbersAndArcs)
{
    ASSERT_TRUE(u.Import(u.Kopie(NasSample())));
    // outer ring with its arc: all coordinates joined by blanks, the arc text stands inside
    const QString aussen = u.Wert("SELECT \"gml:exterior\" FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F02'");
    const QString bogen = u.Wert("SELECT \"gml:Arc\" FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F02'");
    EXPECT_EQ(bogen, "412080.000 5712000.000 412090.000 5712015.000 412080.000 5712030.000");
    EXPECT_TRUE(aussen.contains(bogen));
    EXPECT_TRUE(aussen.startsWith("412040.000 5712000.000 412080.000 5712000.000 412080.000 5712000.000"));
    // an inner ring goes to its own column
    EXPECT_EQ(u.Wert("SELECT \"gml:interior\" FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F03'"),
              "413010.000 5713010.000 413010.000 5713020.000 413020.000 5713020.000 413020.000 5713010.000 413010.000 5713010.000");
    EXPECT_EQ(u.Wert("SELECT \"gml:interior\" FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F01'"), "");
}

// The other forms of a NAS file give the same tables and values.
TEST_F(NasImportTest, OtherFileFormsGiveTheSameRows)
{
    struct Fall { const char* datei; const char* wrapper; };
    for (const Fall& f : {Fall{"gid7_lf.xml", "wfs:member"}, Fall{"featuremember.xml", "gml:featureMember"},
                          Fall{"adv_featuremember.xml", "gml:featureMember"}, Fall{"polygonpatches.xml", "gml:featureMember"}}) {
        SCOPED_TRACE(f.datei);
        const QString datei = u.Kopie(NasFixture(f.datei));
        const QByteArray vorher = Prüfsumme(datei);
        ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString();
        EXPECT_EQ(Prüfsumme(datei), vorher);
        EXPECT_EQ(XMLObjektElement, f.wrapper);
        EXPECT_EQ(u.Anzahl("AX_Flurstueck"), 3);
        EXPECT_EQ(u.Anzahl("AX_Gebaeude"), 3);
        EXPECT_EQ(u.Wert("SELECT gebaeudekennzeichenALKIS FROM AX_Gebaeude WHERE id = 'DEBBAL0000000G01'"), "12060020|01234|7");
        EXPECT_EQ(u.Wert("SELECT anrede FROM AX_Person WHERE id = 'DEBBAL0000000M03'"), "Frau");
        EXPECT_EQ(u.Wert("SELECT \"gml:interior\" FROM AX_Flurstueck WHERE id = 'DEBBAL0000000F03'"),
                  "413010.000 5713010.000 413010.000 5713020.000 413020.000 5713020.000 413020.000 5713010.000 413010.000 5713010.000");
    }
    EXPECT_TRUE(NASMitPolygonPatches);
}

// Checking a file reads every object as the import does and leaves the working database of
// the import before it as it was: no new file, no table, no name taken.
TEST_F(NasImportTest, CheckingAFileReadsItsObjectsWithoutADatabase)
{
    const QString datei = u.Kopie(NasSample());
    ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString();
    const NasImportErgebnis voll = u.ergebnis;
    const QString datenbank = ALKISDatenbankDatei;
    const long long flurstücke = u.Anzahl("AX_Flurstueck");
    const QStringList vorher = QDir(u.arbeit).entryList(QDir::Files);

    NasImportOptionen o;
    o.nurObjekteLesen = true;
    o.datenbankDatei = QStringLiteral("nicht_angelegt.sqlite");
    ASSERT_TRUE(u.Import(datei, o)) << u.ergebnis.log.toStdString();
    EXPECT_TRUE(u.ergebnis.ok);
    EXPECT_EQ(u.ergebnis.objekte, voll.objekte);
    EXPECT_EQ(u.ergebnis.gefundeneObjekte, voll.gefundeneObjekte);
    EXPECT_EQ(u.ergebnis.zeilen, voll.zeilen);
    EXPECT_EQ(u.ergebnis.übersprungeneObjektarten, voll.übersprungeneObjektarten);
    EXPECT_TRUE(u.ergebnis.datenbankPfad.isEmpty());
    EXPECT_EQ(QDir(u.arbeit).entryList(QDir::Files), vorher);
    EXPECT_EQ(ALKISDatenbankDatei, datenbank);
    EXPECT_EQ(u.Anzahl("AX_Flurstueck"), flurstücke);
    EXPECT_FALSE(u.ergebnis.log.contains(", ALKIS importiert..."));

    // a file that ends inside an object is reported as by the import
    Dienst().einträge.clear();
    EXPECT_FALSE(u.Import(u.Fixture(QStringLiteral("abgeschnitten.xml")), o));
    EXPECT_TRUE(u.ergebnis.unvollständig);
    EXPECT_GT(u.ergebnis.objekte, 0);
    EXPECT_LT(u.ergebnis.objekte, voll.objekte);
    EXPECT_TRUE(Dienst().LetzterText().contains("Die NAS-Datei ist unvollständig")) << Dienst().LetzterText().toStdString();
}

}  // namespace
