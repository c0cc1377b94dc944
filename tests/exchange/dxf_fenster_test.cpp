// The NAS window's save-as types "ACAD (*.dxf)" (NAS to GRAFBAT to DXF) and "ACAD-out (*.dxf)"
// (a GRAFBAT file chosen by the user) with the DXF export plugged in.
#include "support/testhilfe.h"
#include "dxf_hilfe.h"
#include "mainwindow/hauptfenster_hilfe.h"

#include "exchange/geograf_registrieren.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "nasimport/window/naszustand.h"

#include <QLabel>
#include <QPlainTextEdit>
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

    QString lieferung = QStringLiteral(KATAVO_SOURCE_DIR "/samples/bestandsdatenauszug.xml");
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
    ASSERT_TRUE(QFile::copy(QStringLiteral(KATAVO_TEST_DATA "/exchange/dxf/export.out"), quelle));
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

// A delivery with two survey points in a local system, which the user does not assign to the
// file's system when asked.
class DxfFensterLokal : public DxfFenster
{
public:
    DxfFensterLokal() { lieferung = QStringLiteral(KATAVO_TEST_DATA "/nasimport/lokale_punkte.xml"); }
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
