// The display switches of the map (fill, hatching, numbers, automatic rebuild), the zoom
// animation and the timer that writes the effective scale back into the scale box.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include "common/datagrid.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/karte/regler.h"
#include "support/takte.h"

using namespace kartentest;

TEST(Anzeigeschalter, WirksamerMaßstabUndAnimationsschritte)
{
    EXPECT_EQ(Timer4Maßstabstext(1875, "96"), "2500");
    EXPECT_EQ(Timer4Maßstabstext(1000, "72"), "1000");
    EXPECT_EQ(Timer4Maßstabstext(0, "96"), "");

    // From 1:750: doubling past 1:100000, halving below 1:1000, doubling again.
    bool kleiner = true;
    QStringList folge;
    QString n = "750";
    for (int i = 0; i < 17; ++i)
        folge << (n = DemoSchritt("1:" + n, kleiner));
    EXPECT_EQ(folge, QStringList({"1500", "3000", "6000", "12000", "24000", "48000", "96000", "192000", "96000",
                                  "48000", "24000", "12000", "6000", "3000", "1500", "750", "1500"}));
    // 1:100000 itself does not turn; halves go to the even neighbour.
    kleiner = true;
    EXPECT_EQ(DemoSchritt("1:100000", kleiner), "200000");
    EXPECT_EQ(DemoSchritt("1:200000", kleiner), "100000");
    kleiner = false;
    EXPECT_EQ(DemoSchritt("1:2005", kleiner), "1002");
    EXPECT_EQ(DemoSchritt("1:2007", kleiner), "1004");
}

namespace {

class Schalter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        f.Timer1_Timer();
        grid.SpalteHinzufügen("Flurstückskennzeichen", "Flurstückskennzeichen", 900);
        f.HauptrasterSetzen(&grid);
        f.WMSEbene3Wählen = [this](const QString& t) { gewählt << t; };
    }
    void TearDown() override
    {
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        f.DemoTimer->stop();
    }
    DataGrid grid;
    QStringList gewählt;
    FormMap f;
};

}  // namespace

TEST_F(Schalter, FüllungSchraffurUndNummer)
{
    // An empty main grid: only the boxes change.
    MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
    f.chkMitFüllung->setChecked(true);
    f.chkBeschrFlstNr->setChecked(true);
    EXPECT_FALSE(MapMitFüllung);
    EXPECT_FALSE(MapFlstNrBeschriften);
    EXPECT_FALSE(f.chkMitFüllungLöschen->isChecked());
    f.chkMitFüllung->setChecked(false);
    f.chkBeschrFlstNr->setChecked(false);

    grid.ZeileHinzufügen("1");
    // Hatching without the fill unticks itself.
    f.chkMitFüllungLöschen->setChecked(true);
    EXPECT_FALSE(f.chkMitFüllungLöschen->isChecked());
    EXPECT_FALSE(MapMitSchraffur);
    // The fill brings the hatching along, and takes it away again.
    f.chkMitFüllung->setChecked(true);
    EXPECT_TRUE(MapMitFüllung);
    EXPECT_TRUE(f.chkMitFüllungLöschen->isChecked());
    EXPECT_TRUE(MapMitSchraffur);
    f.chkMitFüllung->setChecked(false);
    EXPECT_FALSE(MapMitFüllung);
    EXPECT_FALSE(MapMitSchraffur);
    f.chkBeschrFlstNr->setChecked(true);
    EXPECT_TRUE(MapMitFlstNummer);
    EXPECT_TRUE(gewählt.isEmpty());

    // Level 1 BB-ALKIS with level 3 empty: level 3 gets the BB-ALKIS service.
    f.Eingaben().WMSEbene1 = "BB-ALKIS";
    f.Eingaben().WMSEbene3 = "ohne";
    f.chkMitFüllung->setChecked(true);
    EXPECT_EQ(gewählt, QStringList({"BB-ALKIS"}));
    f.chkMitFüllung->setChecked(false);
    f.Eingaben().WMSEbene3 = "BB-DOP";
    f.chkMitFüllung->setChecked(true);
    EXPECT_EQ(gewählt.size(), 1);
}

TEST_F(Schalter, AutomatischZeichnenFolgtDemMausklick)
{
    EXPECT_TRUE(MapAutoZeichnen);
    EXPECT_TRUE(f.chkAutoZeichnen->isChecked());
    // The box stands on the option page "Visualisierung".
    f.TabOptionenWählen();
    f.sevTabStripOptionen->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.chkAutoZeichnen->isVisible());
    QTest::mouseClick(f.chkAutoZeichnen, Qt::LeftButton);
    EXPECT_FALSE(f.chkAutoZeichnen->isChecked());
    EXPECT_FALSE(MapAutoZeichnen);
    QTest::mouseClick(f.chkAutoZeichnen, Qt::LeftButton);
    EXPECT_TRUE(MapAutoZeichnen);
    // By code the flag stays.
    f.chkAutoZeichnen->setChecked(false);
    EXPECT_TRUE(MapAutoZeichnen);
}

TEST_F(Schalter, AnimationUndWirksamerMaßstabImFenster)
{
    f.chkDemoKatavo->setChecked(true);
    EXPECT_TRUE(f.DemoTimer->isActive());
    EXPECT_EQ(f.DemoTimer->interval(), 2000);
    f.MapAnzMaßstab->setText("1:750");
    // One step, given here: the armed timer's own ticks wait while its build yields.
    TaktGeben(f.DemoTimer, [&] { f.DemoTimer_Timer(); });
    // The scale box's Enter built the map at 1:1500, and the timer writes it back.
    EXPECT_TRUE(f.Timer4->isActive());
    f.Timer4_Timer();
    EXPECT_FALSE(f.Timer4->isActive());
    // The drawing reached the factor 1125, shown as 1125 × 96 / 72 = 1500.
    EXPECT_EQ(f.comboMapMaßstabManu->currentText(), "1500");
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:1500");
    f.chkDemoKatavo->setChecked(false);
    EXPECT_FALSE(f.DemoTimer->isActive());
    f.chkDemoKatavo->setChecked(true);
    f.close();
    EXPECT_FALSE(f.DemoTimer->isActive());
}
