// The search window offscreen: load state, tabs, the Enter, focus and completion rules of
// the input fields, the buttons and the busy guard.
#include "services/qstring_ausgabe.h"
#include "services/FormMapsSuche.h"
#include "services/gazetteer_fakekarte.h"
#include "services/gazetteer_server.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

class Fenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dienst().einträge.clear();
        f = new FormMapsSuche;
        f->Karte = [this]() -> OrtssucheKarte* { return &karte; };
        f->show();
        f->activateWindow();
        (void)QTest::qWaitForWindowActive(f);
    }
    void TearDown() override { delete f; }
    // Enter in a field that has the focus.
    void Enter(QLineEdit* feld)
    {
        feld->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(feld, Qt::Key_Return);
    }
    QString LetzterFilter() { return Parameter(g.Suchanfragen().back(), "Filter"); }

    GazetteerUmgebung g;
    FakeKarte karte;
    FormMapsSuche* f = nullptr;
};

}  // namespace

TEST_F(Fenster, LoadTabsAndButtons)
{
    EXPECT_EQ(f->windowTitle(), QStringLiteral("suche nach ... in Brandenburg"));
    EXPECT_EQ(f->BreiteTwips(), 6585);
    EXPECT_EQ(f->TabStripSuche->count(), 4);
    EXPECT_EQ(f->TabStripSuche->tabText(1), QStringLiteral(" Katasteranangaben "));
    EXPECT_EQ(f->TabStripSuche->currentIndex(), 0);
    EXPECT_TRUE(f->chkFlstAnzeigen->isChecked());
    EXPECT_EQ(f->txtMaxFeature->text(), QStringLiteral("50"));
    EXPECT_TRUE(f->txtHostnameEasyToUseGazetteer->text().isEmpty());
    EXPECT_FALSE(f->GridDAO->isVisible());

    f->cmdDateilDAO->click();
    EXPECT_EQ(f->BreiteTwips(), 17535);
    EXPECT_EQ(f->cmdDateilDAO->text(), QStringLiteral("<<<"));
    EXPECT_TRUE(f->GridDAO->isVisible());
    f->cmdDateilDAO->click();
    EXPECT_EQ(f->BreiteTwips(), 6585);
    EXPECT_EQ(f->cmdDateilDAO->text(), QStringLiteral(">>>"));

    f->TabStripSuche->setCurrentIndex(3);
    EXPECT_FALSE(f->cmdSuchen->isEnabled());
    f->TabStripSuche->setCurrentIndex(1);
    EXPECT_TRUE(f->cmdSuchen->isEnabled());
    EXPECT_TRUE(f->txtGem->hasFocus());

    f->txtOrt->setText("Potsdam");
    f->txtKoord->setText("1 2");
    f->txtGem->setText("G");
    f->txtFKZ->setText("F");
    f->listSucheNach->addItem("x");
    f->cmdDel->click();
    EXPECT_TRUE(f->txtGem->text().isEmpty());
    EXPECT_TRUE(f->txtFKZ->text().isEmpty());
    EXPECT_EQ(f->listSucheNach->count(), 0);
    EXPECT_EQ(f->txtOrt->text(), QStringLiteral("Potsdam"));
    EXPECT_EQ(f->txtKoord->text(), QStringLiteral("1 2"));
}

TEST_F(Fenster, FocusSelectsAllAndFlurCompletesOnLeaving)
{
    f->TabStripSuche->setCurrentIndex(1);
    f->txtFKZ->setText("12192700500031005000");
    f->txtFKZ->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->txtFKZ->selectedText(), QStringLiteral("12192700500031005000"));

    f->txtFlur->setText("5");
    f->txtFlur->setFocus();
    f->txtFlst->setFocus();   // leaving the Flur field completes it
    QCoreApplication::processEvents();
    EXPECT_EQ(f->txtFlur->text(), QStringLiteral("005"));
    f->txtFlst->setText("12/3");
    f->txtGem->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->txtFlst->text(), QStringLiteral("000120003"));
}

TEST_F(Fenster, EnterRules)
{
    // Street: "-" becomes a blank, then the search (umlauts transliterated).
    f->txtStr->setText(U("Karl-Marx-Straße"));
    Enter(f->txtStr);
    ASSERT_EQ(g.Suchanfragen().size(), 1u);
    EXPECT_EQ(LetzterFilter(), U(" Str:Karl Marx Strasse"));
    EXPECT_EQ(f->txtStr->text(), U("Karl Marx Strasse"));
    EXPECT_EQ(f->listSucheNach->count(), 1);
    EXPECT_TRUE(f->cmdSuchen->isEnabled());   // the busy state is over
    EXPECT_TRUE(f->listSucheNach->isEnabled());

    // Parcel number: the key emptied, the number completed, then the search.
    f->TabStripSuche->setCurrentIndex(1);
    f->txtFKZ->setText("12192700500031005000");
    f->txtFlst->setText("12/3");
    Enter(f->txtFlst);
    EXPECT_TRUE(f->txtFKZ->text().isEmpty());
    EXPECT_EQ(f->txtFlst->text(), QStringLiteral("000120003"));
    EXPECT_EQ(LetzterFilter(), QStringLiteral(",,12/3"));

    // Flur: Enter does not complete it.
    f->txtFlst->clear();
    f->txtFlur->setText("5");
    Enter(f->txtFlur);
    EXPECT_EQ(LetzterFilter(), QStringLiteral(",5,0"));
    // Enter in the key field keeps the other fields and sends the key.
    f->txtFKZ->setText("12192700500031005000");
    Enter(f->txtFKZ);
    EXPECT_EQ(LetzterFilter(), QStringLiteral("12192700500031005000"));
    EXPECT_EQ(f->txtFlur->text(), QStringLiteral("005"));   // completed when the focus left it
    // The parcel jump showed the hit on the map.
    EXPECT_EQ(f->listSucheNach->currentRow(), 2);
    EXPECT_EQ(f->KooYX->text(), QStringLiteral("366005;5807005"));
    EXPECT_TRUE(karte.aufrufe.contains(QStringLiteral("Mitte 366005;5807005")));
    EXPECT_EQ(f->txtGem->text(), QStringLiteral("Bornim"));
    // Clicking a line of the list shows that hit.
    karte.aufrufe.clear();
    QListWidgetItem* gemarkung = f->listSucheNach->item(0);
    QTest::mouseClick(f->listSucheNach->viewport(), Qt::LeftButton, {},
                      f->listSucheNach->visualItemRect(gemarkung).center());
    EXPECT_TRUE(karte.aufrufe.contains(QStringLiteral("Maßstab 50000")));
    EXPECT_TRUE(f->txtFKZ->text().isEmpty());

    // Coordinates: blank does nothing; a pair is normalised and shown at once.
    const size_t vorher = g.Suchanfragen().size();
    f->TabStripSuche->setCurrentIndex(2);
    karte.aufrufe.clear();
    f->txtKoord->setText("   ");
    Enter(f->txtKoord);
    EXPECT_TRUE(karte.aufrufe.isEmpty());
    f->txtKoord->setText("33385336 5716633");
    Enter(f->txtKoord);
    EXPECT_EQ(f->txtKoord->text(), QStringLiteral("385336;5716633"));
    EXPECT_EQ(karte.aufrufe.value(0), QStringLiteral("Mitte 385336;5716633"));
    EXPECT_EQ(g.Suchanfragen().size(), vorher);
    EXPECT_EQ(f->listSucheNach->count(), 0);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}
