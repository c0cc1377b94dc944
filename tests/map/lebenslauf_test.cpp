// The map window's start-up state and its two ways of closing; the missing service list
// in the interactive and the map-only run.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QCloseEvent>

#include "common/datagrid.h"
#include "kartentest.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/beenden.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/karte_anbindung.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/fenster/kartenstart.h"
#include "map/karte/startablauf.h"
#include "map/web/kartenebenen.h"
#include "map/druckzustand.h"
#include "nasimport/nasstatus.h"
#include "support/takte.h"
#include "support/testordner.h"

using namespace kartentest;

TEST(Kartenstart, LadezustandEPSGStatusUndMaßstäbe)
{
    EPSG = "31467";
    {
        FormMap f;
        f.Form_Load();
        EXPECT_EQ(f.txtEPSG->text(), "31467");
        EXPECT_EQ(f.ComboEPSG->currentText(), "31467");
        EXPECT_EQ(EPSGZone, "67");
        EXPECT_EQ(f.Statusfeld(1)->text(), "Status  ");
        EXPECT_EQ(f.Statusfeld(2), f.StatusProjektion);
        EXPECT_EQ(f.Statusfeld(5), f.StatusGeographisch);
        ASSERT_NE(f.Statusfeld(7), nullptr);
        EXPECT_EQ(f.comboMapMaßstabManu->count(), 17);
        EXPECT_EQ(f.comboMapMaßstabManu->itemText(6), "1:3.000");
        EXPECT_EQ(f.comboMapMaßstabManu->itemText(11), "1:75.000");
        // Timer3 carries the main window's pressed map button over.
        EXPECT_TRUE(f.Timer3->isActive());
        f.HauptMapVisGedrückt = [] { return true; };
        f.Timer3_Timer();
        EXPECT_TRUE(f.Knopf("btnMapVis")->isChecked());
        EXPECT_FALSE(f.Timer3->isActive());
    }
    EPSG.clear();
    FormMap f;
    f.Form_Load();
    EXPECT_EQ(EPSG, "25833");
    EXPECT_EQ(EPSGZone, "33");
}

namespace {

struct Schließen : ::testing::Test
{
    void SetUp() override
    {
        SchalterZurücksetzen();
        KartenfensterAnbindungen() = {};
        KarteEinrichten();
        for (const char* n : {"FormQGIS", "FormWebBrowser", "FormMapLayerControl"})
            KartenfensterAnbindungen().Entladen[n] = [this, n] { entladen << n; };
        for (const char* n : {"FormMapsLoad", "FormMapsSuche", "FormPDF", "FormWebService"})
            KartenfensterAnbindungen().Verbergen[n] = [this, n] { verborgen << n; };
        f.Form_Load();
        f.HauptfensterZeigen = [this] { ++hauptfenster; };
        f.NurKarteBeenden = [this] { ++ende; };
        f.show();
    }
    void TearDown() override
    {
        KartenfensterAnbindungen() = {};
        SchalterZurücksetzen();
    }
    FormMap f;
    QStringList entladen, verborgen;
    int hauptfenster = 0, ende = 0;
};

}  // namespace

TEST_F(Schließen, SchließfeldFragt)
{
    Dienst().antworten.push_back(Antwort::Nein);
    EXPECT_FALSE(f.Form_QueryUnload(true));
    EXPECT_EQ(Dienst().LetzterText(), U("Wollen Sie den Tessaro jetzt wirklich beenden?   "));
    EXPECT_TRUE(entladen.isEmpty());
    EXPECT_EQ(hauptfenster, 0);
    Dienst().antworten.push_back(Antwort::Ja);
    EXPECT_TRUE(f.Form_QueryUnload(true));
    EXPECT_EQ(entladen, (QStringList{"FormQGIS", "FormWebBrowser"}));
    EXPECT_EQ(hauptfenster, 1);

    // Closed by code: no question, the satellites stay, the main window shows again.
    Dienst().einträge.clear();
    entladen.clear();
    f.close();
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_TRUE(entladen.isEmpty());
    EXPECT_EQ(hauptfenster, 2);
    EXPECT_FALSE(MapGeöffnet);
}

TEST_F(Schließen, EndeDerWerkzeugleiste)
{
    DataGrid dummy;
    dummy.SpalteHinzufügen("A", "A", 600);
    dummy.ZeileHinzufügen();
    f.ÜbergaberasterSetzen(&dummy);
    MapFensterTitel = "Daten";
    Dienst().antworten.push_back(Antwort::Nein);
    f.Coolbar2_ButtonClick("btnMapEnde");
    EXPECT_TRUE(f.isVisible());  // No: nothing changes
    EXPECT_EQ(dummy.ZeilenAnzahl(), 1);

    BeendenNachfrage = false;
    Dienst().einträge.clear();
    f.Coolbar2_ButtonClick("btnMapEnde");
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(MapGeöffnet);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_EQ(MapFensterTitel, "");
    EXPECT_EQ(verborgen, (QStringList{"FormMapsLoad", "FormMapsSuche", "FormPDF", "FormWebService"}));
    EXPECT_EQ(entladen, QStringList{"FormMapLayerControl"});  // FormQGIS stays
    EXPECT_EQ(hauptfenster, 1);
    EXPECT_EQ(ende, 0);

    NurMapModus = true;
    f.show();
    f.Coolbar2_ButtonClick("btnMapEnde");
    EXPECT_EQ(ende, 1);
    EXPECT_EQ(hauptfenster, 1);
}

// Without registered hooks the map finds the loaded satellite windows by name: its own
// child windows and the program's top-level windows. Hidden ones stay loaded; unloaded ones
// get their close handling; a window of no listed name is left alone.
TEST_F(Schließen, SatellitenfensterOhneAnbindungNachIhremNamen)
{
    KartenfensterAnbindungen() = {};
    struct Fenster : QWidget
    {
        Fenster(QWidget* eltern, const char* name, int* geschlossen) : QWidget(eltern, Qt::Window), zu(geschlossen)
        {
            setObjectName(name);
            show();
        }
        void closeEvent(QCloseEvent* e) override
        {
            ++*zu;
            QWidget::closeEvent(e);
        }
        int* zu;
    };
    int zu[5] = {};
    auto* suche = new Fenster(&f, "FormMapsSuche", &zu[0]);
    auto* punkte = new Fenster(&f, "FormQGIS", &zu[1]);
    auto* ebenen = new Fenster(&f, "FormMapLayerControl", &zu[2]);
    auto* anderes = new Fenster(&f, "FormAnderes", &zu[3]);
    Fenster katalog(nullptr, "FormWebService", &zu[4]);

    BeendenNachfrage = false;
    f.Coolbar2_ButtonClick("btnMapEnde");
    EXPECT_FALSE(suche->isVisible());
    EXPECT_FALSE(katalog.isVisible());
    EXPECT_EQ(zu[0] + zu[4], 0);         // hidden, not unloaded
    EXPECT_EQ(zu[1], 0);                 // the point window stays without the question
    EXPECT_TRUE(punkte->isVisible());
    EXPECT_EQ(zu[2], 1);                 // the layer control is unloaded
    EXPECT_FALSE(ebenen->isVisible());
    EXPECT_TRUE(anderes->isVisible());

    // The close box after Yes unloads the point window.
    f.show();
    Dienst().antworten.push_back(Antwort::Ja);
    EXPECT_TRUE(f.Form_QueryUnload(true));
    EXPECT_EQ(zu[1], 1);
    EXPECT_FALSE(punkte->isVisible());
}

TEST(Kartenstart, FehlendeDienstlisteÖffnetKeineKarte)
{
    for (const bool nurKarte : {false, true}) {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
        Programmordner p;
        KarteAnbinden();
        auto h = std::make_unique<FormDatenbank>();
        KarteMitHauptfensterVerbinden(*h);
        int code = -1;
        h->beenden.prozessEnde = [&](int c) { code = c; };
        h->beenden.spaltenbreitenSpeichern = [] {};
        ASSERT_TRUE(h->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        const QString liste = DienstListeStandardDatei();
        ASSERT_TRUE(QFile::remove(liste));
        Dienst().einträge.clear();
        NurMapModus = nurKarte;

        KartenFensterSchnittstelle* karte = HauptfensterAnbindungen().Karte();
        karte->Zeigen();
        EXPECT_FALSE(karte->Existiert());
        EXPECT_EQ(KartenfensterWennVorhanden(), nullptr);
        ASSERT_FALSE(Dienst().einträge.empty());
        EXPECT_EQ(Dienst().einträge.back().text, DienstlisteFehltText(liste));
        EXPECT_EQ(Dienst().einträge.back().titel, "Tessaro");
        QCoreApplication::processEvents();
        if (nurKarte) {
            EXPECT_EQ(ProgrammExitCode, 1);
            EXPECT_EQ(code, 1);  // the orderly shut-down ran
        } else {
            EXPECT_EQ(code, -1);  // the program goes on
            EXPECT_EQ(ProgrammExitCode, 0);
        }
        h.reset();
        HauptfensterAnbindungen() = {};
        SchalterZurücksetzen();
    }
}

TEST(Kartenstart, OptionenWartenAufDasErsteBild)
{
    KarteEinrichten();
    MapFensterTitel.clear();
    FormMap f;
    f.Form_Load();
    f.resize(800, 600);
    f.show();
    EinmalOhneTaktVerarbeiten(f.Timer1);
    EXPECT_FALSE(f.cmdNeuZeichnen->isEnabled());
    f.Timer1_Timer();
    EXPECT_TRUE(f.cmdNeuZeichnen->isEnabled());
    MapFensterTitel.clear();
}

// What a load sets for the web levels and the print set-up, also when the window, kept
// after its close, is loaded again: the level lists from the service list, the first tabs,
// the level-1 layer list hidden, no transparency, no paper format; the deferred start
// chooses services through the window's own level boxes.
TEST(Kartenstart, EbenenTabsUndPapierformatBeimLaden)
{
    KarteEinrichten();
    KartenfensterAnbindungen() = {};
    Testordner dir;
    {
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Style", "vStyle", "Format", "Transparenz",
                              "MapLizenz", "URL-Legende", "Maßstab", "Zugang", "ZugangKey", "GetCapabilities"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        for (const char* n : {"BB-ALKIS", "BB-TOP", "SN-Kataster"}) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "Web-Service", QString::fromUtf8(n));
            g.SetzeZelle(z, "URL", "http://127.0.0.1:9/wms?SERVICE=WMS");
            g.SetzeZelle(z, "Layer", "a~A}{b~B");
            g.SetzeZelle(z, "LayerAuswahl", "true,false");
            g.SetzeZelle(z, "Transparenz", QString::fromUtf8(n) == "BB-ALKIS" ? "True" : "False");
        }
        ASSERT_TRUE(g.DateiSpeichern(dir.path() + "/WebService.fil"));
    }
    ASSERT_TRUE(DienstListeLaden(dir.path() + "/WebService.fil"));
    const bool autoZeichnen = MapAutoZeichnen;
    MapAutoZeichnen = false;

    FormMap f;
    // The print set-up's paper-format box, as the print part puts it into the toolbar.
    auto* format = new QComboBox(&f);
    format->setObjectName("comboMapFormat");
    format->addItems({"frei", "A4 hoch", "A4 quer", "A3 hoch", "A3 quer"});
    QStringList gewählt;
    QObject::connect(format, &QComboBox::activated, [&](int i) { gewählt << format->itemText(i); });

    KartenEbenen& eb = *f.WebEbenen;
    auto prüfen = [&] {
        QStringList l1;
        for (int i = 0; i < eb.WMSEbene[0]->count(); ++i)
            l1 << eb.WMSEbene[0]->itemText(i);
        EXPECT_EQ(l1, (QStringList{"BB-ALKIS", "BB-TOP", "SN-Kataster"}));
        EXPECT_EQ(eb.WMSEbene[1]->count(), 4);
        EXPECT_EQ(eb.WMSEbene[1]->currentText(), "ohne");
        EXPECT_EQ(eb.WMSEbene[2]->currentText(), "ohne");
        EXPECT_EQ(eb.coboDienstVorlage->currentText(), "ohne");
        EXPECT_EQ(f.sevTabStripOptionen->currentIndex(), 0);
        EXPECT_EQ(eb.sevTabStripDienst->currentIndex(), 0);
        EXPECT_TRUE(eb.LayerEbene[0]->isHidden());
        EXPECT_FALSE(eb.chkTransEb1->isChecked());
        EXPECT_FALSE(eb.chkTransEb2->isChecked());
        EXPECT_FALSE(MapPlotbox);
        EXPECT_EQ(format->currentText(), "frei");
    };
    f.Form_Load();
    prüfen();
    EXPECT_TRUE(gewählt.isEmpty());  // "frei" already: the format routine is not run

    // The deferred start sees the level boxes and its choice runs the level's handling.
    Startumgebung u = StartumgebungDerKarte(f);
    ASSERT_TRUE(u.Ebenenliste && u.EbeneWählen);
    EXPECT_EQ(u.Ebenenliste(3).last(), "ohne");
    u.EbeneWählen(1, 1);
    EXPECT_EQ(eb.WMSEbene[0]->currentText(), "BB-TOP");
    EXPECT_TRUE(eb.LayerEbene[0]->isVisible() || !f.isVisible());
    EXPECT_EQ(eb.LayerEbene[0]->count(), 2);

    // A print entry without paper frame chooses "A4 hoch" through the format box.
    f.PapierformatWählen("A4 hoch");
    EXPECT_EQ(gewählt, QStringList{"A4 hoch"});
    EXPECT_EQ(format->currentText(), "A4 hoch");

    // The window is kept after its close and loaded again: its start state comes back.
    f.sevTabStripOptionen->setCurrentIndex(1);
    eb.sevTabStripDienst->setCurrentIndex(1);
    eb.chkTransEb1->setChecked(true);
    MapPlotbox = true;
    MapGeöffnet = false;
    f.Form_Load();
    prüfen();
    EXPECT_EQ(gewählt, (QStringList{"A4 hoch", "frei"}));

    // Timer3 selects the first service tab again.
    eb.sevTabStripDienst->setCurrentIndex(1);
    f.Timer3_Timer();
    EXPECT_EQ(eb.sevTabStripDienst->currentIndex(), 0);

    MapAutoZeichnen = autoZeichnen;
    MapPlotbox = false;
}
