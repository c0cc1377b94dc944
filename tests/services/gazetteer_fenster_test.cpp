// The search window offscreen: load state, tabs, the Enter, focus and completion rules of
// the input fields, the buttons and the busy guard.
#include "services/FormMapsSuche.h"
#include "services/gazetteer_fakekarte.h"
#include "services/gazetteer_server.h"

#include "common/dialognamen.h"
#include "common/steuerelemente.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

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
    EXPECT_EQ(karte.aufrufe.count(QStringLiteral("Ebene1 BB-Verwaltungsgrenzen")), 1);   // once per click
    EXPECT_TRUE(f->txtFKZ->text().isEmpty());
    // Moving to the next line with the keys picks it too.
    karte.aufrufe.clear();
    f->listSucheNach->setFocus();
    QTest::keyClick(f->listSucheNach, Qt::Key_Down);
    EXPECT_EQ(f->listSucheNach->currentRow(), 1);
    EXPECT_TRUE(karte.aufrufe.contains(QStringLiteral("Ebene1 BB-Flurgrenzen"))) << karte.aufrufe.join('|').toStdString();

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

TEST_F(Fenster, BusyWhileSearchingMouseMovesAndEnd)
{
    // While the search runs (here: the parcel jump applies the centre) the search frame is
    // disabled and the hourglass shows; afterwards both are back.
    int frei = -1, zeiger = -1;
    karte.beiMitte = [&] {
        frei = 0;
        for (QObject* o : f->FrameMapsSuche->children())
            if (auto* w = qobject_cast<QWidget*>(o))
                frei += w->isEnabled();
        zeiger = BildschirmMauszeigerCode();
    };
    f->TabStripSuche->setCurrentIndex(1);
    f->txtFKZ->setText("12192700500031005000");
    f->cmdSuchen->click();
    EXPECT_EQ(frei, 0);
    EXPECT_EQ(zeiger, 11);
    EXPECT_TRUE(f->TabStripSuche->isEnabled());
    EXPECT_TRUE(f->listSucheNach->isEnabled());
    EXPECT_EQ(BildschirmMauszeigerCode(), 0);
    // The result grid lies outside the frame and shows the answer table.
    EXPECT_TRUE(f->GridDAO->isEnabled());
    EXPECT_EQ(f->GridDAO->rowCount(), 3);

    // Moving the mouse over the list or a button gives the default pointer back.
    for (QWidget* w : {static_cast<QWidget*>(f->listSucheNach), static_cast<QWidget*>(f->cmdSchließen),
                       static_cast<QWidget*>(f->GridDAO)}) {
        BildschirmMauszeiger(11);
        QMouseEvent bewegung(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &bewegung);
        EXPECT_EQ(BildschirmMauszeigerCode(), 0) << w->objectName().toStdString();
    }

    // "Ende" closes and unloads the window.
    QPointer<FormMapsSuche> fenster(f);
    f->cmdSchließen->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenster.isNull());
    if (fenster.isNull())
        f = nullptr;
}

// The window is deleted on close. Closed while the search yields, it stays until the search
// is done (which ends as without the close) and goes then: the search never works on a
// deleted window (a sanitizer run sees it).
TEST_F(Fenster, WährendDerSucheGeschlossenGehtDasFensterDanach)
{
    QPointer<FormMapsSuche> fenster(f);
    f->TabStripSuche->setCurrentIndex(1);
    f->txtFKZ->setText("12192700500031005000");
    QTimer::singleShot(0, f, [this] { f->close(); });
    QTest::mouseClick(f->cmdSuchen, Qt::LeftButton, {}, f->cmdSuchen->rect().center());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(g.Suchanfragen().size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenster.isNull());
    if (fenster.isNull())
        f = nullptr;
}

// Two instances search in one working folder: each search writes its answer, its answer
// database and the kept copies under the name of its own process, and leaves the other
// instance's files (and a fixed-named one of an older version) as they were.
TEST_F(Fenster, SucheSchreibtUnterDemEigenenProzessUndLässtAndereStehen)
{
    const QString selbst = EigenerProzess();
    const QString anderer = QString::number(QCoreApplication::applicationPid() + 1);
    const QStringList fremd = {U("tmp_dao_Gaz_") + anderer + U(".xml"), U("tmp_dao_Gaz_") + anderer + U(".sqlite"),
                               U("tmp_dao_Gaz.sqlite")};
    for (const QString& n : fremd)
        Anlegen(g.Arbeit(n), "fremd");

    f->TabStripSuche->setCurrentIndex(1);
    f->chkEasyToUseGazetteerAnfrage->setChecked(true);
    f->txtFKZ->setFocus();
    QTest::keyClicks(f->txtFKZ, QStringLiteral("12192700500031005000"));
    QTest::mouseMove(f->cmdSuchen, f->cmdSuchen->rect().center() - QPoint(2, 1));
    QTest::mouseClick(f->cmdSuchen, Qt::LeftButton, {}, f->cmdSuchen->rect().center());
    ASSERT_EQ(g.Suchanfragen().size(), 1u);
    ASSERT_EQ(f->listSucheNach->count(), 3);

    QStringList eigene = QDir(tempArbeitsverzeichnis).entryList(QDir::Files, QDir::Name);
    for (const QString& n : fremd) {
        EXPECT_EQ(Bytes(g.Arbeit(n)), QByteArray("fremd")) << n.toStdString();
        eigene.removeAll(n);
    }
    ASSERT_EQ(eigene.size(), 4) << eigene.join(u' ').toStdString();
    EXPECT_EQ(eigene[3], U("tmp_dao_Gaz_") + selbst + U(".sqlite"));
    for (int k = 0; k < 3; ++k)   // the kept copies, numbered within the search
        EXPECT_TRUE(eigene[k].endsWith(QStringLiteral("-%1_tmp_dao_Gaz_").arg(k, 2, 10, QLatin1Char('0')) + selbst +
                                       U(".xml")))
            << eigene[k].toStdString();
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}

// A Gemarkung name of the answer with a terminal's controls, a line feed and a right-to-left
// override ("dlef" would read "feld"): the hit list draws the hit through the escape, one line
// as high as a plain hit, and the answer's table its cell.
TEST_F(Fenster, DieTrefferlisteZeigtNamenEscapt)
{
    f->TabStripSuche->setCurrentIndex(1);
    f->txtFKZ->setText(QStringLiteral("FEIND"));
    f->cmdSuchen->click();
    ASSERT_EQ(f->listSucheNach->count(), 1);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(f->listSucheNach->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const QModelIndex treffer = f->listSucheNach->model()->index(0, 0);
    EXPECT_EQ(delegat->Gezeigt(treffer), U("Gemarkung: Nord&#x1B;[31m&#x7;&#x202E;dlef&#xA;Neu&amp;Alt, Gemeinde: Potsdam"));
    const int höhe = f->listSucheNach->sizeHintForIndex(treffer).height();
    f->listSucheNach->item(0)->setText(U("Gemarkung: Bornim, Gemeinde: Potsdam"));
    EXPECT_EQ(f->listSucheNach->sizeHintForIndex(treffer).height(), höhe);
    // the answer's table beside the list draws the name so too, and keeps it
    const auto* zellen = dynamic_cast<const NamenDelegat*>(f->GridDAO->itemDelegate());
    ASSERT_NE(zellen, nullptr);
    const QList<QTableWidgetItem*> name =
        f->GridDAO->findItems(U("Nord\x1b[31m\x07\u202e" "dlef\nNeu&Alt"), Qt::MatchExactly);
    ASSERT_EQ(name.size(), 1);
    EXPECT_EQ(zellen->Gezeigt(f->GridDAO->indexFromItem(name[0])), U("Nord&#x1B;[31m&#x7;&#x202E;dlef&#xA;Neu&amp;Alt"));
}
