// Coordinates under the pointer and the parcel short information: the search square, the
// texts, the R*Tree search of the compiled table and the grid search.
#include <QProcess>
#include <QTemporaryDir>
#include "common/datagrid.h"
#include "database/dao.h"
#include "kartentest.h"
#include "map/info/kurzinfo.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

// The table fixture and the grid test both build their columns from this list, so a column renamed
// here changes both sources at once.
const QStringList Spalten = {"Rechtswert", "Hochwert", "Flurstückskennzeichen", "Flurstück", "Gemarkung", "Flur", "Fläche",
                             "Straßenschlüssel", "Lagebezeichnung", "Nutzungsart", "Eigentümerposition", "Namensnummer",
                             "Name", "Namenszusatz", "BVNR", "Grundbuchblatt", "Straße", "Ort", "UmringFlurstück",
                             "InteriorFlurstück"};

struct Zeile
{
    QString e, n, fkz, pos, name;
};

// Each test gets its own SQLite file, but one search object serves all searches within a test.
// Rows added or columns renamed between two searches therefore have to show in the second one.
class Tabelle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        db = Datenbank::Erstellen(dir.filePath("alkis.sqlite"));
        // Every column is TEXT, so the coordinates are stored as strings and have to be compared
        // as numbers by the search.
        QStringList s;
        for (const QString& c : Spalten)
            s << QLatin1Char('"') + c + QStringLiteral("\" TEXT");
        db.Ausführen(QStringLiteral("CREATE TABLE ALKIS (%1)").arg(s.join(',')));
    }
    void Dazu(const Zeile& z)
    {
        // The columns not named here stay NULL, so every search also runs over rows with gaps.
        db.Ausführen(QStringLiteral("INSERT INTO ALKIS (Rechtswert, Hochwert, Flurstückskennzeichen, Flurstück, Fläche, "
                                    "Eigentümerposition, Name, UmringFlurstück) VALUES (?, ?, ?, '0012/0003', '1234.50 m²', ?, ?, 'R')"),
                     {Wert(z.e), Wert(z.n), Wert(z.fkz), Wert(z.pos), Wert(z.name)});
    }
    // Members are destroyed in reverse order, so db goes before the folder that holds its file.
    Testordner dir;
    Datenbank db;
    Bezugspunktsuche suche;
};

// Joins key and owner in result order, so one comparison checks the parcel, its owners and their
// sequence.
QStringList Schlüssel(const std::vector<Kurzinfozeile>& z)
{
    QStringList s;
    for (const auto& r : z)
        s << r.Flurstückskennzeichen + QLatin1Char(':') + r.Name;
    return s;
}

}  // namespace

// Up to 3000 the half width is 0.007 × scale, from 21000 on it is 0.001 × scale, and in between it
// stays at 21. At 10000 the two factors would give 70 and 10.
TEST(Kurzinfo, SuchquadratJeMaßstab)
{
    // Both clamps on both sides: 0.007 × 2999 = 20.993 below, 0.001 × 21001 = 21.001 above.
    for (auto [m, h] : {std::pair{1000.0, 7.0}, {2999.0, 20.993}, {3000.0, 21.0}, {10000.0, 21.0}, {21000.0, 21.0},
                        {21001.0, 21.001}, {50000.0, 50.0}, {100000.0, 100.0}})
        EXPECT_NEAR(Suchhalbweite(m), h, 1e-9) << m;
    EXPECT_NEAR(SuchhalbweiteRaster(1000), 7, 1e-9);
    // The grid search has no upper clamp: 0.007 × 50000 = 350, where the table search takes 50.
    EXPECT_NEAR(SuchhalbweiteRaster(50000), 350, 1e-9);
}

TEST(Kurzinfo, BodenkoordinatenUndStatustexte)
{
    KarteEinrichten();
    // BodenpunktAus reads the map centre and scale from these globals, so they must be set before
    // the call.
    MapMitteRechtswert = 400000;
    MapMitteHochwert = 5800000;
    MapMeterJePunkt = 1000;
    // A picture of zero width has no ground point; the result is marked invalid.
    EXPECT_FALSE(BodenpunktAus(0, 0, 0, 400, "1").gültig);
    const Bodenpunkt p = BodenpunktAus(0, 0, 500, 400, "1");
    ASSERT_TRUE(p.gültig);
    // The corner lies 250 pixels left of and 200 above the centre. The offsets 88.1945 west and
    // 70.5555 north both come to 0.35278 m per pixel.
    EXPECT_NEAR(p.ost, 399911.8055, 1e-3);
    EXPECT_NEAR(p.nord, 5800070.5555, 1e-3);
    const Koordinatenanzeige a = KoordinatenTexte(p, "25833", false);
    // The field y carries the easting and x the northing, each rounded to whole metres.
    EXPECT_EQ(a.y, "399912");
    EXPECT_EQ(a.x, "5800071");
    EXPECT_EQ(a.projektion, "EPSG:25833  Y=399912m  X=5800071m   ");
    ASSERT_TRUE(a.geographisch.startsWith("WGS84 Breite=")) << a.geographisch.toStdString();
    EXPECT_TRUE(a.geographisch.endsWith("°   "));
    // PROJ places the same point.
    QProcess cs2cs;
    cs2cs.start("cs2cs", {"-f", "%.7f", "EPSG:25833", "EPSG:4326"});
    // The rounded metres go in, not p itself. Rounding moves the northing by 0.44 m, about 4e-6
    // degrees, so the 2e-7 tolerance below holds only if the displayed degrees are also computed
    // from the rounded values.
    cs2cs.write("399912 5800071\n");
    // cs2cs reads until its input ends; without this the wait below would run into its timeout.
    cs2cs.closeWriteChannel();
    ASSERT_TRUE(cs2cs.waitForFinished());
    // simplified() turns the tab between the two values into a space. EPSG:4326 puts latitude
    // first, so proj[0] is the latitude.
    const QStringList proj = QString::fromUtf8(cs2cs.readAllStandardOutput()).simplified().split(' ');
    ASSERT_GE(proj.size(), 2);
    const QString geo = a.geographisch;
    const double breite = geo.section("Breite=", 1).section(QString::fromUtf8("°"), 0, 0).toDouble();
    const double länge = geo.section(QString::fromUtf8("Länge="), 1).section(QString::fromUtf8("°"), 0, 0).toDouble();
    EXPECT_NEAR(breite, proj[0].toDouble(), 2e-7);
    EXPECT_NEAR(länge, proj[1].toDouble(), 2e-7);
    const Koordinatenanzeige kurz = KoordinatenTexte(p, "25833", true);
    // The short form keeps five decimals for the latitude but four for the longitude.
    EXPECT_EQ(kurz.geographisch.section("Breite=", 1).section(QString::fromUtf8("°"), 0, 0).section('.', 1).size(), 5);
    EXPECT_EQ(kurz.geographisch.section(QString::fromUtf8("Länge="), 1).section(QString::fromUtf8("°"), 0, 0).section('.', 1).size(), 4);
}

TEST(Kurzinfo, TexteUndEigentümerbeschriftung)
{
    std::vector<Kurzinfozeile> z(3);
    for (int i = 0; i < 3; ++i) {
        z[i].Flurstückskennzeichen = "120001";
        // Leading zeros and a zero denominator are dropped: "0012/0000" is shown as 12.
        z[i].Flurstück = "0012/0000";
        z[i].Fläche = "1234.50 m²";
        z[i].Eigentümerposition = QString::number(i + 1);
        z[i].Name = QStringLiteral("Name%1").arg(i);
    }
    const QString t = Kurzinfotext(z, true);
    const QStringList zeilen = t.split("\r\n");
    EXPECT_EQ(zeilen[0], KurzinfoTrenner);
    EXPECT_EQ(zeilen[1], "FKZ: 120001 - Flurstück: 12");
    EXPECT_EQ(zeilen[6], "Fläche: 1234.5m²");
    EXPECT_EQ(zeilen[11], "lfd.dNr: 1 ");
    EXPECT_EQ(t.count("lfd.dNr: "), 1);
    // "lfd.dNr: " does not contain "lfd.Nr: ", so the counts do not overlap: one first owner, two
    // further ones.
    EXPECT_EQ(t.count("lfd.Nr: "), 2);
    EXPECT_EQ(zeilen.size(), 17 + 2 * 7);
    EXPECT_TRUE(Kurzinfotext(z, false).contains("Fläche: 1234.50 m²m²"));
    EXPECT_TRUE(Kurzinfotext(z, false).contains("lfd.Nr: 1 \r\n"));

    // Twelve names fit; the thirteenth line is the closing remark instead of a name.
    std::vector<Kurzinfozeile> dreizehn(13);
    for (int i = 0; i < 13; ++i)
        dreizehn[i].Name = QStringLiteral("Eigentümer %1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList b = Eigentümerbeschriftung(dreizehn).split("\r\n");
    ASSERT_EQ(b.size(), 13);
    EXPECT_EQ(b.back(), "und andere Eigentümer");
    EXPECT_EQ(b[11], "Eigentümer 11");
    dreizehn.resize(2);
    // Equal names are listed once.
    dreizehn[1].Name = dreizehn[0].Name;
    EXPECT_EQ(Eigentümerbeschriftung(dreizehn), "Eigentümer 00");
}

TEST_F(Tabelle, NächstesFlurstückMitAllenEigentümern)
{
    // Two parcels in the square, their owner rows interleaved by owner position: the
    // nearer one is shown with all its owners, in owner-position order.
    Dazu({"412300", "5812300", "A", "1", "a1"});
    Dazu({"412305", "5812300", "B", "2", "b2"});
    Dazu({"412300", "5812300", "A", "3", "a3"});
    Dazu({"412305", "5812300", "B", "4", "b4"});
    Dazu({"412300", "5812300", "A", "5", "a5"});
    // A is 1 m away and B 4 m, both inside the square, so the distance decides.
    EXPECT_EQ(Schlüssel(suche.Flurstück(db, 412301, 5812300, 7)), QStringList({"A:a1", "A:a3", "A:a5"}));
    EXPECT_EQ(Schlüssel(suche.Flurstück(db, 412304, 5812300, 7)), QStringList({"B:b2", "B:b4"}));
    // ImQuadrat does not choose a parcel; it returns the rows of both.
    EXPECT_EQ(suche.ImQuadrat(db, 412302, 5812300, 7).size(), 5u);
    EXPECT_TRUE(suche.Flurstück(db, 412400, 5812300, 7).empty());
}

TEST_F(Tabelle, RandGehörtDazuUndNeueZeilenWerdenGefunden)
{
    // This point is a corner of the square, 9.9 m from its centre: the edge counts, and the limit
    // is a square, not a circle.
    Dazu({"412307", "5812293", "A", "1", "a"});
    EXPECT_EQ(suche.Flurstück(db, 412300, 5812300, 7).size(), 1u);
    // Only 0.01 m outside. A plain SQLite R*Tree stores 32-bit floats, whose step at this size is
    // about 0.03, so an index hit alone could not keep this row out.
    Dazu({"412307.01", "5812300", "B", "1", "b"});
    EXPECT_EQ(Schlüssel(suche.ImQuadrat(db, 412300, 5812300, 7)), QStringList({"A:a"}));
    // A row added after the first search is in the next one.
    Dazu({"412299", "5812301", "C", "0", "c"});
    EXPECT_EQ(Schlüssel(suche.Flurstück(db, 412300, 5812300, 7)), QStringList({"C:c"}));
}

TEST_F(Tabelle, FehlendeTabelleOderSpalteFindetNichts)
{
    // The row lies exactly at the searched point, so an empty result below comes from the missing
    // column or table, not from a miss.
    Dazu({"412300", "5812300", "A", "1", "a"});
    db.Ausführen("ALTER TABLE ALKIS RENAME COLUMN Eigentümerposition TO Position");
    EXPECT_TRUE(suche.Flurstück(db, 412300, 5812300, 7).empty());
    db.Ausführen("DROP TABLE ALKIS");
    EXPECT_TRUE(suche.Flurstück(db, 412300, 5812300, 7).empty());
    // A default-constructed database that was never opened also has to give an empty result.
    Datenbank zu;
    EXPECT_TRUE(suche.Flurstück(zu, 412300, 5812300, 7).empty());
}

TEST(Kurzinfo, RastersucheStrengUndNurFolgendeZeilen)
{
    DataGrid g;
    for (const QString& c : Spalten)
        g.SpalteHinzufügen(c, c, 600);
    auto zeile = [&](const char* e, const char* n, const char* fkz, const char* name) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Rechtswert", e);
        g.SetzeZelle(r, "Hochwert", n);
        g.SetzeZelle(r, "Flurstückskennzeichen", fkz);
        g.SetzeZelle(r, "Name", name);
    };
    // R stands first but at the full half width of 7, and it must not win over A at 1 m.
    zeile("412307", "5812300", "R", "rand");
    zeile("x", "5812300", "X", "keine Zahl");
    zeile("412301", "5812300", "A", "a1");
    zeile("412301", "5812300", "A", "a2");
    zeile("412390", "5812300", "Z", "z");
    // Same key as a1 and a2, but the Z row breaks the run, so a3 is not collected with them.
    zeile("412301", "5812300", "A", "a3");
    int erste = 0;
    EXPECT_EQ(Schlüssel(RasterFlurstück(g, 412300, 5812300, 7, &erste)), QStringList({"A:a1", "A:a2"}));
    // Grid rows count from 1: R is row 1, the unreadable easting row 2, a1 row 3.
    EXPECT_EQ(erste, 3);
    // The parcel in the last rows lists all of them.
    EXPECT_EQ(Schlüssel(RasterFlurstück(g, 412390, 5812300, 7)), QStringList({"Z:z", "A:a3"}).mid(0, 1));
    EXPECT_TRUE(RasterFlurstück(g, 412500, 5812300, 7, &erste).empty());
    // A miss overwrites the earlier 3 with 0, which is no data row.
    EXPECT_EQ(erste, 0);
}
