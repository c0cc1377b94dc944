// Every window of the program shows its labels, status panels and tool tips as written:
// each window is opened by the road the program opens it, every label gets a text that names
// a file as a picture (a named pipe nobody writes to) and is laid out and painted, every grid
// gets a column of that name, the point window's template that path and the map's
// information page a tool tip with it; then the mouse rests on every widget, header section
// and cell. No label reads the text as markup (every one is plain text), and the file is
// never opened. A label or tool tip added later without the plain-text helpers fails here.
// Run in a process of its own (the windows' registrations stay there), with a memory and
// time limit.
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
#include <QHeaderView>
#include <QHelpEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "pointdb/formqgis.h"
#include "output/kachel_formmap.h"
#include "output/kartendruck_anbinden.h"
#include "output/nachweis_anbinden.h"
#include "services/FormMapLayerControl.h"
#include "services/FormMapLegende.h"
#include "services/FormWebService.h"
#include "services/ortssuche_anbindung.h"
#include "support/kindprozess.h"
#include "support/takte.h"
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
        // A column named by an imported file.
        for (DataGrid* g : fenster.findChildren<DataGrid*>())
            g->SpalteHinzufügen(fremd, fremd, 1000);
        QCoreApplication::processEvents();
        fenster.grab();
        Ruhen(fenster);
    }

    // The mouse rests on every visible widget, on every header section and on the first
    // cells of every view: each tool tip they have is shown.
    static void Ruhen(QWidget& fenster)
    {
        auto ruhen = [](QWidget* w, const QPoint& p) {
            QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
            QApplication::sendEvent(w, &e);
        };
        QList<QWidget*> alle = fenster.findChildren<QWidget*>();
        alle.prepend(&fenster);
        for (QWidget* w : alle) {
            if (!w->isVisible())
                continue;
            if (auto* kopf = qobject_cast<QHeaderView*>(w)) {
                for (int i = 0; i < kopf->count(); ++i) {
                    if (kopf->isSectionHidden(i))
                        continue;
                    kopf->setOffsetToSectionPosition(kopf->visualIndex(i));   // scrolled into view
                    const int mitte = kopf->sectionViewportPosition(i) + kopf->sectionSize(i) / 2;
                    ruhen(kopf->viewport(), kopf->orientation() == Qt::Horizontal ? QPoint(mitte, kopf->height() / 2)
                                                                                  : QPoint(kopf->width() / 2, mitte));
                }
            } else if (auto* ansicht = qobject_cast<QAbstractItemView*>(w)) {
                QAbstractItemModel* m = ansicht->model();
                for (int z = 0; m && z < std::min(m->rowCount(), 5); ++z)
                    for (int sp = 0; sp < std::min(m->columnCount(), 80); ++sp) {
                        const QRect r = ansicht->visualRect(m->index(z, sp));
                        if (r.isValid() && ansicht->viewport()->rect().contains(r.center()))
                            ruhen(ansicht->viewport(), r.center());
                    }
            } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
                for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
                    ruhen(text->viewport(), text->cursorRect(QTextCursor(b)).center() + QPoint(3, 0));
            }
            ruhen(w, w->rect().center());
        }
        QCoreApplication::processEvents();
        QToolTip::hideText();
    }

    const QString fremd;
    std::set<QString> geprüft;
};

// A service on loopback: a small picture for every map and legend request, a short page for
// feature information.
class Bilddienst
{
public:
    // `tipp`: the tool tip of the feature information's text.
    explicit Bilddienst(const QString& tipp)
    {
        png = TestPngBytes(8, 8, Qt::green);
        info = ("<p title=\"" + tipp.toHtmlEscaped() + "\">FKZ 12-0001</p>").toStdString();
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos)
                v.Antwort(200, info, "text/html; charset=utf-8");
            else
                v.Antwort(200, png, "image/png");
        });
    }
    QString Basis() const { return QString::fromStdString(server->Basis()); }

private:
    std::string png, info;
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
    Bilddienst dienst(prüfen.fremd);
    {
        ASSERT_TRUE(kartentest::EinDienstSpeichern(p.pfad + "/config/WebService.fil", dienst.Basis() + "/wms?SERVICE=WMS",
                                                   dienst.Basis() + "/legende.png"));
        // The map starts on it.
        EinstellungenAnhängen(p.pfad, QStringLiteral("StartMapWebService = BB-ALKIS"));
    }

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
    EinmalOhneTaktVerarbeiten(karte->Timer1);
    karte->Timer1_Timer();
    prüfen(*karte, "FormMap");
    prüfen(*karte->MiniLaden(), "FormXMLMiniLaden");
    karte->Coolbar2_ButtonMenuClick("btnTools", "btnQGIS");
    // The point window's template, a path of the user's.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* qgis = dynamic_cast<FormQGIS*>(w))
            qgis->VorlageSetzen(prüfen.fremd, prüfen.fremd);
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
