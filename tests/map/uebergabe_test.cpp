// The public hand-overs of the map's parcel buttons: grid and database mode, the copy of
// a NAS database file into the working directory, the progress texts and the sort order.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTimer>

#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "kartentest.h"
#include "mainwindow/hauptzustand.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/uebergabe.h"
#include "nasimport/nasstatus.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

const QString Ring = "412280 5812285 412320 5812285 412320 5812315 412280 5812285";
const QString TabellenRing = "412290 5812290 412310 5812290 412310 5812310 412290 5812290";

void Spalten(DataGrid& g)
{
    for (const char* s : {"Flurstückskennzeichen", "UmringFlurstück", "Flurstück", "Rechtswert", "Hochwert",
                          "InteriorFlurstück", "EPSG"})
        g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
}

void Zeile(DataGrid& g, const QString& fkz, const QString& ring, const QString& nummer, const QString& epsg = "25833")
{
    const int z = g.ZeileHinzufügen();
    g.SetzeZelle(z, QStringLiteral("Flurstückskennzeichen"), fkz);
    g.SetzeZelle(z, QStringLiteral("UmringFlurstück"), ring);
    g.SetzeZelle(z, QStringLiteral("Flurstück"), nummer);
    g.SetzeZelle(z, QStringLiteral("Rechtswert"), QStringLiteral("412300"));
    g.SetzeZelle(z, QStringLiteral("Hochwert"), QStringLiteral("5812300"));
    g.SetzeZelle(z, QStringLiteral("EPSG"), epsg);
}

// A NAS working database with table ALKIS: keys 1 and 3 (3 twice, owners), with rings
// that carry blanks at both ends.
void AlkisAnlegen(const QString& pfad, bool mitId = true)
{
    QFile::remove(pfad);
    Datenbank db = Datenbank::Erstellen(pfad);
    db.Ausführen(QStringLiteral("CREATE TABLE ALKIS (Flurstückskennzeichen TEXT, UmringFlurstück TEXT, Flurstück TEXT, "
                                "Rechtswert TEXT, Hochwert TEXT, InteriorFlurstück TEXT") +
                 (mitId ? QStringLiteral(", Flurstueck_id TEXT)") : QStringLiteral(")")));
    for (const char* k : {"1", "3", "3"})
        db.Ausführen(QStringLiteral("INSERT INTO ALKIS VALUES (?1, ?2, ?3, '412301', '5812301', NULL") +
                         (mitId ? QStringLiteral(", 'x')") : QStringLiteral(")")),
                     {Wert(QString::fromUtf8(k)), Wert(QStringLiteral("  ") + TabellenRing + QStringLiteral(" ")),
                      Wert(QStringLiteral("T") + QString::fromUtf8(k))});
    db.Schließen();
}

class Übergabe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        Dienst().einträge.clear();
        vorher = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
        ALKISDatenbankDatei.clear();
        ALKISDatenbank = Datenbank();
        ImportDatei.clear();
        DateiDialogFilterIndex = 3;
        Spalten(grid);
        for (const char* s : {"A", "B", "C", "D", "E"})
            dummy.SpalteHinzufügen(s, s, 600);
        MitStummemDienstLaden(f);
        f.resize(640, 480);
        f.show();
        QCoreApplication::processEvents();
        f.Timer1->stop();
        MapErsterStart1 = MapErsterStart2 = false;
        u.grid = &grid;
        u.dummy = &dummy;
        u.karte = &f;
        u.kartenWarten = [this](bool zeigen, const QString& t) {
            if (zeigen)
                warten << t;
        };
    }
    void TearDown() override
    {
        ALKISDatenbank = Datenbank();
        ALKISDatenbankDatei.clear();
        ImportDatei.clear();
        DateiDialogFilterIndex = 3;
        tempArbeitsverzeichnis = vorher;
    }
    Testordner arbeit;
    QString vorher;
    DataGrid grid, dummy;
    FormMap f;
    ÜbergabeUmgebung u;
    QStringList warten;
};

}  // namespace

TEST(ÜbergabeText, Fortschritt)
{
    EXPECT_EQ(ÜbergabeFortschritt(1000, 2000), U("50% Erstelle Datenbank 1000/2000 für Visualisierung ..."));
    EXPECT_EQ(ÜbergabeFortschritt(2000, 2000), U("100% Erstelle Datenbank 2000/2000 für Visualisierung ..."));
    EXPECT_EQ(ÜbergabeFortschritt(1, 8), U("12% Erstelle Datenbank 1/8 für Visualisierung ..."));  // 12.5 to even
}

TEST_F(Übergabe, LeeresRasterTutNichts)
{
    dummy.ZeileHinzufügen("a\tb\tc\td\te");
    const int aufbauten = f.Aufbau().Aufbauten();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    GridKatavo_MarkiereAllesFürTessaro(u);
    // No build, no hand-over change, no wait text.
    EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_TRUE(warten.isEmpty());
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());
}

TEST_F(Übergabe, RastermodusNachbarnEinmalSortiertNachDUndB)
{
    // Three owner rows of parcel 1: two adjacent, one apart; parcel 2 with a hole.
    Zeile(grid, "1", Ring, "9", "");
    Zeile(grid, "1", Ring, "9");
    Zeile(grid, "2", Ring, "7");
    grid.SetzeZelle(3, QStringLiteral("InteriorFlurstück"), QStringLiteral("1 2 3 4"));
    Zeile(grid, "1", Ring, "9");
    for (int z = 1; z <= 4; ++z)
        grid.SetzeAusgewählt(z, true);
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 3);
    // Sorted by the holes, then by number (the grid puts empty cells last).
    EXPECT_EQ(dummy.Zelle(1, "E"), "2");
    EXPECT_EQ(dummy.Zelle(2, "E"), "1");
    EXPECT_EQ(dummy.Zelle(3, "E"), "1");
    EXPECT_EQ(f.txtEPSG->text(), "");  // the EPSG cell of row 1, empty as it is
    EXPECT_EQ(warten.first(), U("Erstelle Datenbank für Visualisierung ..."));

    grid.AuswahlAufheben();
    const int aufbauten = f.Aufbau().Aufbauten();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);  // no selection: emptied, the map still built
    EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten + 1);
    GridKatavo_MarkiereAllesFürTessaro(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 3);
}

TEST_F(Übergabe, FortschrittBeiVielenZeilen)
{
    for (int i = 0; i < 2001; ++i)
        Zeile(grid, QString::number(i), QString(), "1");
    grid.AlleAuswählen();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 2001);
    EXPECT_TRUE(warten.contains(U("Visualisierung ALB-Daten ...")));
    EXPECT_TRUE(warten.contains(U("50% Erstelle Datenbank 1000/2000 für Visualisierung ...")));
    EXPECT_TRUE(warten.contains(U("100% Erstelle Datenbank 2000/2000 für Visualisierung ...")));
}

TEST_F(Übergabe, DatenbankmodusMarkiert)
{
    AlkisAnlegen(arbeit.filePath("nas.sqlite"));
    ALKISDatenbankDatei = "nas.sqlite";
    Zeile(grid, "1", QString(), "g1");   // no ring in the grid: the table's
    Zeile(grid, "5", Ring, "g5");        // not in the table: the grid row
    grid.AlleAuswählen();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 2);
    // Sorted by number: "g5" before "T1" (the grid sorts case-blind).
    EXPECT_EQ(dummy.Zelle(2, "B"), "T1");
    EXPECT_EQ(dummy.Zelle(2, "A"), TabellenRing);  // trimmed
    EXPECT_EQ(dummy.Zelle(2, "C"), "412301 5812301");
    EXPECT_EQ(dummy.Zelle(1, "B"), "g5");
    EXPECT_EQ(dummy.Zelle(1, "A"), Ring);
    EXPECT_FALSE(ALKISDatenbank.IstOffen());  // released at the end
    Datenbank db = Datenbank::Öffnen(arbeit.filePath("nas.sqlite"));
    EXPECT_TRUE(DAO_IndexExists(db, "ALKIS", U("Flurstückskennzeichen")));
}

TEST_F(Übergabe, DatenbankmodusAlleAusDerTabelle)
{
    AlkisAnlegen(arbeit.filePath("nas.sqlite"));
    ALKISDatenbankDatei = "nas.sqlite";
    Zeile(grid, "9", Ring, "g9");
    GridKatavo_MarkiereAllesFürTessaro(u);
    // Every parcel of the table, once each, none of the grid's.
    ASSERT_EQ(dummy.ZeilenAnzahl(), 2);
    EXPECT_EQ(dummy.Zelle(1, "E") + dummy.Zelle(2, "E"), "13");

    // Without the field Flurstueck_id the all variant stays in grid mode.
    AlkisAnlegen(arbeit.filePath("nas.sqlite"), false);
    GridKatavo_MarkiereAllesFürTessaro(u);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(dummy.Zelle(1, "E"), "9");
    for (const auto& m : Dienst().einträge)
        EXPECT_FALSE(m.text.startsWith("Err")) << m.text.toStdString();
}

TEST_F(Übergabe, NASDatenbankdateiWirdKopiert)
{
    Testordner außen;
    const QString quelle = außen.filePath("auszug.sqlite");
    AlkisAnlegen(quelle);
    const QByteArray inhalt = Bytes(quelle);
    // An older copy of that name in the working directory is replaced.
    Anlegen(arbeit.filePath("auszug.sqlite"), "alt");
    ImportDatei = quelle;
    DateiDialogFilterIndex = 5;
    Zeile(grid, "3", QString(), "g3");
    grid.AlleAuswählen();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    EXPECT_EQ(ALKISDatenbankDatei, "auszug.sqlite");
    ASSERT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(dummy.Zelle(1, "B"), "T3");
    EXPECT_EQ(Bytes(quelle), inhalt);  // the user's file is untouched
    EXPECT_EQ(QDir(arbeit.path()).entryList({"_tmp*"}, QDir::Files).size(), 0);
}

TEST_F(Übergabe, MisslungeneKopieÖffnetKeineAlteDatei)
{
    // The older copy of that name has a table ALKIS; the file to copy is gone.
    AlkisAnlegen(arbeit.filePath("auszug.sqlite"));
    ALKISDatenbankDatei = "auszug.sqlite";
    ImportDatei = arbeit.filePath("weg/auszug.sqlite");
    DateiDialogFilterIndex = 5;
    Zeile(grid, "3", Ring, "g3");
    grid.AlleAuswählen();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(dummy.Zelle(1, "B"), "g3");  // grid mode
}

TEST_F(Übergabe, DateiImArbeitsverzeichnisWirdNichtAufSichSelbstKopiert)
{
    const QString datei = arbeit.filePath("auszug.sqlite");
    AlkisAnlegen(datei);
    ImportDatei = datei;
    DateiDialogFilterIndex = 5;
    Zeile(grid, "3", QString(), "g3");
    grid.AlleAuswählen();
    GridKatavo_VisualisiereMarkierundFürTessaro(u);
    // Still the whole database (only the key index is added to it).
    Datenbank db = Datenbank::Öffnen(datei);
    EXPECT_EQ(db.Einzelwert("SELECT COUNT(*) FROM ALKIS").Text(), "3");
    ASSERT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(dummy.Zelle(1, "B"), "T3");
}

TEST_F(Übergabe, TastenLoslassenÜbergibtNurBeiGedrücktemKnopf)
{
    Zeile(grid, "1", Ring, "9");
    grid.AlleAuswählen();
    bool gedrückt = false;
    QStringList status;
    u.mapVisGedrückt = [&] { return gedrückt; };
    u.status = [&](const QString& t) { status << t; };
    GridKatavo_KeyUp(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_EQ(status, QStringList{QString()});
    gedrückt = true;
    GridKatavo_KeyUp(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);
    EXPECT_EQ(status.last(), QString());
    u.karte = nullptr;  // map window closed
    dummy.ZeilenLeeren();
    GridKatavo_KeyUp(u);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
}
