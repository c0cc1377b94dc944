// Forms of real deliveries: a header written with the namespace prefix, point locations in a
// local system, element names the node file does not know, and the node file's generated
// part.
#include "support/pfade.h"
#include "support/testordner.h"
#include "zusammenstellung_fixture.h"

#include <QProcess>

namespace {

// Every row of every table of the working database, each column quoted, in rowid order.
QStringList AlleZeilen(NasImportUmgebung& u)
{
    QStringList aus;
    for (const QString& t : u.Spalte("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        QStringList spalten = u.Spalte("SELECT name FROM pragma_table_info(" + Bezeichner(t).replace('"', '\'') + ")");
        for (QString& s : spalten)
            s = "quote(" + Bezeichner(s) + ")";
        for (const QString& z : u.Spalte("SELECT " + spalten.join(" || '|' || ") + " FROM " + Bezeichner(t) + " ORDER BY rowid"))
            aus << t + ": " + z;
    }
    return aus;
}

int Fragen()
{
    int n = 0;
    for (const auto& e : Dienst().einträge)
        n += e.art == "Eingabe";
    return n;
}

bool MehrereSystemeGemeldet()
{
    for (const auto& e : Dienst().einträge)
        if (e.titel == "Koordinatenreferenzsystemangaben")
            return true;
    return false;
}

// Every NAS element prefixed, the reference-system header included: the declared system is
// read as in the unprefixed sample, nobody is asked, and every table holds the same rows.
TEST_F(Zusammenstellung, PrefixedHeaderGivesTheDeclaredSystemAndTheSampleRows)
{
    Dienst().einträge.clear();
    Importieren(NasFixture("adv_praefix.xml"));
    EXPECT_EQ(Fragen(), 0);
    EXPECT_FALSE(MehrereSystemeGemeldet());
    EXPECT_EQ(EPSGNeu, "ETRS89_UTM33");
    EXPECT_EQ(Wert("SELECT Koordinatenreferenzsystem_Lage || '|' || EPSG || '|' || MKZ FROM Antragsbeschreibung"),
              "ETRS89_UTM33|25833|33");
    EXPECT_EQ(Spalte("SELECT DISTINCT srsName FROM AX_Flurstueck"), QStringList{"25833_33"});
    const QStringList präfix = AlleZeilen(nas);
    Kompilieren();
    const QStringList präfixAlkis = AlkisZeilen();

    Importieren(NasSample());
    EXPECT_EQ(AlleZeilen(nas), präfix);
    NeuKompilieren();
    EXPECT_FALSE(präfixAlkis.isEmpty());
    EXPECT_EQ(AlkisZeilen(), präfixAlkis);
}

// Two point locations whose local system stands on gml:pos: the import reports the second
// system, the locations keep it in their srsName (the exports refuse them by it), and the
// file's own objects keep the declared one.
TEST(NasLieferungen, LocalSystemOnPosIsReportedAndKeptWithItsLocations)
{
    Dienst().einträge.clear();
    NasImportUmgebung u;
    ASSERT_TRUE(u.Import(u.Kopie(NasFixture("lokale_punkte.xml"))));
    ASSERT_TRUE(MehrereSystemeGemeldet());
    for (const auto& e : Dienst().einträge)
        if (e.titel == "Koordinatenreferenzsystemangaben") {
            EXPECT_EQ(e.text, "Koordinatenreferenzsystem: ETRS89_UTM33   \nKoordinatensystem lokal: LOKAL_Musterstadt\n"
                              "In den XML-Daten sind mehrere Koordinatensysteme hinterlegt!   \n"
                              "Beim Export nach Geograf oder DXF kann es zu Problemen kommen!   ");
        }
    EXPECT_EQ(u.Spalte("SELECT srsName FROM AX_PunktortAU WHERE id LIKE 'DEBBLO%' ORDER BY id"),
              QStringList({"Bez: LOKAL_Musterstadt", "Bez: LOKAL_Musterstadt"}));
    EXPECT_EQ(u.Spalte("SELECT DISTINCT srsName FROM AX_Flurstueck"), QStringList{"25833_33"});
    EXPECT_EQ(u.Wert("SELECT EPSG || '|' || MKZ FROM Antragsbeschreibung"), "25833|33");
}

// Element names without a table are named in the protocol file as well as in the log.
TEST(NasLieferungen, UnknownElementNamesGoToTheProtocolFile)
{
    NasImportUmgebung u;
    const QString datei = u.Kopie(NasFixture("unbekannte_objektart.xml"));
    ASSERT_TRUE(u.Import(datei));
    QFile prn(datei + ".prn");
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    const QByteArray text = prn.readAll();
    EXPECT_TRUE(text.contains(", Objektarten ohne Tabelle in der Knotendatei \xfc" "bersprungen: AX_Phantasieobjekt (2)\r\n"))
        << text.toStdString();
}

// The shipped node file is what its generator writes, and a second run changes nothing.
TEST(NasLieferungen, NodeFileIsTheGeneratorsOutput)
{
    Testordner dir;
    const QString kopie = dir.filePath("ALKIS_Knoten.dat");
    ASSERT_TRUE(QFile::copy(Quellordner("/config/ALKIS_Knoten.dat"), kopie));
    QFile::setPermissions(kopie, QFile::ReadOwner | QFile::WriteOwner);
    for (int lauf = 0; lauf < 2; ++lauf) {
        QProcess p;
        p.start("python3", {Quellordner("/scripts/make-knoten.py"), Quellordner("/data/alkis-attributes.tsv"),
                            Quellordner("/data/alkis-codelists.tsv"), kopie});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile a(kopie), b(Quellordner("/config/ALKIS_Knoten.dat"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << "Lauf " << lauf;
    }
}

// Objects of the generated tables get their rows: a line, a surface, a point, an object
// without geometry, each with its attributes.
TEST(NasLieferungen, GeneratedTablesReadTheirObjects)
{
    NasImportUmgebung u;
    ASSERT_TRUE(u.Import(u.Kopie(NasFixture("neue_objektarten.xml"))));
    EXPECT_TRUE(u.ergebnis.übersprungeneObjektarten.isEmpty()) << u.ergebnis.übersprungeneObjektarten.join(", ").toStdString();
    EXPECT_EQ(u.Wert("SELECT beschaffenheit || '|' || \"gml:LineStringSegment\" || '|' || srsName FROM AX_BesondereGebaeudelinie"),
              "1000;2100||25833_33");
    EXPECT_EQ(u.Wert("SELECT position FROM AX_BesondereGebaeudelinie"), "412000.000 5712000.000 412010.000 5712000.000");
    EXPECT_EQ(u.Spalte("SELECT bauwerksfunktion || '|' || name || '|' || \"gml:exterior\" "
                       "FROM AX_SonstigesBauwerkOderSonstigeEinrichtung ORDER BY id"),
              QStringList({"1610|Carport|412020.000 5712020.000 412025.000 5712020.000 412025.000 5712024.000 "
                           "412020.000 5712024.000 412020.000 5712020.000",
                           "1780||"}));
    EXPECT_EQ(u.Wert("SELECT position FROM AX_SonstigesBauwerkOderSonstigeEinrichtung WHERE id = 'DEBBNE0000000S02'"),
              "412030.000 5712030.000");
    EXPECT_EQ(u.Wert("SELECT flurstueckskennzeichen || '|' || amtlicheFlaeche || '|' || vorgaengerFlurstueckskennzeichen "
                     "FROM AX_HistorischesFlurstueckALB"),
              "12345600100099000000|512|12345600100098______;12345600100097______");
    EXPECT_EQ(u.Wert("SELECT strassenschluessel || '|' || hausnummer || '|' || position || '|' || srsName "
                     "FROM AX_GeoreferenzierteGebaeudeadresse"),
              "01234|7|412005.000 5712005.000|25833_33");
    EXPECT_EQ(u.Wert("SELECT name || '|' || position FROM AX_Wohnplatz"), "Ausbau|412500.000 5712500.000");
}

}  // namespace
