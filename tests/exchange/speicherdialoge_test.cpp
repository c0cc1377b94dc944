// The "speichern" buttons of the NAS window and of the main window open a save dialog: in
// the dialog folder, with the "Speichern" button and no name proposed. The program's own
// dialog service runs, and the test plays the user.
#include "common/desktop_hilfe.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include "common/datagrid.h"
#include "common/global.h"
#include "common/meldungqt.h"
#include "database/dao.h"
#include "gridtools/hauptfenster.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/werkzeuge.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

class Speicherdialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ordner.isValid());
        altOrdner = DialogOrdner;
        // as the open command leaves it: the folder of the file read, without a closing "/"
        DialogOrdner = ordner.path();
        alt = MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
    }
    void TearDown() override
    {
        MeldungsDienstSetzen(std::move(alt));
        DialogOrdner = altOrdner;
    }
    // Clicks the tool button of `aktion` and notes the dialog it opens.
    Dateidialog Klicken(QToolBar* leiste, QAction* aktion)
    {
        Dateidialog d;
        auto* knopf = qobject_cast<QToolButton*>(leiste->widgetForAction(aktion));
        EXPECT_NE(knopf, nullptr);
        if (!knopf)
            return d;
        DateidialogAufnehmen(&d);
        QTest::mouseMove(knopf, QPoint(3, 3));
        QTest::mouseClick(knopf, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        return d;
    }
    void SpeichertIm(const Dateidialog& d, const QString& titel)
    {
        ASSERT_TRUE(d.gezeigt);
        EXPECT_EQ(d.titel, titel);
        EXPECT_EQ(d.art, QFileDialog::AcceptSave);
        EXPECT_EQ(d.knopf, QStringLiteral("Speichern"));
        EXPECT_EQ(d.ordner, ordner.path());
        EXPECT_EQ(d.name, QString());
    }

    Testordner ordner;
    QString altOrdner;
    std::unique_ptr<MeldungsDienst> alt;
};

TEST_F(Speicherdialog, NasFensterSpeichern)
{
    // A NAS working database is open (the window saves only then).
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_speichern.sqlite");
    ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
    ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"AP_PTO\" (\"id\" TEXT)"));
    {
        FormALKIS f{NASHauptfensterZugang{}};
        f.show();
        const Dateidialog d = Klicken(f.Coolbar2, f.findChild<QAction*>(QStringLiteral("btnDbSpeichernUnter")));
        SpeichertIm(d, QStringLiteral("Auswahl Ausgabe-Datei"));
    }
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    tempArbeitsverzeichnis = vorher;
}

TEST_F(Speicherdialog, HauptfensterSpeichern)
{
    HauptfensterAnbindungen() = {};
    GridWerkzeugeAnbinden();
    auto f = std::make_unique<FormDatenbank>();
    QString fehler;
    ASSERT_TRUE(f->GridKatavo->DateiLaden(Testdaten("/gridtools/eigentuemer_nas.fil"), &fehler))
        << fehler.toStdString();
    f->show();
    const Dateidialog d = Klicken(f->Coolbar2, f->Coolbar2->Knopf(QStringLiteral("btnDbSpeichernUnter")));
    SpeichertIm(d, QStringLiteral("ALB-Daten speichern unter"));
    f.reset();
    HauptfensterAnbindungen() = {};
}

}  // namespace
