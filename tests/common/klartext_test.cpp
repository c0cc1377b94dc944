// Texts from files and servers in labels, boxes and tool tips are shown as written: a text
// whose first line names a picture (<img src="/dev/zero">, a named pipe) never makes Qt
// open that file. The windows run in a process of their own with a memory and time limit.
#include "common/datagrid.h"
#include "common/klartext.h"
#include "common/meldungqt.h"
#include "support/kindprozess.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

TEST(Klartext, WerkzeugtippMitMarkupWirdMaskiert)
{
    // A text that Qt shows as written stays as it is; one it would read as markup is escaped.
    for (const char* t : {"Flurstück", "a < b", "ALB_Spalte 12", ""})
        EXPECT_EQ(KlartextTipp(QString::fromUtf8(t)), QString::fromUtf8(t)) << t;
    for (const char* t : {"<img src=\"/dev/zero\">", "Spalte <b>x</b>", "&lt;img&gt;"}) {
        const QString tipp = KlartextTipp(QString::fromUtf8(t));
        QTextDocument d;
        d.setHtml(tipp);
        EXPECT_EQ(d.toPlainText(), QString::fromUtf8(t)) << t;
    }
}

// Runs `tun` on the modal dialog once it is open (polling, at most 10 s), then rejects it.
void BeiDialog(std::function<bool(QWidget*)> tun, bool* gesehen)
{
    auto* uhr = new QTimer;
    auto* runden = new int(0);
    QObject::connect(uhr, &QTimer::timeout, [=] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d && ++*runden < 500)
            return;
        uhr->stop();
        uhr->deleteLater();
        delete runden;
        if (!d)
            return;
        QApplication::processEvents();   // laid out and painted
        *gesehen = tun(d);
        if (auto* dialog = qobject_cast<QDialog*>(d))
            dialog->reject();
    });
    uhr->start(20);
}

// Whether a label of the dialog shows `text` (a box breaks a long text into lines).
bool ZeigtText(QWidget* d, const QString& text)
{
    for (QLabel* l : d->findChildren<QLabel*>())
        if (QString(l->text()).remove(QLatin1Char('\n')).contains(text))
            return l->isVisible() && l->textFormat() == Qt::PlainText;
    return false;
}

// The grid header's tool tip, the input boxes and a message box, in a process of its own
// with a memory and time limit (DISABLED_ImEigenenProzess).
TEST(Klartext, GridkopfFrageUndMeldungÖffnenKeineDatei)
{
    Testordner dir;
    Rohrwache rohr(dir.filePath("rohr"));
    ASSERT_TRUE(rohr.Angelegt());
    EXPECT_EQ(TestImNeuenProzess("Klartext.DISABLED_ImEigenenProzess", {"KATAVO_TEST_ROHR=" + rohr.pfad}, 120), 0);
    EXPECT_FALSE(rohr.Geöffnet());
}

TEST(Klartext, DISABLED_ImEigenenProzess)
{
    SpeicherBegrenzen();
    const QString köder =
        "<img src=\"/dev/zero\"><img src=\"" + qEnvironmentVariable("KATAVO_TEST_ROHR") + "\">ETRS89_UTM33";
    // The header tool tip of a column named in an imported table.
    DataGrid g;
    g.SpalteHinzufügen(köder, köder, 1500);
    g.ZeileHinzufügen();
    g.resize(400, 200);
    g.show();
    QApplication::processEvents();
    QHeaderView* kopf = g.horizontalHeader();
    const QPoint punkt(kopf->sectionViewportPosition(0) + 5, kopf->height() / 2);
    QHelpEvent frage(QEvent::ToolTip, punkt, kopf->viewport()->mapToGlobal(punkt));
    QApplication::sendEvent(kopf->viewport(), &frage);
    QApplication::processEvents();
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument gezeigt;
    gezeigt.setHtml(QToolTip::text());
    EXPECT_EQ(gezeigt.toPlainText(), köder);

    // The input boxes (the EPSG question shows the reference-system name of a NAS header)
    // and a message box of the message service.
    MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
    bool gesehen = false;
    BeiDialog([&](QWidget* d) { return ZeigtText(d, köder); }, &gesehen);
    Meldungen().Eingabe(köder + "\nEPSG-Code?", "EPSG", QString(), nullptr);
    EXPECT_TRUE(gesehen);
    gesehen = false;
    BeiDialog([&](QWidget* d) { return ZeigtText(d, köder); }, &gesehen);
    Meldungen().PasswortEingabe(köder, "Passwort", nullptr);
    EXPECT_TRUE(gesehen);
    gesehen = false;
    BeiDialog([&](QWidget* d) { return ZeigtText(d, köder); }, &gesehen);
    Meldungen().Zeigen(köder, "Katavo", Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    EXPECT_TRUE(gesehen);
}

}  // namespace
