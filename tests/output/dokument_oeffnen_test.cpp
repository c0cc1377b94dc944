// A written document the desktop cannot open is named in a message: the statement of
// "ALB-Ausgabe" on a desktop whose launcher finds no program for PDF files, and the map's
// PDF print where there is no desktop at all (offscreen). The file stays where it was written.
#include "common/desktop_hilfe.h"
#include "kartendruckhilfe.h"
#include "nachweishilfe.h"

#include "common/global.h"
#include "common/zitat.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/kartentest.h"
#include "output/kartenpdf.h"
#include "output/kartendruck_anbinden.h"
#include "output/nachweis_anbinden.h"
#include "support/testordner.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QString Meldungstext(const QString& pfad)
{
    return U("Katavo: Die Datei kann nicht angezeigt werden: für ihren Dateityp ist kein Programm eingerichtet, "
             "oder es ließ sich nicht starten.\n\nDatei: ") +
           PfadText(pfad);
}

TEST(DokumentÖffnen, AlbAusgabeOhneProgrammFürPdf)
{
    Testordner dir;
    ASSERT_TRUE(dir.isValid());
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + U("/");
    HauptfensterAnbindungen() = {};
    FlurstücksnachweisAnbinden();
    auto f = std::make_unique<FormDatenbank>();
    Fixture(*f->GridKatavo);
    f->GridKatavo->SetzeAktuelleZeile(9);
    f->show();
    Dienst().einträge.clear();
    {
        Starterattrappe starter(3);
        auto* knopf = qobject_cast<QToolButton*>(f->Coolbar2->widgetForAction(f->Coolbar2->Knopf(U("btnPDFALB"))));
        ASSERT_NE(knopf, nullptr);
        QTest::mouseMove(knopf, QPoint(3, 3));
        QTest::mouseClick(knopf, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        starter.WartenBisBeendet();
        const QString pfad = dir.path() + U("/ALB-4711-3-30.pdf");
        EXPECT_EQ(starter.Aufrufe(), QStringList{pfad});
        EXPECT_EQ(MeldungsBoxen(), QStringList{Meldungstext(pfad)});
        EXPECT_GT(QFileInfo(pfad).size(), 0);
    }
    f.reset();
    HauptfensterAnbindungen() = {};
    tempArbeitsverzeichnis = vorher;
}

TEST(DokumentÖffnen, KartenPdfOhneDesktop)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + U("/");
    KartendruckAnbinden();
    FormMap f;
    FormMap::Erweiterungen.clear();
    Kartendruck* d = KartendruckVon(f);
    ASSERT_TRUE(d);
    // The print dialog is confirmed at once; the opening stays as the window wires it.
    d->FormPDFZeigen = [](Kartendruck& k) {
        FormPDF dialog(k);
        dialog.cmdGo_Click();
    };
    f.Form_Load();
    kartentest::ErstenAufbauStarten(f, 1400, 1100);
    Dienst().einträge.clear();
    Dienst().antworten.push_back(Antwort::Ja);   // "Auswahl mit Plotbox ...": yes
    f.Menüeintrag(U("btnMapDrucken"), U("btnMapPDFDruckZA"))->trigger();
    ASSERT_FALSE(PDFDatei.isEmpty());
    EXPECT_TRUE(MeldungsBoxen().contains(Meldungstext(PDFDatei))) << MeldungsBoxen().join('\n').toStdString();
    EXPECT_EQ(Peer(U("qpdf"), {U("--check"), PDFDatei}).code, 0);
    MapPlotbox = false;
    tempArbeitsverzeichnis.clear();
}

}  // namespace
