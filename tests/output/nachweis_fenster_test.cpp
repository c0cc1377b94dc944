// "ALB-Ausgabe" reached through the main window: registered at start-up, enabled, writing
// the statement of the grid's current parcel into the working directory and opening it.
#include "nachweishilfe.h"
#include "common/global.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/werkzeuge.h"
#include "output/nachweis_anbinden.h"
#include "support/testordner.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(NachweisFenster, KnopfSchreibtUndÖffnetDenNachweis)
{
    Testordner dir;
    ASSERT_TRUE(dir.isValid());
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + U("/");
    HauptfensterAnbindungen() = {};
    FlurstücksnachweisAnbinden();
    auto f = std::make_unique<FormDatenbank>();
    f->setWindowTitle(U("Katavo 9.8.7"));
    QStringList geöffnet;
    f->öffnen = [&](const QString& p) { geöffnet << p; };
    EXPECT_TRUE(f->Coolbar2->Knopf(U("btnPDFALB"))->isEnabled());

    Fixture(*f->GridKatavo);
    f->GridKatavo->SetzeAktuelleZeile(9);   // the third owner of parcel 30
    Dienst().einträge.clear();
    f->Coolbar2_ButtonClick(U("btnPDFALB"));

    const QString pfad = dir.path() + U("/ALB-4711-3-30.pdf");
    ASSERT_EQ(geöffnet, QStringList{pfad});
    EXPECT_EQ(f->GridKatavo->AktuelleZeile(), 7);
    QpdfSauber(pfad);
    EXPECT_EQ(PdfinfoSeiten(pfad), 4);
    const Nachweis n(pfad);
    EXPECT_TRUE(n.Enthält(U("9.8.7"), 1));
    EXPECT_TRUE(n.Enthält(U("Zwanzig01"), 1));
    // The owner who does not fit on the first page opens the second.
    EXPECT_EQ(n.ZeileVon(U("Zwanzig05"), 2), 15);
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("ALB-4711-3-30.pdf")});

    f.reset();
    HauptfensterAnbindungen() = {};
    tempArbeitsverzeichnis = vorher;
}

}  // namespace
