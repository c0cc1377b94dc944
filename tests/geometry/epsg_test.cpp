#include <gtest/gtest.h>
#include <map>


#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/global.h"
#include "geometry/FormEPSG.h"
#include "geometry/epsg.h"
#include "geometry/transformation.h"
#include "support/pfade.h"

namespace {

const QString Liste = Testdaten("/geometry/epsg_liste.dat");
const QString Ausgeliefert = Quellordner("/config/ALKIS_EPSG.dat");

TEST(EPSG, ListeUndWert)
{
    EXPECT_EQ(EPSGListeLesen(Liste),
              QStringList({"unbekannt=0000_0", "ETRS89_UTM32 = 25832_32", "\tETRS89_UTM33=25833_33=alt"}));
    EXPECT_EQ(EPSGListeLesen("/gibt/es/nicht.dat"), QStringList());
    struct Fall { const char* eintrag; const char* wert; } fälle[] = {
        {"ETRS89_UTM32=25832_32", "25832_32"}, {"ETRS89_UTM32 = 25832_32", "25832_32"},
        {"\tETRS89_UTM33\t=25833_33=alt", "25833_33"}, {"ohne Gleichheitszeichen", ""}, {"leer=", ""},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(EPSGWertAusEintrag(f.eintrag), f.wert) << f.eintrag;
}

// A code from a file or a table: digits, optionally "_" and the zone's digits; markup, paths,
// blanks, signs and line ends are no code.
TEST(EPSG, NurCodesAusDaten)
{
    for (const char* code : {"25833", "31467", "25832_3", "25833_33", "0000", "0000_0", "4326"})
        EXPECT_TRUE(IstEPSGCode(QString::fromUtf8(code))) << code;
    for (const char* kein : {"", "<img src=/dev/zero>", "25833<img src=/dev/zero>", "25833 ", " 25833", "25833\n",
                             "EPSG:25833", "25833_", "_33", "25833_33_1", "-25833", "2583.3", "25833_3a",
                             "12345678901", "25833_1234", "２５８３３"})
        EXPECT_FALSE(IstEPSGCode(QString::fromUtf8(kein))) << kein;
}

// The shipped list: Windows text with CR LF, UTM zones 32 and 33 and the Gauss-Krüger
// strips 2 to 5, each value a code this program can convert.
TEST(EPSG, AusgelieferteListe)
{
    QFile f(Ausgeliefert);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray roh = f.readAll();
    EXPECT_EQ(roh.count("\n"), roh.count("\r\n"));
    EXPECT_TRUE(roh.endsWith("\r\n"));
    const QStringList liste = EPSGListeLesen(Ausgeliefert);
    ASSERT_GE(liste.size(), 7);
    EXPECT_EQ(EPSGWertAusEintrag(liste[0]), "0000_0");
    QStringList werte;
    for (const QString& e : liste) {
        const QString w = EPSGWertAusEintrag(e);
        werte << w;
        EXPECT_FALSE(e.section('=', 0, 0).trimmed().isEmpty()) << e.toStdString();
        EXPECT_TRUE(IstEPSGCode(w)) << e.toStdString();
        if (w != "0000_0") {
            const QString code = w.section('_', 0, 0);
            EXPECT_NE(MittelmeridianAusEPSG(code), 0) << e.toStdString();
            // The zone after "_" belongs to the code: its central meridian, written down.
            const std::map<QString, int> meridian = {{"25832_32", 9}, {"25833_33", 15}, {"31466_2", 6},
                                                     {"31467_3", 9}, {"31468_4", 12}, {"31469_5", 15}};
            ASSERT_TRUE(meridian.count(w)) << "a value without a known meridian: " << e.toStdString();
            EXPECT_EQ(MittelmeridianAusEPSG(code), meridian.at(w)) << e.toStdString();
        }
    }
    for (const char* w : {"25832_32", "25833_33", "31466_2", "31467_3", "31468_4", "31469_5"})
        EXPECT_TRUE(werte.contains(w)) << w;
    // The usual choice, selected by the dialog, is zone 33.
    EXPECT_EQ(werte[1], "25833_33");
}

TEST(EPSG, DialogOffscreen)
{
    EPSGAuswahl = "alt";
    FormEPSG dlg(nullptr, Liste);
    EXPECT_EQ(EPSGAuswahl, "");
    EXPECT_EQ(dlg.windowTitle(), "manuelle Auswahl EPSG-System");
    EXPECT_EQ(dlg.Label1->text(), "Den NAS-Daten konnte nicht eindeutig ein EPSG- System zugeordnet werden. ");
    EXPECT_EQ(dlg.Label3->text(), "Auswahl EPSG-System:");
    EXPECT_EQ(dlg.EPSGÜbernehmen->text(), QString::fromUtf8("übernehmen"));
    ASSERT_EQ(dlg.ListEPSG->count(), 3);
    EXPECT_EQ(dlg.ListEPSG->item(2)->text(), "\tETRS89_UTM33=25833_33=alt");
    EXPECT_EQ(dlg.ListEPSG->currentRow(), 1);
    EXPECT_EQ(dlg.Timer1->interval(), 100);

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // A Qt wait macro that times out only returns from the test: the wait decides here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.Timer1->isActive(); }, 30000));
    QTest::mouseClick(dlg.EPSGÜbernehmen, Qt::LeftButton);
    EXPECT_EQ(EPSGAuswahl, "25832_32");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(EPSG, DialogOhneAuswahl)
{
    // Closed by the close box: no choice.
    {
        FormEPSG dlg(nullptr, Liste);
        dlg.show();
        dlg.close();
        EXPECT_EQ(EPSGAuswahl, "");
    }
    // A list of one entry selects it; an empty list selects nothing and gives no value.
    {
        FormEPSG leer(nullptr, "/gibt/es/nicht.dat");
        EXPECT_EQ(leer.ListEPSG->count(), 0);
        leer.EPSGÜbernehmen_Click();
        EXPECT_EQ(EPSGAuswahl, "");
    }
    // An unattended run never shows the dialog.
    const bool alt = BatchStill;
    BatchStill = true;
    EXPECT_EQ(FormEPSG::Auswählen(), "");
    BatchStill = alt;
}

}  // namespace
