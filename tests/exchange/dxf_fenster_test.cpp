// The NAS window's save-as types "ACAD (*.dxf)" (NAS to GRAFBAT to DXF) and "ACAD-out (*.dxf)"
// (a GRAFBAT file chosen by the user) with the DXF export plugged in.
#include "support/testhilfe.h"
#include "dxf_hilfe.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "support/pfade.h"

#include "exchange/geograf_registrieren.h"
#include "gridtools/hauptfenster.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/werkzeuge.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "nasimport/window/naszustand.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

class DxfFenster : public ::testing::Test
{
public:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = Anbindungen();
        DatenLadenAnbinden();
        GridWerkzeugeAnbinden();
        GeografRegistrieren();
        ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"), {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_Zuordnung.dat",
                              "ALKIS_Amtsgerichte.dat", "ALB_ALKISImport.dat", "ALKIS_GG.dat"});
        fenster = std::make_unique<FormDatenbank>();
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok);
        daten = p.dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        const QString nas = daten + QStringLiteral("auszug.xml");
        QFile::copy(lieferung, nas);
        NASDialogAusführer = [](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d))
                o->FormNasEinlesen_Click();
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        Dienst().filterIndizes.clear();
        Dienst().texte.push_back(nas);
        Dienst().filterIndizes.push_back(4);
        HauptfensterAnbindungen().ALBDatenLaden_Click();
        f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        f->Timer1_Timer();
        ASSERT_TRUE(ALKISDatenbank.IstOffen());
        DienstLeeren();
        Dienst().filterIndizes.clear();
    }
    void TearDown() override
    {
        if (FormALKIS* g = FormALKISInstanz())
            delete g;
        NASDialogAusführer = nullptr;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        fenster.reset();
        HauptfensterAnbindungen() = Anbindungen();
        FormALKISNurInitialisieren = false;
    }
    // Both peers read the drawing with every entity.
    static void PeersLesen(const QString& dxf)
    {
        const QStringList z = DateiZeilen(dxf);
        ASSERT_FALSE(z.isEmpty());
        EXPECT_EQ(z.count(QStringLiteral("ENTITIES")), 1);
        EXPECT_EQ(z.last(), QStringLiteral("EOF"));
        const PeerErgebnis e = EzdxfLesen(dxf);
        ASSERT_EQ(e.exitCode, 0) << e.aus;
        EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
        const PeerErgebnis og = OgrLesen(dxf);
        ASSERT_EQ(og.exitCode, 0) << og.aus;
        QStringList texte;
        EXPECT_EQ(OgrTypen(og.aus, &texte), EzdxfTypen(e.aus));
    }

    QString lieferung = Quellordner("/samples/bestandsdatenauszug.xml");
    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
    FormALKIS* f = nullptr;
    QString daten;
};

TEST_F(DxfFenster, AcadWritesTheDrawingAndGivesTheWindowBack)
{
    const QString ziel = daten + QStringLiteral("plan.dxf");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(5);
    ALKISExportMeldung = QStringLiteral("ALKIS Export erfolgreich...");
    f->ALKISspeichernUnter();
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    PeersLesen(ziel);
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("DXF exportiert nach \"plan.dxf\"..."));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral(", DXF-Export nach \"plan.dxf\" komplett...")));
    // The intermediate GRAFBAT file is gone; only the NAS file and the drawing are left.
    EXPECT_EQ(QDir(daten).entryList(QDir::Files), (QStringList{QStringLiteral("auszug.xml"), QStringLiteral("plan.dxf")}));
}

TEST_F(DxfFenster, AcadOutConvertsAChosenGrafbatFileAndABadOneKeepsTheOlderDrawing)
{
    const QString quelle = daten + QStringLiteral("export.out");
    ASSERT_TRUE(QFile::copy(Testdaten("/exchange/dxf/export.out"), quelle));
    const QString ziel = daten + QStringLiteral("akt.dxf");
    Dienst().texte = {ziel, quelle};
    Dienst().filterIndizes.push_back(6);
    f->ALKISspeichernUnter();
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    PeersLesen(ziel);
    EXPECT_TRUE(f->isEnabled());

    // A record that cannot be read: the drawing from before stays, the log names the fault.
    const QByteArray vorher = [&] {
        QFile d(ziel);
        d.open(QIODevice::ReadOnly);
        return d.readAll();
    }();
    const QString schlecht = daten + QStringLiteral("schlecht.out");
    DateiAnlegen(schlecht, "PK1: 10x 20\r\n");
    DienstLeeren();
    Dienst().texte = {ziel, schlecht};
    Dienst().filterIndizes.push_back(6);
    f->ALKISspeichernUnter();
    QFile d(ziel);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.readAll(), vorher);
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral("Error DXF-Export: "))) << f->txtALKISErr->toPlainText().toStdString();
    EXPECT_TRUE(ALKISExportMeldung.isEmpty());
    EXPECT_TRUE(f->isEnabled());
}

// The DXF export chosen in the import options of the NAS window ("öffnen" the delivery,
// "Export direkt nach DXF", "weiter", "Ja") writes the drawing beside the delivery, and the
// program's data file is afterwards the delivery the user opened, not the job's intermediate:
// the main window's "Markierung/Marker speichern" writes "<delivery>.lst".
TEST_F(DxfFenster, NachDemDxfExportIstDieDatendateiDieGeöffnete)
{
    const QString nas = daten + QStringLiteral("auszug.xml");
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            o->NASOption[1]->click();
            o->FormNasEinlesen->click();
        }
        return int(QDialog::Accepted);
    };
    Dienst().texte.push_back(nas);
    Dienst().filterIndizes.push_back(1);
    Dienst().antworten = {Antwort::Ja, Antwort::Ja};   // the NAS database is replaced; the export runs
    f->show();
    QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbÖffnen"))), Qt::LeftButton);
    ASSERT_TRUE(f->Timer1->isActive()) << Texte().join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->Timer1->isActive(); }, 120000));   // the job ran at the tick
    ASSERT_TRUE(QFile::exists(daten + QStringLiteral("auszug.dxf"))) << Texte().join('\n').toStdString();
    EXPECT_TRUE(Texte().contains(QStringLiteral("Export-Optionen ausgewählt? DXF-Export ausführen?   ")));
    EXPECT_EQ(ImportDatei, nas);

    // "Markierung/Marker speichern", chosen with the mouse in the main window's marking menu
    fenster->show();
    QMenu* menü = fenster->Coolbar2->Menü(QStringLiteral("btnMarkierung"));
    QAction* speichern = fenster->Coolbar2->Eintrag(QStringLiteral("btnMarkierung"), QStringLiteral("btnDbMarkierungSpeichern"));
    ASSERT_TRUE(menü && speichern);
    menü->popup(fenster->Coolbar2->mapToGlobal(QPoint(0, fenster->Coolbar2->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menü));
    QTest::mouseClick(menü, Qt::LeftButton, {}, menü->actionGeometry(speichern).center());
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Markierte Daten wurden unter: ") + nas + QStringLiteral(".lst abgespeichert!   "));
    EXPECT_EQ(QDir(daten).entryList(QDir::Files),
              (QStringList{QStringLiteral("auszug.dxf"), QStringLiteral("auszug.xml"), QStringLiteral("auszug.xml.lst")}));
}

// A delivery with two survey points in a local system, which the user does not assign to the
// file's system when asked.
class DxfFensterLokal : public DxfFenster
{
public:
    DxfFensterLokal() { lieferung = Testdaten("/nasimport/lokale_punkte.xml"); }
};

// The refused points are listed beside the drawing, which the log names; the intermediate
// GRAFBAT file that held them is gone.
TEST_F(DxfFensterLokal, AcadListsTheRefusedPointsBesideTheDrawing)
{
    const QString ziel = daten + QStringLiteral("plan.dxf");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(5);
    Dienst().antworten = {Antwort::Ja, Antwort::Nein};   // run the export; do not assign the local system
    f->show();
    auto* knopf = qobject_cast<QToolButton*>(
        f->Coolbar2->widgetForAction(f->findChild<QAction*>(QStringLiteral("btnDbSpeichernUnter"))));
    ASSERT_NE(knopf, nullptr);
    QTest::mouseMove(knopf, QPoint(3, 3));
    QTest::mouseClick(knopf, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    EXPECT_TRUE(Texte().contains(QStringLiteral("EPSG-Code unbekannt! Soll der EPSG-Code 25833_33 allen "
                                                "folgenden unbekannten Daten zugeordnet werden?   ")))
        << Texte().join('\n').toStdString();
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(", 2 EPSG-Fehler, siehe OUT-Datei \"plan.dxf.out\"..."))) << log.toStdString();
    const QStringList liste = DateiZeilen(daten + QStringLiteral("plan.dxf.out"));
    EXPECT_EQ(liste.size(), 4) << liste.join('\n').toStdString();
    EXPECT_EQ(liste.filter(QStringLiteral("* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: "))
                  .size(),
              2);
    EXPECT_EQ(liste.value(3), QStringLiteral("* GG-Export Error: 2 EPSG-Fehler"));
    EXPECT_EQ(QDir(daten).entryList(QDir::Files),
              (QStringList{QStringLiteral("auszug.xml"), QStringLiteral("plan.dxf"), QStringLiteral("plan.dxf.out")}));
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("DXF exportiert nach \"plan.dxf\"..."));
}

}  // namespace
