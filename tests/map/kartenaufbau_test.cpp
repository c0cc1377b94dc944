// The map canvas and the map build: guards, scale and extent, re-entry, overlays, levels.
#include <QPainter>
#include <QTemporaryDir>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/zahl.h"
#include "kartentest.h"
#include "map/karte/kartenaufbau.h"
#include "support/pfade.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

// Starts each test from the same map state. MapLoad works on globals that outlive a test, so SetUp
// resets the ones a former test may have left changed. The tests alter `e` and those globals first
// and then call MapLoad.
class Aufbau : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMaßstabKorrektur = 0;
        // With a start flag still set, a MapLoad call would only clear that flag and build
        // nothing.
        MapErsterStart1 = MapErsterStart2 = false;
        MapFensterTitel = QStringLiteral("Gemarkung: Test");
        MapGeöffnet = true;
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        EPSGNeu.clear();
        GGVisDatei.clear();
        OrtssucheAusArchiv = false;
        Dienst().einträge.clear();
    }
    // The canvas and the inputs stand before `aufbau`, which is constructed from them; members are
    // initialised in the order of their declaration.
    Kartenleinwand leinwand{Breite, Höhe};
    KartenEingaben e;
    Kartenaufbau aufbau{leinwand, e};
};

// A parcel grid with five columns. The tests fill only "A", with a ring of blank-separated
// coordinate pairs whose last point repeats the first.
struct Übergabe
{
    DataGrid g;
    Übergabe()
    {
        for (const char* s : {"A", "B", "C", "D", "E"})
            g.SpalteHinzufügen(s, s, 600);
    }
};

}  // namespace

TEST(Leinwand, ÜberlagerungUndVersatzLassenDieKarte)
{
    Kartenleinwand l(40, 30);
    // 255 is red here: these colours keep red in the lowest byte, qRgb keeps blue there.
    l.Karte().BackColor = 255;
    l.Karte().Cls();
    // The backup must be taken before the line is drawn, as the last check expects the red map
    // back.
    l.SicherungAnlegen();
    {
        QPainter p(&l.Überlagerung());
        p.fillRect(0, 0, 10, 10, Qt::blue);
    }
    EXPECT_EQ(l.Zusammengesetzt().pixel(5, 5), qRgb(0, 0, 255));
    l.ÜberlagerungLeeren();
    EXPECT_EQ(l.Zusammengesetzt().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(l.Karte().Point(5, 5), 255);
    // Dragging paints the map at an offset; the map itself is unchanged.
    l.Versatz = QPoint(20, 0);
    // Shifted by 20, the map leaves column 5 uncovered, which shows white, and its own column 5
    // appears at 25.
    EXPECT_EQ(l.Zusammengesetzt().pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(l.Zusammengesetzt().pixel(25, 5), qRgb(255, 0, 0));
    EXPECT_EQ(l.Karte().Point(5, 5), 255);
    // Drawing on the map and restoring from the backup.
    l.Karte().ForeColor = 0;
    l.Karte().Line(0, 0, 39, 29);
    l.AusSicherungWiederherstellen();
    EXPECT_EQ(l.Karte().Point(0, 0), 255);
}

TEST_F(Aufbau, MaßstabAnzeigeAusdehnungUndBildgröße)
{
    MapBitmapFaktor = "1.5";
    MapMitteRechtswert = 412300.12345;
    aufbau.MapLoad();
    EXPECT_EQ(MapMeterJePunkt, 750);
    EXPECT_EQ(e.MapAnzMaßstab, "1:1000");
    EXPECT_EQ(e.comboMapMaßstabManu, "1000");
    EXPECT_EQ(MapBildBreite, 300);
    EXPECT_EQ(MapBildHöhe, 225);
    EXPECT_EQ(MapAnfrageBreite, "300");
    // The centre itself is rounded to three decimals, and the extent is reckoned from the rounded
    // value.
    EXPECT_EQ(MapMitteRechtswert, 412300.123);
    // Half the map's width on the ground: 2.54 / 7200 is an inch in metres over 72 pixels, so at
    // 750 one pixel covers about 0.265 m.
    const double halb = Breite * 2.54 / 7200 / 2 * 750;
    EXPECT_EQ(MapXMin, ZahlText(RundenGerade(412300.123 - halb, 3)));
    EXPECT_EQ(e.txtMapReferenzkoordinaten, "412300.123;5812300");
    EXPECT_EQ(MapBBox, MapXMin + "," + MapYMin + "," + MapXMax + "," + MapYMax);
    EXPECT_EQ(EPSG, "25833");
    EXPECT_EQ(aufbau.mapListLastOrtssuche, QStringList({"412300.123;5812300"}));
    EXPECT_EQ(aufbau.Aufbauten(), 1);
}

TEST_F(Aufbau, WächterOhneTitelOderBeiGeschlossenemFenster)
{
    MapFensterTitel.clear();
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    MapFensterTitel = QStringLiteral("manuell");
    MapGeöffnet = false;
    // A closed window leaves the start flag for the real first calls.
    MapErsterStart1 = true;
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    EXPECT_TRUE(MapErsterStart1);
    MapGeöffnet = true;
    MapErsterStart1 = false;
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 1);
}

TEST_F(Aufbau, WächterDerErstenAufrufeUndDesMinimierens)
{
    // One call uses up one flag, the first before the second, so only a third call can build.
    MapErsterStart1 = MapErsterStart2 = true;
    aufbau.MapLoad();
    EXPECT_FALSE(MapErsterStart1);
    EXPECT_TRUE(MapErsterStart2);
    aufbau.MapLoad();
    EXPECT_FALSE(MapErsterStart2);
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    bool minimiert = true;
    aufbau.Minimiert = [&] { return minimiert; };
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    minimiert = false;
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 1);
}

TEST_F(Aufbau, UnterEinsZuHundertKeineKarte)
{
    // 750 is shown as 1:1000, so 70 would be about 1:93, past the limit of 1:100. The others give
    // no positive scale.
    for (const char* start : {"70", "0", "abc", "-750"}) {
        e.MapStartMaßstab = start;
        // A marker value: a refused start scale must not overwrite the current one.
        MapMeterJePunkt = 123;
        aufbau.MapLoad();
        EXPECT_EQ(aufbau.Aufbauten(), 0) << start;
        EXPECT_EQ(MapMeterJePunkt, 123) << start;
    }
}

TEST_F(Aufbau, GrößterMaßstabUndZuKleinesFenster)
{
    e.WMSEbene1 = "BB-ALKIS,x";
    MapMaßstabMax = 5000;
    MapMaßstabKorrektur = 4500;
    e.MapMaßstabKorr = "100";
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    // A refused build takes the correction back by one step: 4500 - 100 = 4400. The refused zoom
    // window below takes off another 100.
    EXPECT_EQ(MapMaßstabKorrektur, 4400);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith("Anfrage im Maßstab > 1:5000 wird nicht unterstützt!\n"));
    // Raised so that the scale limit no longer stops the call before the zoom window is looked at.
    MapMaßstabMax = 5000000;

    e.ZoomFensterGedrückt = true;
    // Both corners are the same point, so the window has no size.
    MapInfoText = "412300;5812300;412300;5812300";
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 0);
    EXPECT_EQ(Dienst().LetzterText(), "Zoom-Fenster zu klein! Bitte Bereich neu auswählen!   ");
    EXPECT_EQ(MapMaßstabKorrektur, 4300);
}

TEST_F(Aufbau, AufrufWährendDesAufbausGibtEinenFolgeaufbau)
{
    // The parcel drawing yields every 500 rows; calls that arrive meanwhile make one more pass.
    Übergabe u;
    for (int i = 0; i < 1000; ++i)
        u.g.SetzeZelle(u.g.ZeileHinzufügen(), "A", "412290 5812290 412310 5812290 412310 5812310 412290 5812290");
    aufbau.Übergabe = &u.g;
    int vorher = 0;
    aufbau.BitteWarten = [&](bool zeigen, const QString&) {
        // Calls made inside a build return without building and are merged into one further pass,
        // hence two builds in all. The counter ends the requests; otherwise every pass would ask
        // for another.
        if (zeigen && vorher++ < 2) {
            aufbau.MapLoad();
            aufbau.MapLoad();
            EXPECT_TRUE(aufbau.Läuft());
        }
    };
    aufbau.MapLoad();
    EXPECT_EQ(aufbau.Aufbauten(), 2);
    EXPECT_FALSE(aufbau.Läuft());
}

TEST_F(Aufbau, FlurstückePunkteUndWeißeEbenen)
{
    Übergabe u;
    const int z = u.g.ZeileHinzufügen();
    u.g.SetzeZelle(z, "A", "412280 5812285 412320 5812285 412320 5812315 412280 5812315 412280 5812285");
    aufbau.Übergabe = &u.g;
    e.WMSEbene1 = "BB-ALKIS";
    e.PunktdateiAn = true;
    GGVisDatei = Testdaten("/map/punkte.txt");
    aufbau.MapLoad();
    const Zeichenbild& k = leinwand.Karte();
    // White levels, green parcel, blue point symbols.
    EXPECT_EQ(k.Point(2, 2), Weiß);
    // The middle of the parcel's left edge, where its green outline (65280) must run.
    const QPoint links = Lage(412280, 5812300);
    EXPECT_TRUE(FarbeNahe(k, links.x(), links.y(), 65280, 1));
    EXPECT_GT(Anzahl(k, Blau), 10);
    EXPECT_EQ(MapFlstFarbeLinie, "65280");
    // The backup holds the finished map, overlays included.
    EXPECT_EQ(leinwand.Sicherung(), k.Image().Bild());

    // A level source: its picture lies under the overlays.
    struct Grau : WebEbenenQuelle
    {
        QImage Ebenenbild(int b, int h) override
        {
            QImage i(b, h, QImage::Format_RGB32);
            i.fill(qRgb(128, 128, 128));
            return i;
        }
    } grau;
    aufbau.Ebenen = &grau;
    aufbau.MapLoad();
    EXPECT_EQ(leinwand.Karte().Point(2, 2), 0x808080);
    EXPECT_TRUE(FarbeNahe(leinwand.Karte(), links.x(), links.y(), 65280, 1));
}
