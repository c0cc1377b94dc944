// Mouse tools on the map: click zoom, pan, zoom out, the zoom window with its history.
#include "common/zahl.h"
#include "kartentest.h"
#include "map/karte/mauswerkzeuge.h"
#include "support/testhilfe.h"

using namespace kartentest;

namespace {

class Werkzeuge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMaßstabKorrektur = 0;
        MapErsterStart1 = MapErsterStart2 = false;
        MapZoomFensterGezogen = false;
        MapMaßstabMax = 5000000;
        e.MapMaßstabKorr = "100";
        w.ZoomFensterGedrückt = [this] { return e.ZoomFensterGedrückt; };
        aufbau.MapLoad();
    }
    void Ziehen(int knopf, QPointF a, QPointF b)
    {
        w.MouseDown(knopf, a.x(), a.y());
        w.MouseMove(knopf, b.x(), b.y());
        w.MouseUp(knopf, b.x(), b.y());
    }
    // A zoom window from the first corner to the second.
    void Fenster(int x1, int y1, int x2, int y2)
    {
        w.MouseDown(1, x1, y1);
        w.MouseUp(1, x2, y2);
    }
    int Überlagerungspixel()
    {
        int n = 0;
        const QImage& o = leinwand.Überlagerung();
        for (int y = 0; y < o.height(); ++y)
            for (int x = 0; x < o.width(); ++x)
                n += qAlpha(o.pixel(x, y)) ? 1 : 0;
        return n;
    }
    Kartenleinwand leinwand{Breite, Höhe};
    KartenEingaben e;
    Kartenaufbau aufbau{leinwand, e};
    Kartenmauswerkzeuge w{leinwand, aufbau, e};
};

}  // namespace

TEST_F(Werkzeuge, KlickzoomVerschiebenUndHerauszoomen)
{
    // A click 50 pixels right of the middle centres there and zooms in one step.
    Ziehen(1, {150, 75}, {150, 75});
    EXPECT_NEAR(MapMitteRechtswert, MitteR + 50 * Pixelgröße() * 0.75, 1e-3);
    EXPECT_EQ(MapMeterJePunkt, 650);
    // A drag of one pixel is a pan, opposite to the hand; with a plot box along with it.
    const double r = MapMitteRechtswert;
    Ziehen(1, {100, 75}, {101, 75});
    EXPECT_NEAR(MapMitteRechtswert, r - PunktZuMeter(1) * 650, 1e-3);
    EXPECT_EQ(MapMeterJePunkt, 650);
    w.MapPlotbox = true;
    Ziehen(1, {100, 75}, {101, 75});
    EXPECT_NEAR(MapMitteRechtswert, r, 1e-3);
    w.MapPlotbox = false;
    Ziehen(2, {10, 10}, {10, 10});
    EXPECT_EQ(MapMeterJePunkt, 750);
    // The click zoom stops at 150 and only recentres.
    e.MapMaßstabKorr = "700";
    Ziehen(1, {100, 75}, {100, 75});
    EXPECT_EQ(MapMeterJePunkt, 750);
    // With another tool holding the mouse nothing happens.
    w.MovePictureModus = true;
    Ziehen(2, {10, 10}, {10, 10});
    EXPECT_EQ(MapMeterJePunkt, 750);
}

TEST_F(Werkzeuge, ZoomfensterGleichInBeideRichtungenMitVerlauf)
{
    e.ZoomFensterGedrückt = true;
    const QString ausgangBBox = MapBBox;
    // While dragging: a rubber band on the overlay only.
    w.MouseDown(1, 40, 30);
    w.MouseMove(1, 140, 90);
    EXPECT_GT(Überlagerungspixel(), 100);
    EXPECT_EQ(Anzahl(leinwand.Karte(), Weiß), Breite * Höhe);
    w.MouseUp(1, 140, 90);
    const QString info = MapInfoText;
    const double korrektur = MapMaßstabKorrektur;
    EXPECT_TRUE(MapZoomFensterGezogen);
    ASSERT_EQ(w.mapListLastZoom.size(), 1);
    EXPECT_EQ(w.mapListLastZoom[0], QString(ausgangBBox).replace(',', ';') + "/0");
    // 100 of 200 pixels wide: half the scale number; the extent keeps the width.
    EXPECT_NEAR(MapMeterJePunkt, 375, 1e-6);
    EXPECT_NEAR(Val(MapXMax) - Val(MapXMin), 100 * Pixelgröße() * 0.75, 1e-2);

    // Back, then the same rectangle dragged the other way round gives the same extent.
    Ziehen(2, {0, 0}, {0, 0});
    EXPECT_TRUE(w.mapListLastZoom.isEmpty());
    EXPECT_EQ(MapMeterJePunkt, 750);
    w.MouseDown(1, 140, 90);
    w.MouseUp(1, 40, 30);
    EXPECT_EQ(MapInfoText, info);
    EXPECT_EQ(MapMaßstabKorrektur, korrektur);
    // A second zoom into the first.
    w.MouseDown(1, 20, 20);
    w.MouseUp(1, 180, 130);
    EXPECT_EQ(w.mapListLastZoom.size(), 2);

    // Two right clicks go back to the first view, a third does nothing.
    Ziehen(2, {0, 0}, {0, 0});
    Ziehen(2, {0, 0}, {0, 0});
    EXPECT_EQ(MapMaßstabKorrektur, 0);
    EXPECT_EQ(MapMeterJePunkt, 750);
    EXPECT_TRUE(w.mapListLastZoom.isEmpty());
    const QString info2 = MapInfoText;
    Ziehen(2, {0, 0}, {0, 0});
    EXPECT_EQ(MapInfoText, info2);
}

TEST_F(Werkzeuge, ZoomfensterUnter150UndSchmaleRechtecke)
{
    e.ZoomFensterGedrückt = true;
    // 30 pixels at 1:1000 would be below 150: nothing is built, the rectangle goes.
    const int aufbauten = aufbau.Aufbauten();
    w.MouseDown(1, 40, 30);
    w.MouseUp(1, 70, 60);
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten);
    EXPECT_EQ(Überlagerungspixel(), 0);
    EXPECT_TRUE(w.mapListLastZoom.isEmpty());
    EXPECT_FALSE(MapZoomFensterGezogen);
    EXPECT_EQ(MapMaßstabKorrektur, 0);
    // A zero-width rectangle counts 1 m wide, which the bound refuses too.
    w.MouseDown(1, 40, 30);
    w.MouseUp(1, 40, 130);
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten);
    // Narrower than 20 pixels but wide enough a zoom: it zooms, the flag stays clear.
    w.MouseDown(1, 10, 30);
    w.MouseUp(1, 190, 45);
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten + 1);
    EXPECT_FALSE(MapZoomFensterGezogen);
}

// The zoom window's two bounds exactly and one below: 40 of 200 pixels at the factor 750
// give 750 × 40 / 200 = 150, still taken (39 pixels give 146.25, refused); a rectangle 20
// pixels high keeps its frame, one 19 pixels high does not.
TEST_F(Werkzeuge, ZoomfensterAnDenGrenzen150Und20)
{
    e.ZoomFensterGedrückt = true;
    const int aufbauten = aufbau.Aufbauten();
    Fenster(40, 30, 79, 60);
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten);
    Fenster(40, 30, 80, 60);
    EXPECT_EQ(aufbau.Aufbauten(), aufbauten + 1);
    EXPECT_NEAR(MapMeterJePunkt, 150, 1e-9);
    Ziehen(2, {0, 0}, {0, 0});
    ASSERT_NEAR(MapMeterJePunkt, 750, 1e-9);

    for (const auto& [höhe, gezogen] : {std::pair{20, true}, std::pair{19, false}}) {
        MapZoomFensterGezogen = false;
        Fenster(10, 30, 190, 30 + höhe);
        EXPECT_EQ(MapZoomFensterGezogen, gezogen) << höhe;
        Ziehen(2, {0, 0}, {0, 0});
    }
}
