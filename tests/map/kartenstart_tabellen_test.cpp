// The map window's tables after loading, written down: the six timers with their state and
// interval, the 17 manual scales, the EPSG choice and the step values of the two sliders.
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "kartentest.h"
#include "map/fenster/FormMap.h"

using namespace kartentest;

TEST(KartenstartTabellen, ZeitgeberMaßstäbeUndSchritte)
{
    KarteEinrichten();
    FormMap f;
    f.Form_Load();
    struct Fall { const char* name; QTimer* t; bool an; int ms; };
    for (const Fall& z : {Fall{"Timer1", f.Timer1, false, 1000}, Fall{"Timer2", f.Timer2, true, 250},
                          Fall{"Timer3", f.Timer3, true, 250},   // switched on by the loading itself
                          Fall{"DemoTimer", f.DemoTimer, false, 2000}, Fall{"Timer4", f.Timer4, false, 100},
                          Fall{"TimerALBKurzinfoGesperrt", f.TimerALBKurzinfoGesperrt, false, 250}}) {
        EXPECT_EQ(z.t->isActive(), z.an) << z.name;
        EXPECT_EQ(z.t->interval(), z.ms) << z.name;
    }

    QStringList maßstäbe;
    for (int i = 0; i < f.comboMapMaßstabManu->count(); ++i)
        maßstäbe << f.comboMapMaßstabManu->itemText(i);
    EXPECT_EQ(maßstäbe, (QStringList{"1:250", "1:500", "1:750", "1:1.000", "1:1.500", "1:2.000", "1:3.000", "1:5.000",
                                     "1:10.000", "1:25.000", "1:50.000", "1:75.000", "1:100.000", "1:250.000",
                                     "1:500.000", "1:1.000.000", "1:1.400.000"}));
    QStringList epsg;
    for (int i = 0; i < f.ComboEPSG->count(); ++i)
        epsg << f.ComboEPSG->itemText(i);
    EXPECT_EQ(epsg, (QStringList{"25832", "25833"}));

    // Zoom slider 20 and shift slider 2 at 96 dpi: 20 × 50 / 96 × 72 = 750 and
    // 2 × 100 / 96 × 72 = 150 for the buttons.
    EXPECT_EQ(f.MapMaßstabKorr->text(), "750");
    EXPECT_EQ(f.MapVerschiebung->text(), "150");
    EXPECT_EQ(f.Eingaben().MapScreenDpi, "96");
    EXPECT_EQ(f.Eingaben().MapStartMaßstab, "750");
}
