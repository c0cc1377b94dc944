// The map window's layout: the smallest map picture (with a paper format's difference),
// the right-aligned last buttons, a resize releasing the zoom tool, and the tab strips of
// the options panel with their pages.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QCoreApplication>
#include <QToolBar>
#include <QTimer>

#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
#include "map/druckzustand.h"
#include "support/takte.h"

using namespace kartentest;

TEST(KartenLayout, MindestgrößeUndRechteKnöpfe)
{
    KarteEinrichten();
    FormMap f;
    // The build that the show and each resize arm is not this test's until its last step: a
    // busy machine may hold a yield past the timer's second, and the build would run inside.
    QSignalBlocker ohneAufbau(f.Timer1);
    f.Form_Load();
    LadezeitgeberAblaufen(f);
    f.resize(300, 200);
    f.show();
    QCoreApplication::processEvents();
    // 9375 twips at 15 twips a pixel.
    EXPECT_GE(f.PictureMap->width(), 625);
    EXPECT_GE(f.PictureMap->height(), 625);
    EXPECT_GE(f.minimumSizeHint().width(), 625 + f.FormMapOpt->width());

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
    ohneAufbau.unblock();
    // The resize arms the redraw timer; the event loop that delivers it may let it tick too.
    Takt neuZeichnen(f.Timer1);
    f.resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_TRUE(f.Timer1->isActive() || neuZeichnen.Anzahl() > 0);
}


// The options panel's tab strips: the service tab strip with the three levels and
// "Optionen", which holds the option tab strip; each control on its tab. A click on
// "Optionen" shows the option strip's first page.
TEST(KartenLayout, ReiterDesOptionsfelds)
{
    KarteEinrichten();
    FormMap f;
    // The first build that the show arms would set the transparency marks back from the
    // map's own state inside any later yield that a busy machine holds past the timer's second.
    const QSignalBlocker ohneAufbau(f.Timer1);
    f.Form_Load();
    LadezeitgeberAblaufen(f);
    f.resize(1200, 900);
    f.show();
    QCoreApplication::processEvents();
    KartenEbenen* eb = f.WebEbenen;
    ASSERT_NE(eb, nullptr);
    auto texte = [](QTabWidget* t) {
        QStringList l;
        for (int i = 0; i < t->count(); ++i)
            l << t->tabText(i);
        return l;
    };
    QTabWidget* dienst = eb->sevTabStripDienst;
    QTabWidget* optionen = f.sevTabStripOptionen;
    EXPECT_EQ(texte(dienst), (QStringList{"1.Ebene", "2.Ebene", "3.Ebene", "Optionen"}));
    EXPECT_EQ(texte(optionen), (QStringList{"   Plotbox   ", "  Visualisierung  ", "   WMS  "}));
    EXPECT_TRUE(f.FormMapOpt->isAncestorOf(dienst));
    EXPECT_TRUE(dienst->widget(3)->isAncestorOf(optionen));
    EXPECT_EQ(optionen->widget(0), f.SeitePlotbox);

    // Where each control stands: a page of the service tab strip (0 to 2) or of the option
    // tab strip (10 + its index); -1 directly in the panel, outside both.
    const std::vector<std::pair<const char*, int>> lage = {
        {"coboDienstVorlage", 0}, {"WMSEbene1", 0}, {"LayerEbene1", 0}, {"btnOhne1Ebene", 0}, {"btnLayerEbene1PLus", 0},
        {"btnLayerEbene1Minus", 0}, {"HelligkeitResetEb1", 0}, {"MapGrauEb1", 0}, {"chkBitmapSwEb1", 0},
        {"chkBitmapWeiss", 0}, {"chkFreistellungTxtEb1", 0}, {"HelligkeitEb1", 0}, {"KontrastEb1", 0},
        {"WMSEbene2", 1}, {"LayerEbene2", 1}, {"btnOhne2Ebene", 1}, {"btnLayerEbene2PLus", 1},
        {"btnLayerEbene2Minus", 1}, {"HelligkeitResetEb2", 1}, {"TransResetEb1", 1}, {"TranspEb1", 1},
        {"MapGrauEb2", 1}, {"chkBitmapSwEb2", 1}, {"chkBitmapWeissEb2", 1}, {"chkFreistellungTxtEb2", 1},
        {"chkTransEb1", 1},
        {"WMSEbene3", 2}, {"LayerEbene3", 2}, {"btnOhne3Ebene", 2}, {"btnLayerEbene3PLus", 2},
        {"btnLayerEbene3Minus", 2}, {"HelligkeitResetEb3", 2}, {"TransResetEb2", 2}, {"TranspEb2", 2},
        {"MapGrauEb3", 2}, {"chkTransEb2", 2},
        {"chkAutoZeichnen", 11}, {"chkMitFüllung", 11}, {"chkMitFüllungLöschen", 11}, {"chkBeschrFlstNr", 11},
        {"chkDemoKatavo", 11}, {"chkDarstellungGGoutMitPunkten", 11}, {"btnVisualisiereAlleFlstAusAlkis", 11},
        {"btnVisualisiereMarkierteFlstAusAlkis", 11}, {"btnVisualisierungEntfernen", 11},
        {"MapBitmapFaktor", 12}, {"MapSpeichernWordFaktor", 12}, {"chkProtokoll", 12}, {"txtMapURLEb1", 12},
        {"cmdExplorer1Eb", 12}, {"txtMapRequest", 12}, {"cmdErrorTextBox", 12}, {"txtErrorTextBox", 12},
        {"cmdNeueReferenzAlsStandard", 12}, {"cmdWebDienste", 12}, {"chkLegendeShow", 12},
        {"comboMapMaßstabManu", -1}, {"slidMapMaßstab", -1}, {"cmdMapXplus", -1}, {"txtMapReferenzkoordinaten", -1},
        {"cmdNeueReferenz", -1}, {"ComboEPSG", -1}, {"txtEPSG", -1}, {"cmdNeuZeichnen", -1},
    };
    for (const auto& [name, seite] : lage) {
        QWidget* w = f.findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(w, nullptr) << name;
        if (seite < 0) {
            EXPECT_EQ(w->parentWidget(), f.FormMapOpt) << name;
            continue;
        }
        QTabWidget* strip = seite < 10 ? dienst : optionen;
        const int index = seite % 10;
        for (int i = 0; i < strip->count(); ++i) {
            EXPECT_EQ(strip->widget(i)->isAncestorOf(w), i == index) << name << " " << i;
        }
        if (seite >= 10) {
            EXPECT_TRUE(dienst->widget(3)->isAncestorOf(w)) << name;
        }
    }

    // The user's click on "Optionen" shows the first option page; the transparency marks
    // stay as they were.
    dienst->setCurrentIndex(0);
    optionen->setCurrentIndex(2);
    eb->chkTransEb1->setChecked(true);
    QCoreApplication::processEvents();
    const QPoint reiter = dienst->tabBar()->tabRect(3).center();
    QTest::mousePress(dienst->tabBar(), Qt::LeftButton, {}, reiter);
    QTest::mouseMove(dienst->tabBar(), reiter + QPoint(1, 0));
    QTest::mouseRelease(dienst->tabBar(), Qt::LeftButton, {}, reiter + QPoint(1, 0));
    EXPECT_EQ(dienst->currentIndex(), 3);
    EXPECT_EQ(optionen->currentIndex(), 0);
    EXPECT_TRUE(eb->chkTransEb1->isChecked());
}

// Every page fits the options panel at the window's default (maximised) size: no
// horizontal scroll bar, the boxes and buttons inside the visible width, the option pages
// within the service tab strip's fourth tab as well.
TEST(KartenLayout, SeitenPassenInDenRahmen)
{
    KarteEinrichten();
    FormMap f;
    // The pages as the panel lays them out, not as a first build inside a yield leaves them.
    const QSignalBlocker ohneAufbau(f.Timer1);
    f.Form_Load();
    LadezeitgeberAblaufen(f);
    f.setWindowState(f.windowState() | Qt::WindowMaximized);
    f.show();
    QCoreApplication::processEvents();
    KartenEbenen* eb = f.WebEbenen;
    ASSERT_NE(eb, nullptr);
    auto* rollen = qobject_cast<QScrollArea*>(eb->sevTabStripDienst->parentWidget()->parentWidget());
    ASSERT_NE(rollen, nullptr);
    auto prüfen = [&](QWidget* seite, const std::string& name) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(rollen->horizontalScrollBar()->isVisible()) << name;
        const int rechts = rollen->viewport()->width();
        for (QWidget* w : seite->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w)))
                continue;
            const int r = w->mapTo(rollen->viewport(), QPoint(w->width(), 0)).x();
            EXPECT_LE(r, rechts) << name << " " << w->objectName().toStdString();
        }
    };
    for (int seite = 0; seite < 3; ++seite) {
        eb->sevTabStripDienst->setCurrentIndex(seite);
        prüfen(eb->sevTabStripDienst->currentWidget(), "Ebene " + std::to_string(seite + 1));
    }
    eb->sevTabStripDienst->setCurrentIndex(3);
    for (int seite = 0; seite < f.sevTabStripOptionen->count(); ++seite) {
        f.sevTabStripOptionen->setCurrentIndex(seite);
        prüfen(f.sevTabStripOptionen->currentWidget(), f.sevTabStripOptionen->tabText(seite).toStdString());
    }
}
