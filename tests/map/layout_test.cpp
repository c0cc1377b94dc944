// The map window's layout: the smallest map picture (with a paper format's difference),
// the right-aligned last buttons, a resize releasing the zoom tool, and the WMS page
// within the options panel.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QTabWidget>
#include <QCoreApplication>
#include <QToolBar>
#include <QTimer>

#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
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


// The WMS page fits the options panel at the window's default (maximised) size: no
// horizontal scroll bar, the level's service box and its buttons inside the visible width.
TEST(KartenLayout, WmsSeitePasstInDenRahmen)
{
    KarteEinrichten();
    FormMap f;
    f.Form_Load();
    f.setWindowState(f.windowState() | Qt::WindowMaximized);
    f.show();
    QCoreApplication::processEvents();
    KartenEbenen* eb = f.WebEbenen;
    ASSERT_NE(eb, nullptr);
    auto* rollen = qobject_cast<QScrollArea*>(eb->sevTabStripDienst->parentWidget()->parentWidget());
    ASSERT_NE(rollen, nullptr);
    f.sevTabStripOptionen->setCurrentWidget(rollen);
    for (int seite = 0; seite < eb->sevTabStripDienst->count(); ++seite) {
        eb->sevTabStripDienst->setCurrentIndex(seite);
        QCoreApplication::processEvents();
        EXPECT_FALSE(rollen->horizontalScrollBar()->isVisible()) << seite;
        const int rechts = rollen->viewport()->width();
        for (QWidget* w : eb->sevTabStripDienst->currentWidget()->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w)))
                continue;
            const int r = w->mapTo(rollen->viewport(), QPoint(w->width(), 0)).x();
            EXPECT_LE(r, rechts) << seite << " " << w->objectName().toStdString();
        }
    }
}
