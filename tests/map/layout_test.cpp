// The map window's layout: the smallest map picture (with a paper format's difference),
// the right-aligned last buttons, and a resize releasing the zoom tool.
#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QCoreApplication>
#include <QToolBar>
#include <QTimer>

#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/druckzustand.h"

using namespace kartentest;

TEST(KartenLayout, MindestgrößeUndRechteKnöpfe)
{
    KarteEinrichten();
    FormMap f;
    f.Form_Load();
    f.resize(300, 200);
    f.show();
    QCoreApplication::processEvents();
    // 9375 twips at 15 twips a pixel.
    EXPECT_GE(f.PictureMap->width(), 625);
    EXPECT_GE(f.PictureMap->height(), 625);
    EXPECT_GE(f.minimumSizeHint().width(), 625 + f.sevTabStripOptionen->width());

    MapPlotboxDeltaX = 1500;
    MapPlotboxDeltaY = 750;
    f.MindestgrößeSetzen();
    f.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(f.PictureMap->width(), 725);
    EXPECT_GE(f.PictureMap->height(), 675);
    MapPlotboxDeltaX = MapPlotboxDeltaY = 0;

    f.resize(1400, 900);
    QCoreApplication::processEvents();
    QWidget* ende = f.Coolbar2->widgetForAction(f.Knopf("btnMapEnde"));
    QWidget* google = f.Coolbar2->widgetForAction(f.Knopf("btnAufrufGoogle"));
    QWidget* info = f.Coolbar2->widgetForAction(f.Knopf("btnInfo"));
    ASSERT_TRUE(ende && google && info);
    EXPECT_GE(ende->geometry().right(), f.Coolbar2->width() - 40);
    EXPECT_GT(info->geometry().left() - google->geometry().right(), 100);  // the one wide gap
    EXPECT_LT(ende->geometry().left() - info->geometry().right(), 100);

    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.chkAutoZeichnen->setChecked(true);
    f.Timer1->stop();
    f.resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_TRUE(f.Timer1->isActive());
}
