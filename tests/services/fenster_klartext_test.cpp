// Every window of the program shows its labels and status panels as written: each window is
// opened by the road the program opens it, every label gets a text that names a file as a
// picture (a named pipe nobody writes to) and is laid out and painted, and no label reads
// it as markup: every one is plain text, and the file is never opened. A label added later
// without the plain-text helper fails here. Run in a process of its own (the windows'
// registrations stay there), with a memory and time limit.
#include "support/testbild.h"
#include "map/kartentest.h"
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "common/datagrid.h"
#include "database/xmlfortschritt.h"
#include "database/xmltabelle.h"
#include "exchange/geograf_registrieren.h"
#include "geometry/FormEPSG.h"
#include "gridtools/hauptfenster.h"
#include "gridtools/speichernunter.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/FormInfo.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/FormSystemoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/spaltenauswahl.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/karte_anbindung.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_formmap.h"
#include "output/kartendruck_anbinden.h"
#include "output/nachweis_anbinden.h"
#include "services/FormMapLayerControl.h"
#include "services/FormMapLegende.h"
#include "services/FormWebService.h"
#include "services/ortssuche_anbindung.h"
#include "support/kindprozess.h"
#include "support/testserver.h"

namespace {

// Labels that may read markup, by object name, with the reason: none. Only a label that
// shows nothing but a fixed caption of the program, and needs markup for it, may go here.
const std::map<QString, const char*> MarkupErlaubt = {};

// Checks the labels of one open window and keeps its name.
class Klartextprüfung
{
public:
    explicit Klartextprüfung(const QString& datei) : fremd("<img src=\"" + datei + "\">x") {}

    void operator()(QWidget& fenster, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        geprüft.insert(name);
        QList<QLabel*> labels = fenster.findChildren<QLabel*>();
        // The status bar's panels, also those a window puts there itself.
        if (auto* haupt = qobject_cast<QMainWindow*>(&fenster))
            for (QLabel* l : haupt->statusBar()->findChildren<QLabel*>())
                if (!labels.contains(l))
                    labels << l;
        for (QLabel* l : labels) {
            if (MarkupErlaubt.count(l->objectName()))
                continue;
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << "label " << l->objectName().toStdString() << " \""
                                                      << l->text().left(60).toStdString() << "\"";
            // Outside text where the label shows it: laid out and painted.
            l->setText(fremd);
            l->sizeHint();
        }
        fenster.grab();
    }

    const QString fremd;
    std::set<QString> geprüft;
};

// A service on loopback: a small picture for every map and legend request, a short page for
// feature information.
class Bilddienst
{
public:
    Bilddienst()
    {
        png = TestPngBytes(8, 8, Qt::green);
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos)
                v.Antwort(200, "<p>FKZ 12-0001</p>", "text/html; charset=utf-8");
            else
                v.Antwort(200, png, "image/png");
        });
    }
    QString Basis() const { return QString::fromStdString(server->Basis()); }

private:
    std::string png;
    std::unique_ptr<TestServer> server;
};

// Runs `prüfen` on the modal dialog a command opens with its own event loop, and closes it.
void ImDialog(const std::function<void(QDialog&)>& prüfen)
{
    QTimer::singleShot(0, [prüfen] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            prüfen(*d);
            d->reject();
        }
    });
}

}  // namespace

TEST(FensterKlartext, AlleFensterZeigenTexteWieGeschrieben)
{
    EXPECT_EQ(TestImNeuenProzess("FensterKlartext.DISABLED_AlleFensterImEigenenProzess", {}, 300), 0);
}

TEST(FensterKlartext, DISABLED_AlleFensterImEigenenProzess)
{
    SpeicherBegrenzen();
    SchalterZurücksetzen();
    HauptfensterAnbindungen() = {};
    Programmordner p;
    const Rohrwache wache(p.dir.filePath("rohr"));
    ASSERT_TRUE(wache.Angelegt());
    Klartextprüfung prüfen(wache.pfad);
    Bilddienst dienst;
    {
        ASSERT_TRUE(kartentest::EinDienstSpeichern(p.pfad + "/config/WebService.fil", dienst.Basis() + "/wms?SERVICE=WMS",
                                                   dienst.Basis() + "/legende.png"));
        // The map starts on it.
        QFile einstellungen(p.pfad + "/config/Katavo.dat");
        ASSERT_TRUE(einstellungen.open(QIODevice::Append));
        einstellungen.write("StartMapWebService = BB-ALKIS\r\n");
    }
    EinstellungenCacheLeeren();

    // The program's registrations, as its start makes them.
    GeografRegistrieren();
    OrtssucheAnbinden();
    DatenLadenAnbinden();
    GridWerkzeugeAnbinden();
    FlurstücksnachweisAnbinden();
    KartendruckAnbinden();
    KarteAnbinden();
    LayerControlAnbinden();
    KachelnAnbinden();
    WebServiceKatalogAnbinden();
    // Dialogs the program shows through its runner are checked there and cancelled.
    auto dialogPrüfen = [&](QDialog& d) {
        d.show();
        prüfen(d, d.objectName());
        return int(QDialog::Rejected);
    };
    ModalerDialogAusführer = dialogPrüfen;
    NASDialogAusführer = dialogPrüfen;

    // The main window and its dialogs.
    auto h = std::make_unique<FormDatenbank>();
    KarteMitHauptfensterVerbinden(*h);
    h->beenden.prozessEnde = [](int) {};
    h->beenden.spaltenbreitenSpeichern = [] {};
    ASSERT_TRUE(h->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
    h->show();
    h->Statustext(2, prüfen.fremd);
    prüfen(*h, "FormDatenbank");
    h->Coolbar1_ButtonClick("btnInfo");
    FormOptionenSystemZeigen(h.get());
    LadeoptionenZeigen(h.get());
    AnsichtAuswahl ansicht;
    ImDialog([&](QDialog& d) { prüfen(d, d.objectName()); });
    FormALBAnsichtZeigen(ansicht, h.get());
    int art = 0;
    ASSERT_TRUE(GeografExport().optionen);
    GeografExport().optionen(&art);
    ImDialog([&](QDialog& d) { prüfen(d, d.objectName()); });
    FormEPSG::Auswählen(h.get());
    XMLReaderFortschritt().show();
    prüfen(XMLReaderFortschritt(), "FormXMLReaderFortschritt");
    delete &XMLReaderFortschritt();

    // The NAS window and its import options.
    HauptfensterAnbindungen().NAS()->Zeigen();
    FormALKIS* nas = FormALKISInstanz();
    ASSERT_NE(nas, nullptr);
    prüfen(*nas, "FormALKIS");
    nas->OptionenZeigen();

    // The map and the windows it opens.
    HauptfensterAnbindungen().Karte()->Zeigen();
    FormMap* karte = KartenfensterWennVorhanden();
    ASSERT_NE(karte, nullptr);
    karte->resize(800, 600);
    QCoreApplication::processEvents();
    karte->Timer1->stop();
    karte->Timer1_Timer();
    prüfen(*karte, "FormMap");
    prüfen(*karte->MiniLaden(), "FormXMLMiniLaden");
    karte->Coolbar2_ButtonMenuClick("btnTools", "btnQGIS");
    karte->Coolbar2_ButtonMenuClick("btnTools", "btnMapKacheln");
    ImDialog([&](QDialog& d) { prüfen(d, d.objectName()); });
    karte->Coolbar2_ButtonMenuClick("btnTools", "btnMapService");
    karte->Coolbar2_ButtonClick("btnOrtssuche");
    QTest::mouseClick(karte->cmdWebDienste, Qt::LeftButton);
    ASSERT_GE(karte->WebEbenen->WMSEbene[0]->currentIndex(), 0);
    karte->chkLegendeShow->setChecked(true);
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == h.get() || w == karte || w == nas)
            continue;
        if (dynamic_cast<FormMapLegende*>(w))
            prüfen(*w, "FormMapLegende");
        else if (dynamic_cast<FormMapsLoad*>(w))
            prüfen(*w, "FormMapsLoad");
        else
            prüfen(*w, w->objectName());
    }
    Dienst().antworten.push_back(Antwort::Ja);
    ImDialog([&](QDialog& d) { prüfen(d, d.objectName()); });
    karte->Coolbar2_ButtonMenuClick("btnMapDrucken", "btnMapPDFDruckZA");
    // The information window and the map's own page.
    Merkmalsinformation& merkmale = KartenfensterAnbindungen().Merkmale;
    karte->WebEbenen->InfoAbfrage(10, 10);
    ASSERT_NE(karte->WebEbenen->browser, nullptr);
    prüfen(*karte->WebEbenen->browser, "FormWebBrowser");
    const auto zeigen = merkmale.Zeigen;
    merkmale.Zeigen = nullptr;
    karte->WebEbenen->InfoAbfrage(10, 10);
    merkmale.Zeigen = zeigen;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<Infoseite*>(w))
            prüfen(*w, "Infoseite");

    const std::set<QString> alle = {"FormDatenbank", "FormInfo", "FormOptionenSystem", "FormDatenbankDarstellung",
                                    "FormALBAnsicht", "FormExportGG", "FormEPSG", "FormXMLReaderFortschritt",
                                    "FormALKIS", "FormNasDarstellung", "FormMap", "FormXMLMiniLaden", "FormQGIS",
                                    "FormMapsLoad", "FormWebService", "FormMapsSuche", "FormMapLayerControl",
                                    "FormMapLegende", "FormPDF", "FormWebBrowser", "Infoseite"};
    std::set<QString> fehlen;
    for (const QString& n : alle)
        if (!prüfen.geprüft.count(n))
            fehlen.insert(n);
    EXPECT_TRUE(fehlen.empty()) << QStringList(fehlen.begin(), fehlen.end()).join(", ").toStdString() << " | geprüft: "
                                << QStringList(prüfen.geprüft.begin(), prüfen.geprüft.end()).join(", ").toStdString();
    EXPECT_FALSE(wache.Geöffnet());

    HauptfensterAnbindungen().Karte()->Entladen();
    h.reset();
    HauptfensterAnbindungen() = {};
    SchalterZurücksetzen();
}
