// The mouse tools on the map picture as the window runs them: the tool lock, the middle
// button under the parcel information, the pointers, and the paper frame's drag.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "support/pfade.h"
#include "support/takte.h"

using namespace kartentest;

namespace {

// Runs the mouse tools through real Qt events on a loaded and shown FormMap, so the window's own
// event handling is tested along with the tools.
class MausFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        ProgrammOrdner = Binordner();
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        // Timer1 must not fire by itself while the window is being laid out: its handler is called
        // by hand below, once the map centre is set.
        EinmalOhneTaktVerarbeiten(f.Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f.Timer1_Timer();
        f.MovePictureSetzen(false);  // the map itself receives the mouse
    }
    void TearDown() override
    {
        // These switches are globals that outlive the window; left set, the tool lock would carry
        // over into the next test.
        MapZoomFensterModus = false;
        MapLayerControlAktualisieren = false;
    }
    // Sends a move straight to the picture and returns after it was handled, so expectations can
    // follow at once. The held buttons go into the event's button state, while the causing button
    // is NoButton because a move presses nothing.
    void Bewegen(QPoint p, Qt::MouseButtons knöpfe = Qt::NoButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), f.PictureMap->mapToGlobal(QPointF(p)), Qt::NoButton, knöpfe,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(f.PictureMap, &e);
    }
    FormMap f;
};

}  // namespace

TEST_F(MausFenster, WerkzeugsperreLässtNurDieBuchführung)
{
    MapZoomFensterModus = true;
    // Emptied first, so that a pointer set by the press would show up; the same is done in the
    // next test.
    f.Zeigername.clear();
    QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.Zeigername, "");
    // Cleared so that only the following move can set it: this flag and the start position are the
    // bookkeeping that goes on under the lock.
    MapLayerControlAktualisieren = false;
    Bewegen(QPoint(120, 110));
    EXPECT_TRUE(MapLayerControlAktualisieren);
    // The start position follows the move from 100 to 120.
    EXPECT_EQ(f.MausStartX, 120);
    EXPECT_EQ(f.txtYMapMouse->text(), "");  // no coordinates while locked
    QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, QPoint(120, 110));
}

TEST_F(MausFenster, MittlereTasteUnterFlurstücksauskunft)
{
    f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
    f.Zeigername.clear();
    QTest::mousePress(f.PictureMap, Qt::MiddleButton, {}, QPoint(100, 100));
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_EQ(f.Zeigername, "");
    // The held button is passed along here; the move at 140 after the release has none and fills
    // the coordinate field again.
    Bewegen(QPoint(130, 130), Qt::MiddleButton);
    EXPECT_EQ(f.txtYMapMouse->text(), "");  // moves while it is held do nothing
    QTest::mouseRelease(f.PictureMap, Qt::MiddleButton, {}, QPoint(130, 130));
    Bewegen(QPoint(140, 140));
    EXPECT_FALSE(f.txtYMapMouse->text().isEmpty());

    // Without the parcel information the middle button switches the zoom tool.
    f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(false);
    QTest::mousePress(f.PictureMap, Qt::MiddleButton, {}, QPoint(100, 100));
    // The tool is already switched on by the press, before the release.
    EXPECT_TRUE(f.Knopf("btnMapZoomFenster")->isChecked());
    QTest::mouseRelease(f.PictureMap, Qt::MiddleButton, {}, QPoint(100, 100));
}

TEST_F(MausFenster, ZeigerDerWerkzeuge)
{
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    QTest::mousePress(f.PictureMap, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.Zeigername, "cursor_lupe-.cur");
    QTest::mouseRelease(f.PictureMap, Qt::RightButton, {}, QPoint(100, 100));
    // Makes the map itself receive the mouse again before the left press.
    f.MovePictureSetzen(false);
    QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.Zeigername, "cursor_fenster.cur");
    Bewegen(QPoint(110, 110), Qt::LeftButton);
    EXPECT_EQ(f.Zeigername, "cursor_fenster.cur");
    // The tools are exchanged while the left button is still held, without a new press; the next
    // move must take its pointer from the tool now checked.
    f.Knopf("btnMapZoomFenster")->setChecked(false);
    f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
    Bewegen(QPoint(115, 112), Qt::LeftButton);
    EXPECT_EQ(f.Zeigername, "cursor_anfrage.cur");
}

TEST_F(MausFenster, PapierrahmenFolgtDemZiehen)
{
    f.Werkzeuge().MapPlotbox = true;
    // The frame spans x 50 to 150 and y 40 to 120. The drag from (200, 200) to (230, 210) shifts
    // it by 30 and 10, to x 80 to 180 and y 50 to 130.
    f.Werkzeuge().Druckrahmen = [] { return QRectF(50, 40, 100, 80); };
    f.Werkzeuge().Papierformat = [] { return QStringLiteral("A4 quer"); };
    QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, QPoint(200, 200));
    Bewegen(QPoint(230, 210), Qt::LeftButton);
    EXPECT_EQ(f.Leinwand().Versatz, QPoint(0, 0));  // the map stays
    const QImage ü = f.Leinwand().Überlagerung();
    // The frame's left edge at 50 + 30 - 1, its top at 40 + 10 - 1, in red.
    EXPECT_EQ(ü.pixelColor(79, 100).red(), 255);
    EXPECT_EQ(ü.pixelColor(120, 49).red(), 255);
    // A point inside the shifted frame stays transparent: only the outline is drawn, and the map
    // shows through.
    EXPECT_EQ(ü.pixelColor(120, 100).alpha(), 0);
    f.Werkzeuge().MapPlotbox = false;
}

TEST_F(MausFenster, MausradZoomtAmZeiger)
{
    // Unlike the other tests, this one works with the dragging copy over the map, and the wheel
    // has to be connected explicitly.
    f.MovePictureSetzen(true);
    f.MausradAnbinden(true);
    const QString vorher = f.MapAnzMaßstab->text();
    ASSERT_EQ(vorher, "1:1000");
    // Over the dragging copy the pointer marks the picture; two notches zoom in by 3.
    for (int i = 0; i < 2; ++i) {
        // Each notch gets its own move first, at y 200 and then 201, because the zoom relies on
        // the pointer having marked the picture.
        Bewegen(QPoint(300, 200 + i));
        // An angle delta of 120 is one wheel notch, positive for turning away from the user.
        QWheelEvent rad(QPointF(300, 200), f.PictureMap->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.PictureMap, &rad);
    }
    // 1000 / 3 is 333.3, shown without decimals.
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:333");
    f.MausradAnbinden(false);
}
