// The grid tools reached through the main window: registered at start-up, enabled, and
// working on the window's grid, status bar and clipboard.
#include "common/global.h"
#include "gridhilfe.h"
#include "gridtools/zwischenablage.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/gridwerkzeuge.h"
#include "mainwindow/werkzeuge.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class Fenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HauptfensterAnbindungen() = {};
        GridWerkzeugeAnbinden();
        f = std::make_unique<FormDatenbank>();
        f->öffnen = [this](const QString& p) { geöffnet << p; };
        QString fehler;
        ASSERT_TRUE(f->GridKatavo->DateiLaden(QStringLiteral(KATAVO_TEST_DATA "/gridtools/eigentuemer_nas.fil"), &fehler));
        Dienst().einträge.clear();
        Dienst().antworten.clear();
    }
    void TearDown() override
    {
        f.reset();
        HauptfensterAnbindungen() = {};
        ProgrammOrdner.clear();
    }
    std::unique_ptr<FormDatenbank> f;
    QStringList geöffnet;
};

TEST_F(Fenster, BefehleSindFreiUndArbeitenAufDemGrid)
{
    for (const char* k : {"btnDbFlurstückMarkieren", "btnDbMarkierungAlle", "btnDbMarkerErzeugen", "btnDbMarkierungErzeugen",
                          "btnDbMarkierungSpeichern", "btnDbMarkierungLaden", "btnDbMarkierungLöschen"})
        EXPECT_TRUE(f->Coolbar2->Eintrag(U("btnMarkierung"), U(k))->isEnabled()) << k;
    EXPECT_TRUE(f->Coolbar2->Knopf(U("btnDbSpeichernUnter"))->isEnabled());
    EXPECT_TRUE(f->Coolbar2->Knopf(U("btnDrucken"))->isEnabled());
    for (QPushButton* k : f->sevFrameZwischenablage->findChildren<QPushButton*>())
        EXPECT_FALSE(k->property("nichtVerfügbar").toBool()) << k->objectName().toStdString();
    EXPECT_TRUE(f->sevFrameZwischenablage->findChild<QCheckBox*>(U("ZwischenablageNA"))->isChecked());

    // The marking menu by its key.
    f->Coolbar2_ButtonMenuClick(f->Coolbar2->KnopfIndex(U("btnMarkierung")), U("btnDbMarkierungAlle"));
    EXPECT_EQ(f->GridKatavo->AnzahlAusgewählt(), 20);

    // The clipboard panel: the KafPlot records of the selection, without land-use lines.
    f->GridKatavo->AuswahlAufheben();
    f->GridKatavo->SetzeAusgewählt(4, true);
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("Zwischenablage"))->click();
    EXPECT_EQ(ZwischenablageText, KafPlotZeile(*f->GridKatavo, 4));
    f->sevFrameZwischenablage->findChild<QCheckBox*>(U("ZwischenablageNA"))->setChecked(false);
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("Zwischenablage"))->click();
    EXPECT_TRUE(ZwischenablageText.endsWith(U("C N=Wohnbauflaeche=640\r\n")));
    f->sevFrameZwischenablage->findChild<QPushButton*>(U("ZwischenablageEigentümerGRBL"))->click();
    EXPECT_EQ(ZwischenablageText.toStdString(), "Koch, Eva\r\ngeb. Beispiel\r\nGrbl.101");
}

TEST_F(Fenster, BerichtUndNutzungsnamenAusDemProgrammordner)
{
    QTemporaryDir dir;
    ProgrammOrdner = dir.path();
    f->Coolbar2_ButtonClick(U("btnDrucken"));
    ASSERT_EQ(geöffnet, QStringList{dir.path() + U("/report/report.htm")});
    EXPECT_TRUE(Bytes(geöffnet.first()).contains("<title>DataGrid Report</title>"));

    // Without a catalogue nothing changes; with the shipped one the column is named.
    f->NaAnpassung2019();
    EXPECT_EQ(f->GridKatavo->Zelle(1, U("NA-2019")), U("alt"));
    ProgrammOrdner = QStringLiteral(KATAVO_BIN_DIR);
    f->NaAnpassung2019();
    EXPECT_EQ(f->GridKatavo->Zelle(1, U("NA-2019")), U("Ackerland (Landwirtschaft)=1200.50; Wald allgemein (Wald)=300.00"));
    EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
}

}  // namespace
