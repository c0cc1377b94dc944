// The layer run on a real map window: the composite becomes the map and its backup, the
// paper format then draws its plot frame over it and takes the print picture from the new
// map, the source notice of the layers drawn reaches the map's texts, and the request log
// entries follow one another in the map's `txtErrorTextBox`.
#include "services/FormMapLayerControl.h"
#include "services/FormMapLegende.h"
#include "map/web/kartenebenen.h"
#include <QComboBox>

#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "map/karte/kartenleinwand.h"
#include "map/fenster/FormMap.h"
#include "map/kartentest.h"
#include "map/kartenzustand.h"
#include "map/druckzustand.h"
#include "output/kartendruck.h"
#include "output/kartendruck_anbinden.h"
#include "services/ebenen_raster.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Answers every request at once with a picture of the requested size: the top service red
// on its left half and white (transparent) on the right, the bottom one blue.
class BildLader : public LayerLader
{
public:
    QStringList adressen;
    bool ausnahme = false;   // the top service answers with a service exception
    void Starten(int k, const QString& url, const QString& datei, const QString&, const QString&) override
    {
        adressen << url;
        if (ausnahme && url.contains("/oben")) {
            Anlegen(datei, "<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException>kaputt"
                           "</ServiceException></ServiceExceptionReport>");
            QTimer::singleShot(0, this, [this, k] {
                LayerLadeErgebnis e;
                e.kennung = k;
                e.erfolg = true;
                emit Fertig(e);
            });
            return;
        }
        const QUrlQuery q(QUrl(url).query());
        const int w = q.queryItemValue("WIDTH").toInt(), h = q.queryItemValue("HEIGHT").toInt();
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(url.contains("/oben") ? Qt::white : Qt::blue);
        if (url.contains("/oben"))
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w / 2; ++x)
                    i.setPixel(x, y, qRgb(255, 0, 0));
        i.save(datei, "PNG");
        QTimer::singleShot(0, this, [this, k] {
            LayerLadeErgebnis e;
            e.kennung = k;
            e.erfolg = true;
            emit Fertig(e);
        });
    }
    void AlleAbbrechen() override {}
    int Laufend() const override { return 0; }
};

TEST(EbenenKarte, ZusammensetzungPlotboxQuelleUndProtokoll)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + "/";
    KartendruckAnbinden();
    FormMap f;
    FormMap::Erweiterungen.clear();
    f.Form_Load();
    kartentest::ErstenAufbauStarten(f, 1400, 1100);

    // The map window without the web map levels brings its own request log, hidden until
    // its button is pressed.
    auto* log = f.findChild<QPlainTextEdit*>("txtErrorTextBox");
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->isVisibleTo(&f));
    f.findChild<QPushButton*>("cmdErrorTextBox")->click();
    EXPECT_TRUE(log->isVisibleTo(&f));
    log->setPlainText("vorher");
    log->moveCursor(QTextCursor::End);

    QComboBox* combo = comboMapFormatVon(f);
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);   // "A4 hoch"
    emit combo->activated(1);
    Kartendruck* druck = KartendruckVon(f);
    ASSERT_TRUE(druck);

    // The list file: two services, the first on top.
    DataGrid liste;
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "MapLizenz"})
        liste.SpalteHinzufügen(U(k), U(k), 1000);
    const char* namen[][3] = {{"Oben", "http://127.0.0.1:9/oben", "Quelle Oben"},
                              {"Unten", "http://127.0.0.1:9/unten", "Quelle Unten"}};
    for (const auto& n : namen) {
        const int z = liste.ZeileHinzufügen();
        liste.SetzeZelle(z, "id", QString::number(z));
        liste.SetzeZelle(z, "Web-Service", n[0]);
        liste.SetzeZelle(z, "URL", n[1]);
        liste.SetzeZelle(z, "Layer", "l1~Eins");
        liste.SetzeZelle(z, "LayerAuswahl", "true");
        liste.SetzeZelle(z, "Format", "png");
        liste.SetzeZelle(z, "MapLizenz", n[2]);
    }
    ASSERT_TRUE(liste.DateiSpeichern(ordner.path() + "/WebService.fil"));
    auto* lader = new BildLader;
    FormMapLayerControl w(&f, std::unique_ptr<LayerLader>(lader));
    w.listenDatei = ordner.path() + "/WebService.fil";
    w.schnellwahlDatei = ordner.path() + "/ALKIS_WMSDienstErweitert.dat";
    w.arbeitsordner = tempArbeitsverzeichnis;
    ASSERT_TRUE(w.Form_Load());
    w.gridDienste_Event27(1);
    w.gridDienste_Event27(2);
    ASSERT_EQ(w.gridAuswahlDienste->ZeilenAnzahl(), 2);
    ASSERT_EQ(w.gridAuswahlDienste->Zelle(1, "Web-Service"), "Oben");

    MapQuellenangabe = "alt";
    QSignalSpy ende(&w.Lauf(), &EbenenLauf::Beendet);
    w.cmdTessaro_Click();
    ASSERT_TRUE(ende.count() > 0 || ende.wait(5000));
    ASSERT_EQ(lader->adressen.size(), 2);
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(1, "DateiLoad"), "ok");
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(2, "DateiLoad"), "ok");

    // Bottom layer first, one entry per licence text.
    const QString jahr = QString::number(QDate::currentDate().year());
    EXPECT_EQ(MapQuellenangabe, "Quelle Unten (" + jahr + ") | Quelle Oben (" + jahr + ")");

    const Kartenleinwand& l = f.Leinwand();
    const int sw = l.Breite(), sh = l.Höhe();
    const QImage karte = l.Karte().Image().Bild();
    const QImage sicherung = l.Sicherung();
    ASSERT_EQ(sicherung.size(), QSize(sw, sh));
    // The backup is the plain composite: red over blue, the top layer's white lets blue through.
    EXPECT_EQ(sicherung.pixel(sw / 4, sh / 2), qRgb(255, 0, 0));
    EXPECT_EQ(sicherung.pixel(3 * sw / 4, sh / 2), qRgb(0, 0, 255));
    // The map shows the plot frame of "A4 hoch" drawn over the composite.
    ASSERT_FALSE(druck->DruckPictureMap.isNull());
    const int dw = druck->DruckPictureMap.width(), dh = druck->DruckPictureMap.height();
    const int x1 = int(std::lround((sw - dw) / 2.0));
    EXPECT_EQ(karte.pixel(x1 + dw - 2, sh / 2), qRgb(255, 0, 0));
    EXPECT_EQ(sicherung.pixel(x1 + dw - 2, sh / 2), qRgb(0, 0, 255));
    EXPECT_EQ(karte.pixel(x1 + dw - 20, sh / 2), qRgb(0, 0, 255));
    // The print picture is the middle of the new map.
    EXPECT_EQ(druck->DruckPictureMap.pixel(5, dh / 2), qRgb(255, 0, 0));
    EXPECT_EQ(druck->DruckPictureMap.pixel(dw - 20, dh / 2), qRgb(0, 0, 255));

    // Both request entries follow the earlier text, in request order.
    const QString text = log->toPlainText();
    EXPECT_TRUE(text.startsWith("vorher")) << text.toStdString();
    const int a = text.indexOf("/oben"), b = text.indexOf("/unten");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(text.count("----------Mehrfachauswahl----------"), 2);

    // A run that composes nothing leaves the map's picture and backup as they were and
    // empties the source notice.
    // Its end removes the helper files beside the answers of the working directory only.
    for (int r = 1; r <= 2; ++r)
        w.gridAuswahlDienste->SetzeZelle(r, "EbeneEinAus", "False");
    const QString oben = w.gridAuswahlDienste->Zelle(1, "DateiWMS");
    ASSERT_TRUE(oben.startsWith(tempArbeitsverzeichnis + "#e"));
    Testordner draußen;
    const QString fremd = draußen.path() + "/#e02#fremd.png";
    w.gridAuswahlDienste->SetzeZelle(2, "DateiWMS", fremd);
    for (const QString& p : {oben + ".log", oben + "_tmp_key.key", fremd + ".log"})
        Anlegen(p, "x");
    QSignalSpy zweites(&w.Lauf(), &EbenenLauf::Beendet);
    w.cmdTessaro_Click();
    ASSERT_TRUE(zweites.count() > 0 || zweites.wait(5000));
    EXPECT_TRUE(MapQuellenangabe.isEmpty());
    EXPECT_TRUE(QFile::exists(oben));
    EXPECT_FALSE(QFile::exists(oben + ".log"));
    EXPECT_FALSE(QFile::exists(oben + "_tmp_key.key"));
    EXPECT_TRUE(QFile::exists(fremd + ".log"));
    EXPECT_EQ(l.Sicherung(), sicherung);
    EXPECT_EQ(l.Karte().Image().Bild().pixel(x1 + dw - 2, sh / 2), qRgb(255, 0, 0));

    // In the slide show the service's message goes into the request log instead of a box,
    // and the wait frame stays hidden.
    QFile::remove(oben);
    lader->ausnahme = true;
    w.chkDemoKatavo->setChecked(true);
    for (int r = 1; r <= 2; ++r)
        w.gridAuswahlDienste->SetzeZelle(r, "EbeneEinAus", "True");
    Dienst().einträge.clear();
    QSignalSpy drittes(&w.Lauf(), &EbenenLauf::Beendet);
    w.cmdTessaro_Click();
    ASSERT_TRUE(drittes.count() > 0 || drittes.wait(5000));
    w.DemoTimer->stop();
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(1, "DateiLoad"), "xml");
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_TRUE(log->toPlainText().contains("Err: \"XML-Rückantwort\": Meldung Dienst: Oben")) << log->toPlainText().toStdString();
    EXPECT_TRUE(log->toPlainText().contains("kaputt"));
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());
    w.close();
}

// The legend window is no QObject class of its own: found by its C++ type.
FormMapLegende* LegendeVon(FormMap& f)
{
    for (QDialog* d : f.findChildren<QDialog*>())
        if (auto* l = dynamic_cast<FormMapLegende*>(d))
            return l;
    return nullptr;
}

// The map window's own hooks: its button opens the window once, a build with the flag set
// and the box ticked starts the run (only then), and closing the map unloads the window.
TEST(EbenenKarte, KnopfKartenaufbauUndSchliessen)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + "/";
    DataGrid liste;
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "URL-Legende"})
        liste.SpalteHinzufügen(U(k), U(k), 1000);
    const int z = liste.ZeileHinzufügen();
    liste.SetzeZelle(z, "id", "1");
    liste.SetzeZelle(z, "Web-Service", "Niemand");
    liste.SetzeZelle(z, "URL", "http://127.0.0.1:9/wms");   // refuses at once
    liste.SetzeZelle(z, "URL-Legende", "http://127.0.0.1:9/legende.png");
    liste.SetzeZelle(z, "Layer", "l1~Eins");
    liste.SetzeZelle(z, "LayerAuswahl", "true");
    liste.SetzeZelle(z, "Format", "png");
    ASSERT_TRUE(liste.DateiSpeichern(ordner.path() + "/WebService.fil"));
    WebServiceBenutzerDatei = ordner.path() + "/WebService.fil";
    // The map keeps a list loaded earlier in the process; this test's list is loaded here.
    ASSERT_TRUE(DienstListeLaden(WebServiceBenutzerDatei));

    LayerControlAnbinden();
    auto* f = new FormMap;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    FormMap::Erweiterungen.clear();
    f->Form_Load();
    kartentest::ErstenAufbauStarten(*f, 900, 700);

    ASSERT_TRUE(f->cmdWebDienste);
    f->cmdWebDienste->click();
    FormMapLayerControl* w = LayerControlWennGeladen();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    f->cmdWebDienste->click();
    EXPECT_EQ(LayerControlWennGeladen(), w);
    ASSERT_EQ(w->gridDienste->ZeilenAnzahl(), 1);
    w->gridDienste_Event27(1);

    QSignalSpy ende(&w->Lauf(), &EbenenLauf::Beendet);
    w->chkEWmsAufrufTessaro->setChecked(false);
    MapLayerControlAktualisieren = true;
    f->MapLoad();
    EXPECT_FALSE(w->Lauf().Läuft());
    EXPECT_FALSE(ende.wait(300));
    EXPECT_TRUE(w->gridAuswahlDienste->Zelle(1, "DateiWMS").isEmpty());

    w->chkEWmsAufrufTessaro->setChecked(true);
    f->MapLoad();
    EXPECT_FALSE(MapLayerControlAktualisieren);
    ASSERT_EQ(w->cmbBatchWMSAnfrage->count(), 1);
    EXPECT_TRUE(w->cmbBatchWMSAnfrage->itemText(0).startsWith("http://127.0.0.1:9/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"));
    ASSERT_TRUE(ende.count() > 0 || ende.wait(15000));
    EXPECT_EQ(w->gridAuswahlDienste->Zelle(1, "DateiLoad"), "err");   // no file came
    f->MapLoad();   // the flag is used up
    EXPECT_FALSE(w->Lauf().Läuft());
    EXPECT_FALSE(ende.wait(300));
    EXPECT_EQ(ende.count(), 1);

    // The legend box opens the legend window of the level-1 service; closing that window
    // clears the box.
    LegendeDienstIndex = 0;
    f->WebEbenen->WMSEbene[0]->setCurrentIndex(0);
    f->chkLegendeShow->setChecked(true);
    auto* legende = LegendeVon(*f);
    ASSERT_TRUE(legende);
    EXPECT_TRUE(legende->isVisible());
    legende->close();
    EXPECT_FALSE(f->chkLegendeShow->isChecked());

    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LayerControlWennGeladen(), nullptr);
    EXPECT_EQ(LegendeVon(*f), nullptr);
    delete f;
    WebServiceBenutzerDatei.clear();
}

}  // namespace
