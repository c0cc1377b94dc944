// The level controls on the map window against a service list on loopback MapServer: a
// selection from code runs the handler, the layer ticks are saved to the list file, the
// presets choose three levels with one drawing, the "ohne" buttons, the option rules and
// the tab rule, and the built map shows the service's picture.
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "map/web/punktueberlagerung.h"
#include "pointdb/punktdb.h"
#include "database/dao.h"
#include "map/ausgabebild.h"
#include "map/druckzustand.h"
#include <QDate>
#include "common/zahl.h"
#include "map/info/infodokument.h"
#include "infoklicken.h"
#include "infoseite_band.h"
#include "kartentest.h"
#include "support/mapserver.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/echte_fragen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <atomic>
#include <stdexcept>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

class WebFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MapServerDa())
            GTEST_SKIP() << "mapserv fehlt";
        const QString o = dir.path();
        QProcess::execute("gdal_create", {"-q", "-of", "GTiff", "-outsize", "100", "100", "-bands", "3", "-burn", "30",
                                          "-burn", "160", "-burn", "90", "-a_srs", "EPSG:25833", "-a_ullr", "412000",
                                          "5812600", "412600", "5812000", o + "/r.tif"});
        std::ofstream(o.toStdString() + "/flst.geojson")
            << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"fkz\":\"12-0001\",\"flaeche\":\"160000\"},"
               "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[412100,5812100],[412500,5812100],[412500,5812500],"
               "[412100,5812500],[412100,5812100]]]}}]}";
        QProcess::execute("ogr2ogr", {"-q", "-f", "ESRI Shapefile", "-a_srs", "EPSG:25833", o + "/flst.shp", o + "/flst.geojson"});
        std::ofstream(o.toStdString() + "/info.html")
            << "<!-- MapServer Template -->\n<p class=fkz>FKZ [fkz]</p>\n<table border=\"1\" style=\"width:100%\">"
               "<tr><th>Kennzeichen</th><th>Fl&auml;che</th></tr><tr><td title=\"[fkz]\">[fkz]</td>"
               "<td align=\"right\">[flaeche]</td></tr></table>\n";
        std::ofstream(o.toStdString() + "/t.map")
            << "MAP\n NAME \"t\"\n EXTENT 412000 5812000 412600 5812600\n PROJECTION \"init=epsg:25833\" END\n"
               " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833 EPSG:31467\" \"wms_enable_request\" \"*\"\n"
               "  \"wms_feature_info_mime_type\" \"text/html\" END END\n"
               " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA "
            << MapText(o.toStdString() + "/r.tif") << " PROJECTION \"init=epsg:25833\" END END\n"
               " LAYER NAME \"flst\" TYPE POLYGON STATUS ON DATA " << MapText(o.toStdString() + "/flst") << " TEMPLATE "
            << MapText(o.toStdString() + "/info.html") << " PROJECTION \"init=epsg:25833\" END METADATA \"wms_title\" \"f\" END\n"
               "  CLASS STYLE OUTLINECOLOR 255 0 0 END END END\nEND\n";
        konfig = MapServerKonfigSchreiben(o.toStdString() + "/ms.conf", o.toStdString() + "/t.map");
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            // Held GetMap answers wait until the test lets them go (at most half a minute,
            // and never past the server's end).
            if (zurückhalten && a.pfad.find("REQUEST=GetMap") != std::string::npos)
                for (int i = 0; i < 1500 && zurückhalten; ++i)
                    v.Warten(20);
            // A service that does not answer: the connection closes without a word.
            if (schweigen && a.pfad.find("REQUEST=GetMap") != std::string::npos)
                return;
            // A service of its own text: any row whose address carries "teil=eigen".
            if (a.pfad.find("teil=eigen") != std::string::npos && a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos) {
                v.Antwort(200, eigeneInfo, "text/html; charset=utf-8");
                return;
            }
            if (endlosInfo && a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos) {
                if (!v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<p>"))
                    return;
                const std::string stück(1 << 20, 'x');
                while (infoGesendet < (qint64(64) << 20) && v.Senden(stück))
                    infoGesendet += qint64(stück.size());
                return;
            }
            MapServerCgi(a, v, konfig);
        });
        ListeSchreiben();
        ASSERT_TRUE(DienstListeLaden(o + "/WebService.fil"));
        tempArbeitsverzeichnis = o + "/arbeit/";
        QDir().mkpath(tempArbeitsverzeichnis);
        MapMitteRechtswert = 412300;
        MapMitteHochwert = 5812300;
        ::Dienst().einträge.clear();
        // Opened by itself (no hand-over): the start chooses the level-1 service, at the
        // centre above, for a program folder without settings (not one an earlier test set).
        ProgrammOrdner = o;
        EinstellungenCacheLeeren();
        MapFensterTitel.clear();
        f.Form_Load();
        kartentest::LadezeitgeberAblaufen(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        f.Timer1_Timer();
        eb = f.WebEbenen;
    }
    // Whatever a test changed of the shared state goes back, also after a failed assertion,
    // so that the next test starts as this one did.
    void TearDown() override
    {
        ProgrammOrdner = programmOrdner;
        EinstellungenCacheLeeren();
        zurückhalten = false;
        schweigen = false;
        MapAutoZeichnen = true;
        MapNeuZeichnen = false;
        MapTitel.clear();
        GGVisDatei.clear();
        GGVisMitText.clear();
        QGISZustand() = PunktZustand();
        PunktÜberlagerung() = PunktÜberlagerungZustand();
        f.DemoTimer->stop();
        for (bool& g : KartenEbenenWerte().grau)
            g = false;
        ::Dienst().einträge.clear();
        ::Dienst().antworten.clear();
        ::Dienst().protokoll = nullptr;
    }

    // Level 1 on the service BB-TOP with only its feature layer ticked; answers the centre
    // of the map picture, where the info tool is to click.
    QPoint FlurstücksinfoVorbereiten()
    {
        eb->WMSEbene[0]->setCurrentIndex(1);
        EXPECT_TRUE(DienstZelleSetzen(2, "LayerAuswahl", "false,true"));
        const QSize s = f.Leinwand().Karte().Image().Bild().size();
        return QPoint(s.width() / 2, s.height() / 2);
    }

    void ListeSchreiben()
    {
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Style", "vStyle", "Format", "Transparenz",
                              "MapLizenz", "URL-Legende", "Maßstab", "Zugang", "ZugangKey", "GetCapabilities"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        const QString url = QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS";
        const char* namen[] = {"BB-ALKIS", "BB-TOP", "BB-DOP20c", "BW-TOP", "SN-Kataster", "BB-Basemap", "BB-BRW 2024"};
        for (const char* n : namen) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "Web-Service", QString::fromUtf8(n));
            g.SetzeZelle(z, "URL", url);
            g.SetzeZelle(z, "Layer", "raster~Raster}{flst~Flurstücke");
            g.SetzeZelle(z, "LayerAuswahl", "true,false");
            g.SetzeZelle(z, "vStyle", QString::fromUtf8(n) == "BB-BRW 2024" ? "True" : "False");
            g.SetzeZelle(z, "Transparenz", QString::fromUtf8(n) == "SN-Kataster" ? "True" : "False");
            g.SetzeZelle(z, "MapLizenz", QString::fromUtf8(n) + ";Lizenz");
            if (QString::fromUtf8(n) == "BB-DOP20c")
                g.SetzeZelle(z, "URL-Legende", url + "&REQUEST=GetLegendGraphic");
        }
        ASSERT_TRUE(g.DateiSpeichern(dir.path() + "/WebService.fil"));
    }

    Testordner dir;
    QString programmOrdner = ProgrammOrdner;   // put back afterwards
    std::string konfig;
    std::atomic<bool> zurückhalten{false};   // GetMap answers wait while set
    std::atomic<bool> schweigen{false};      // GetMap gets no answer while set
    std::atomic<bool> endlosInfo{false};   // GetFeatureInfo answers without end
    std::atomic<qint64> infoGesendet{0};
    std::string eigeneInfo;   // the answer at "teil=eigen" (set before the request)
    std::unique_ptr<TestServer> server;
    FormMap f;
    KartenEbenen* eb = nullptr;
};

TEST_F(WebFenster, AuswahlLayerlisteUndKarte)
{
    ASSERT_EQ(eb->WMSEbene[0]->count(), 7);
    ASSERT_EQ(eb->WMSEbene[1]->count(), 8);
    EXPECT_EQ(eb->WMSEbene[1]->currentText(), "ohne");
    const int vorher = f.Aufbau().Aufbauten();
    eb->WMSEbene[0]->setCurrentIndex(1);   // BB-TOP, from code: the handler runs and draws once
    EXPECT_EQ(f.Aufbau().Aufbauten(), vorher + 1);
    ASSERT_EQ(eb->LayerEbene[0]->count(), 2);
    EXPECT_EQ(eb->LayerEbene[0]->item(0)->text(), "Raster");
    EXPECT_EQ(eb->LayerEbene[0]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(eb->LayerEbene[0]->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.chkAutoZeichnen->isChecked());
    EXPECT_EQ(MapQuellenangabe, QStringLiteral("BB-TOP (%1), Lizenz").arg(QDate::currentDate().year()));
    EXPECT_EQ(WMSEbene1Zeile, "2");
    // The map shows the service's picture.
    const QImage bild = f.Leinwand().Karte().Image().Bild();
    EXPECT_EQ(QColor(bild.pixel(bild.width() / 2, bild.height() / 2)), QColor(30, 160, 90));
    EXPECT_TRUE(eb->txtMapURLEb[0]->text().contains("REQUEST=GetMap"));
    // A build started by another control goes through the same levels.
    eb->txtMapURLEb[0]->clear();
    f.Steuerung().cmdRefresh_Click();
    EXPECT_TRUE(eb->txtMapURLEb[0]->text().contains("REQUEST=GetMap"));

    // Level 2 shows "name; title"; a tick written back lands in the list file.
    eb->WMSEbene[1]->setCurrentIndex(6);   // BB-BRW 2024 with vStyle
    ASSERT_EQ(eb->LayerEbene[1]->count(), 2);
    EXPECT_EQ(eb->LayerEbene[1]->item(1)->text(), U("flst; Flurstücke"));
    eb->LayerEbene[1]->item(1)->setCheckState(Qt::Checked);
    eb->LayerEbene_MouseUp(2);
    ASSERT_TRUE(DienstListeLaden(dir.path() + "/WebService.fil"));
    EXPECT_EQ(DienstZelle(7, "LayerAuswahl"), "true,true");
    EXPECT_EQ(DienstZelle(7, "Style"), "2024,2024");
    // Unticking everything keeps the first.
    for (int i = 0; i < 2; ++i)
        eb->LayerEbene[1]->item(i)->setCheckState(Qt::Unchecked);
    eb->LayerEbene_MouseUp(2);
    EXPECT_EQ(DienstZelle(7, "LayerAuswahl"), "true,false");
    EXPECT_EQ(eb->LayerEbene[1]->item(0)->checkState(), Qt::Checked);
}

TEST_F(WebFenster, LegendeKastenUndEbenen)
{
    QStringList aufrufe;
    int geschlossen = 0;
    eb->LegendeZeigen = [&](int index, const QString& titel, bool leeren) {
        aufrufe << QStringLiteral("%1 %2%3").arg(index).arg(titel, leeren ? " leer" : "");
    };
    eb->LegendeSchließen = [&] { ++geschlossen; };
    auto klick = [&] { QTest::mouseClick(f.chkLegendeShow, Qt::LeftButton, {}, QPoint(6, f.chkLegendeShow->height() / 2)); };
    auto meldungen = [] {
        QStringList m;
        for (const auto& e : ::Dienst().einträge)
            m << e.titel + " | " + e.text;
        return m;
    };
    // Legend off: the level-1 choice leaves it alone.
    eb->WMSEbene[0]->setCurrentIndex(1);
    EXPECT_TRUE(aufrufe.isEmpty());
    // Ticked with a level-1 service without legend and level 3 "ohne": emptied, off again, told.
    LegendeDienstIndex = 5;
    klick();
    EXPECT_EQ(LegendeDienstIndex, 0);
    EXPECT_FALSE(f.chkLegendeShow->isChecked());
    EXPECT_FALSE(eb->LegendeGeöffnet);
    EXPECT_EQ(geschlossen, 1);
    EXPECT_EQ(aufrufe, QStringList({"0 Legende zu: BB-TOP leer"}));
    EXPECT_EQ(meldungen(), QStringList({U("Legende BB-TOP | Zum WMS-Dienst: BB-TOP wurde keine Legende vorgefunden!   ")}));
    // Level 3 with a legend: that one is shown instead.
    eb->WMSEbene[2]->setCurrentIndex(2);
    aufrufe.clear();
    ::Dienst().einträge.clear();
    klick();
    EXPECT_TRUE(f.chkLegendeShow->isChecked());
    EXPECT_TRUE(eb->LegendeGeöffnet);
    EXPECT_EQ(aufrufe, QStringList({"0 Legende zu: BB-TOP leer", "2 Legende zu: BB-DOP20c"}));
    EXPECT_TRUE(meldungen().isEmpty());
    // Unticked: the window closes.
    klick();
    EXPECT_EQ(geschlossen, 2);
    EXPECT_FALSE(eb->LegendeGeöffnet);
    // Level 3 without one either: its own message, and off.
    eb->WMSEbene[2]->setCurrentIndex(4);
    aufrufe.clear();
    klick();
    EXPECT_FALSE(f.chkLegendeShow->isChecked());
    EXPECT_EQ(aufrufe.last(), "4 Legende zu: SN-Kataster leer");
    EXPECT_EQ(meldungen(), QStringList({U("Tessaro | Legende für aufgerufenden WMS-Dienst nicht vorhanden!   ")}));

    // On with a level-1 legend: it follows level 1 while ticked.
    eb->WMSEbene[2]->setCurrentIndex(eb->WMSEbene[2]->count() - 1);   // "ohne"
    eb->WMSEbene[0]->setCurrentIndex(2);
    aufrufe.clear();
    ::Dienst().einträge.clear();
    klick();
    EXPECT_EQ(aufrufe, QStringList({"0 Legende zu: BB-DOP20c"}));
    // A level-1 choice without legend while level 3 is "ohne": the legend goes off silently.
    eb->WMSEbene[0]->setCurrentIndex(5);
    EXPECT_FALSE(f.chkLegendeShow->isChecked());
    EXPECT_TRUE(meldungen().isEmpty());
    // With a level-3 service its legend stays, and the user is told.
    eb->WMSEbene[0]->setCurrentIndex(2);
    klick();
    eb->WMSEbene[2]->setCurrentIndex(4);
    eb->WMSEbene[0]->setCurrentIndex(1);
    EXPECT_EQ(aufrufe.last(), "4 Legende zu: BB-TOP leer");
    ASSERT_FALSE(::Dienst().einträge.empty());
    EXPECT_EQ(::Dienst().einträge.back().text, U("Legende für aufgerufenden WMS-Dienst nicht vorhanden!   "));
    EXPECT_TRUE(f.chkLegendeShow->isChecked());
}

TEST_F(WebFenster, OptionenGesperrtWaehrendDesAufbaus)
{
    // A control directly in the options panel and one on an option page.
    QWidget* kind = f.cmdNeuZeichnen;
    QWidget* seite = f.chkAutoZeichnen;
    ASSERT_EQ(kind->parentWidget(), f.FormMapOpt);
    int aufrufe = 0;
    bool frei = true;
    // Drawn during the build, after the levels: the controls of every option page are locked.
    f.Aufbau().Vermessungslinien = [&](Zeichenbild&) {
        ++aufrufe;
        frei = kind->isEnabled() || seite->isEnabled() || eb->WMSEbene[0]->isEnabled() || eb->TranspEb1->isEnabled();
    };
    f.Steuerung().cmdRefresh_Click();
    ASSERT_EQ(aufrufe, 1);
    EXPECT_FALSE(frei);
    EXPECT_TRUE(kind->isEnabled());
    EXPECT_TRUE(seite->isEnabled());
    EXPECT_TRUE(eb->WMSEbene[0]->isEnabled());
    EXPECT_TRUE(eb->TranspEb1->isEnabled());
}

TEST_F(WebFenster, VorlagenOhneKnoepfeUndTabRegel)
{
    MapAutoZeichnen = false;
    const int vorher = f.Aufbau().Aufbauten();
    eb->coboDienstVorlage->setEditText("BB-ALKIS/SN-Kataster/BB-Basemap");
    eb->coboDienstVorlage_Click();
    EXPECT_EQ(f.Aufbau().Aufbauten(), vorher + 1);   // drawn once, auto-redraw on afterwards
    EXPECT_TRUE(MapAutoZeichnen);
    EXPECT_EQ(eb->WMSEbene[0]->currentText(), "BB-ALKIS");
    EXPECT_EQ(eb->WMSEbene[1]->currentText(), "SN-Kataster");
    EXPECT_EQ(eb->WMSEbene[2]->currentText(), "BB-Basemap");
    EXPECT_EQ(eb->coboDienstVorlage->currentText(), "ohne");
    // Level 1 not transparent, level 2 transparent.
    EXPECT_FALSE(eb->chkTransEb1->isChecked());
    EXPECT_TRUE(eb->chkTransEb2->isChecked());
    // A name missing from the list leaves the level as it was.
    eb->coboDienstVorlage->setEditText("BB-TOP/gibtsnicht");
    eb->coboDienstVorlage_Click();
    EXPECT_EQ(eb->WMSEbene[0]->currentText(), "BB-TOP");
    EXPECT_EQ(eb->WMSEbene[1]->currentText(), "SN-Kataster");
    EXPECT_EQ(eb->WMSEbene[2]->currentText(), "ohne");
    // "ohne" on levels 2 and 3 with one drawing, even with auto-redraw off.
    MapAutoZeichnen = false;
    const int n = f.Aufbau().Aufbauten();
    eb->btnOhne_Click(1);
    EXPECT_EQ(f.Aufbau().Aufbauten(), n + 1);
    EXPECT_EQ(eb->WMSEbene[1]->currentText(), "ohne");
    EXPECT_EQ(eb->LayerEbene[1]->count(), 0);
    EXPECT_TRUE(MapAutoZeichnen);
}

TEST_F(WebFenster, OptionsregelnUndRegler)
{
    MapAutoZeichnen = true;
    // Grey on level 1 unticks black and white, resets brightness and contrast.
    eb->chkBitmapSwEb1->setChecked(true);
    eb->Helligkeit[0]->setValue(40);
    eb->Regler_MouseUp(eb->Helligkeit[0]);
    EXPECT_EQ(KartenEbenenWerte().helligkeit[0], 40);
    const int n = f.Aufbau().Aufbauten();
    eb->MapGrauEb[0]->setChecked(true);   // from code: the rule, no redraw
    EXPECT_FALSE(eb->chkBitmapSwEb1->isChecked());
    EXPECT_TRUE(KartenEbenenWerte().grau[0]);
    EXPECT_EQ(KartenEbenenWerte().helligkeit[0], 0);
    EXPECT_EQ(f.Aufbau().Aufbauten(), n);
    f.sevTabStripOptionen->setCurrentIndex(f.sevTabStripOptionen->count() - 1);
    eb->sevTabStripDienst->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QTest::mouseClick(eb->MapGrauEb[0], Qt::LeftButton);   // the user's release redraws once
    EXPECT_EQ(f.Aufbau().Aufbauten(), n + 1);
    // Black and white on level 2 while inverted black is ticked: all three end unticked.
    eb->chkBitmapWeissEb2->setChecked(true);
    eb->chkBitmapSwEb2->setChecked(true);
    EXPECT_FALSE(eb->chkBitmapSwEb2->isChecked());
    EXPECT_FALSE(eb->chkBitmapWeissEb2->isChecked());
    EXPECT_FALSE(eb->MapGrauEb[1]->isChecked());
    // A slider released without a change draws nothing.
    eb->Kontrast[2]->setValue(-40);
    const int m = f.Aufbau().Aufbauten();
    eb->Regler_MouseUp(eb->Kontrast[2]);
    EXPECT_EQ(KartenEbenenWerte().kontrast[2], -40);
    EXPECT_EQ(f.Aufbau().Aufbauten(), m + 1);
    eb->Regler_MouseUp(eb->Kontrast[2]);
    EXPECT_EQ(f.Aufbau().Aufbauten(), m + 1);
    // Reset with auto-redraw off still draws once.
    MapAutoZeichnen = false;
    eb->HelligkeitReset_Click(3);
    EXPECT_EQ(KartenEbenenWerte().kontrast[2], 0);
    EXPECT_EQ(f.Aufbau().Aufbauten(), m + 2);
    MapAutoZeichnen = true;
    // The bitmap factor box: "1,5" becomes "1.5".
    eb->MapBitmapFaktorBox->setText("1,5");
    eb->MapBitmapFaktor_Enter();
    EXPECT_EQ(eb->MapBitmapFaktorBox->text(), "1.5");
}

// An answer page without end: the transfer stops at the page's cap and the window says the
// request had no answer.
TEST_F(WebFenster, FeatureInfoAntwortIstBegrenzt)
{
    const QPoint mitte = FlurstücksinfoVorbereiten();
    endlosInfo = true;
    eb->InfoAbfrage(mitte.x(), mitte.y());
    ASSERT_NE(eb->browser, nullptr);
    EXPECT_TRUE(eb->browser->FeatureInfoText.contains("Anfrage ohne Antwort")) << eb->browser->FeatureInfoText.left(300).toStdString();
    EXPECT_LT(infoGesendet.load(), InfoSeiteHöchstZeichen + (qint64(32) << 20));
}

TEST_F(WebFenster, FeatureInfoImFensterOhneFremdeInhalte)
{
    const QPoint mitte = FlurstücksinfoVorbereiten();
    eb->InfoAbfrage(mitte.x(), mitte.y());
    ASSERT_NE(eb->browser, nullptr);
    EXPECT_TRUE(eb->browser->FeatureInfoText.contains("FKZ 12-0001")) << eb->browser->FeatureInfoText.toStdString();
    EXPECT_TRUE(eb->browser->FeatureInfoText.contains("# Anfrage [ BB-TOP ]"));
    EXPECT_EQ(eb->browser->windowTitle(), "Informationen - BB-TOP");
    EXPECT_TRUE(eb->txtMapGetFeatureInfo->text().contains("REQUEST=GetFeatureInfo"));
    EXPECT_TRUE(eb->txtErrorTextBox->toPlainText().contains("QUERY_LAYERS=flst"));
    EXPECT_DOUBLE_EQ(eb->browser->Zoom(), 0.8);

    // From the layer control: every chosen service in turn, one fragment each.
    eb->InfoDienstZeilen = [] { return std::vector<int>{2, 6}; };
    ASSERT_TRUE(DienstZelleSetzen(6, "LayerAuswahl", "false,true"));
    eb->InfoAbfrage(mitte.x(), mitte.y());
    EXPECT_EQ(eb->browser->FeatureInfoText.count("FKZ 12-0001"), 2);
    EXPECT_TRUE(eb->browser->FeatureInfoText.contains("# Anfrage [ BB-Basemap ]"));
    // The caption no longer names the one service of the page before.
    EXPECT_EQ(eb->browser->windowTitle(), "Informationen - 2 Dienste: BB-TOP, BB-Basemap");
    EXPECT_DOUBLE_EQ(eb->browser->Zoom(), 1);
    eb->InfoDienstZeilen = nullptr;

    FormWebBrowser& b = *eb->browser;
    b.Coolbar1_ButtonClick("WebZoomN");
    for (int i = 0; i < 3; ++i)
        b.Coolbar1_ButtonClick("WebZoomPlus");
    EXPECT_NEAR(b.Zoom(), 1.15, 1e-9);
    // The view switch, clicked on its toolbar button: the button names the other view.
    auto* textKnopf = qobject_cast<QToolButton*>(b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText")));
    ASSERT_NE(textKnopf, nullptr);
    EXPECT_EQ(textKnopf->text(), "Textansicht");
    QTest::mouseClick(textKnopf, Qt::LeftButton);
    EXPECT_EQ(textKnopf->text(), "HTML-Text");
    EXPECT_FALSE(b.WebBrowser->toPlainText().contains("\n\n"));
    EXPECT_DOUBLE_EQ(b.Zoom(), 0.8);
    QTest::mouseClick(textKnopf, Qt::LeftButton);
    EXPECT_EQ(textKnopf->text(), "Textansicht");
    EXPECT_DOUBLE_EQ(b.Zoom(), 1);
    // Saving as text writes the text, as HTML the raw page.
    ASSERT_TRUE(b.Speichern(dir.path() + "/i.txt", 2));
    EXPECT_FALSE(Bytes(dir.path() + "/i.txt").contains("<table"));
    ASSERT_TRUE(b.Speichern(dir.path() + "/i.html", 1));
    EXPECT_TRUE(Bytes(dir.path() + "/i.html").contains("<p class=fkz>"));
    // A page naming a picture of a server: nothing is fetched.
    server->AnfragenLeeren();
    b.SeiteSetzen("<p>x</p><img src=\"" + QString::fromStdString(server->Basis()) + "/bild.png\">", 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->Anfragen().empty());
    b.SeiteSetzen("<p>Layer not queryable</p>", 1);
    EXPECT_EQ(b.FeatureInfoText, "<tr>GetFeatureInfo ohne Ergebnis...</tr>");
    b.SeiteSetzen("   ", 1);
    EXPECT_EQ(b.FeatureInfoText, "<tr>GetFeatureInfo ohne Ergebnis...</tr>");
}


// The copies the "save information requests" box writes, by their ending.
QStringList Kopien(const QString& ordner, const char* endung)
{
    return QDir(ordner).entryList({QString("*") + endung}, QDir::Files);
}

// Two services on one page, the first of which cannot query its layer (it says so as a
// service exception): its place says "GetFeatureInfo ohne Ergebnis..." under its own
// heading, the map server's answer stays, and the copies keep the page as it came. One
// service alone that cannot query: the page is that line alone, and the copies keep the
// page as it came.
TEST_F(WebFenster, NichtAbfragbarerDienstLeertNurSeinenTeil)
{
    FlurstücksinfoVorbereiten();   // BB-TOP: flst
    eigeneInfo = "<?xml version='1.0' encoding=\"UTF-8\"?>\n<ServiceExceptionReport version=\"1.3.0\">\n"
                 "<ServiceException code=\"LayerNotQueryable\">Layer 'raster' not queryable</ServiceException>\n"
                 "</ServiceExceptionReport>\n";
    ASSERT_TRUE(DienstZelleSetzen(6, "URL", QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS&teil=eigen"));
    eb->chkSpeichernWMSInfo->setChecked(true);
    eb->InfoDienstZeilen = [] { return std::vector<int>{6, 2}; };
    InfoKlicken(f);
    ASSERT_NE(eb->browser, nullptr);
    FormWebBrowser& b = *eb->browser;
    const QString strich(81, '-');
    const auto [band, sonst] = BandUndAntworten(*b.WebBrowser->document());
    ASSERT_FALSE(band.isEmpty());
    EXPECT_EQ(band.mid(1), QStringList({strich, "# Anfrage [ BB-Basemap ]", strich, strich, "# Anfrage [ BB-TOP ]", strich}));
    EXPECT_EQ(sonst.value(0), "GetFeatureInfo ohne Ergebnis...");
    EXPECT_TRUE(sonst.contains("FKZ 12-0001")) << sonst.join(" | ").toStdString();
    const QString text = b.WebBrowser->toPlainText();
    EXPECT_LT(text.indexOf("# Anfrage [ BB-Basemap ]"), text.indexOf("GetFeatureInfo ohne Ergebnis..."));
    EXPECT_LT(text.indexOf("GetFeatureInfo ohne Ergebnis..."), text.indexOf("# Anfrage [ BB-TOP ]"));
    EXPECT_FALSE(text.contains("not queryable"));
    // Kept and saved by "speichern unter": the page as shown, the line in the first's place.
    EXPECT_EQ(b.FeatureInfoText.count("<tr>GetFeatureInfo ohne Ergebnis...</tr>"), 1);
    EXPECT_FALSE(b.FeatureInfoText.contains("not queryable"));
    EXPECT_TRUE(b.FeatureInfoText.contains("<p class=fkz>FKZ 12-0001</p>"));
    // The copies: the page as it came, HTML and text.
    const QStringList html = Kopien(tempArbeitsverzeichnis, ".innerHTML"), txt = Kopien(tempArbeitsverzeichnis, ".innerText");
    ASSERT_EQ(html.size(), 1);
    ASSERT_EQ(txt.size(), 1);
    const QByteArray roh = Bytes(tempArbeitsverzeichnis + html[0]), rohText = Bytes(tempArbeitsverzeichnis + txt[0]);
    EXPECT_TRUE(roh.contains("not queryable"));
    EXPECT_TRUE(roh.contains("<p class=fkz>FKZ 12-0001</p>"));
    EXPECT_FALSE(roh.contains("GetFeatureInfo ohne Ergebnis"));
    EXPECT_TRUE(rohText.contains("not queryable"));
    EXPECT_TRUE(rohText.contains("FKZ 12-0001"));
    EXPECT_FALSE(rohText.contains("<p"));

    // One service alone: the page's rule as a whole.
    for (const QString& k : html + txt)
        QFile::remove(tempArbeitsverzeichnis + k);
    eb->InfoDienstZeilen = nullptr;
    eb->WMSEbene[0]->setCurrentIndex(5);   // BB-Basemap
    InfoKlicken(f);
    ASSERT_NE(eb->browser, nullptr);
    EXPECT_EQ(eb->browser->FeatureInfoText, "<tr>GetFeatureInfo ohne Ergebnis...</tr>");
    EXPECT_EQ(eb->browser->WebBrowser->toPlainText().trimmed(), "GetFeatureInfo ohne Ergebnis...");
    const QStringList html1 = Kopien(tempArbeitsverzeichnis, ".innerHTML"), txt1 = Kopien(tempArbeitsverzeichnis, ".innerText");
    ASSERT_EQ(html1.size(), 1);
    ASSERT_EQ(txt1.size(), 1);
    EXPECT_TRUE(Bytes(tempArbeitsverzeichnis + html1[0]).contains("Layer 'raster' not queryable"));
    const QByteArray text1 = Bytes(tempArbeitsverzeichnis + txt1[0]);
    EXPECT_TRUE(text1.contains("# Anfrage [ BB-Basemap ]"));
    EXPECT_TRUE(text1.contains("Layer 'raster' not queryable"));
    EXPECT_FALSE(text1.contains("GetFeatureInfo ohne Ergebnis"));
}

// Whether a service answered is the program's knowledge: an answer that reads exactly as the
// program's no-answer row is that answer's own text, and a service that cannot be reached
// gets the line in the band. What is kept and saved is the fragments' text as ever.
TEST_F(WebFenster, OhneAntwortZeileNurWennKeineAntwortKam)
{
    FlurstücksinfoVorbereiten();
    const QString zeile = "<table > <td>Anfrage ohne Antwort...</td> </table>";
    eigeneInfo = zeile.toStdString();
    const QString url = QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS";
    ASSERT_TRUE(DienstZelleSetzen(2, "URL", url + "&teil=eigen"));   // BB-TOP answers the row
    ASSERT_TRUE(DienstZelleSetzen(4, "URL", "http://127.0.0.1:1/wms"));   // BW-TOP: nobody listens
    eb->InfoDienstZeilen = [] { return std::vector<int>{2, 4}; };
    InfoKlicken(f);
    ASSERT_NE(eb->browser, nullptr);
    FormWebBrowser& b = *eb->browser;
    const QString strich(81, '-');
    const auto [band, sonst] = BandUndAntworten(*b.WebBrowser->document());
    ASSERT_FALSE(band.isEmpty());
    EXPECT_EQ(band.mid(1), QStringList({strich, "# Anfrage [ BB-TOP ]", strich, strich, "# Anfrage [ BW-TOP ]", strich,
                                        "Anfrage ohne Antwort..."}));
    EXPECT_EQ(sonst, QStringList{"Anfrage ohne Antwort..."});
    const QString text = b.WebBrowser->toPlainText();
    const qsizetype erste = text.indexOf("Anfrage ohne Antwort...");
    EXPECT_GT(erste, text.indexOf("# Anfrage [ BB-TOP ]"));
    EXPECT_LT(erste, text.indexOf("# Anfrage [ BW-TOP ]"));
    // The page kept: the two fragments as the request run wrote them, each ending in the row.
    const QString trenner = "<table > <td>" + strich + "</td> </table>";
    EXPECT_TRUE(b.FeatureInfoText.endsWith(trenner + "<table > <td># Anfrage [ BB-TOP ]</td> </table>" + trenner + zeile +
                                           trenner + "<table > <td># Anfrage [ BW-TOP ]</td> </table>" + trenner + zeile))
        << b.FeatureInfoText.toStdString();
    ASSERT_TRUE(b.Speichern(dir.path() + "/i.html", 1));
    EXPECT_EQ(Bytes(dir.path() + "/i.html"), b.FeatureInfoText.toUtf8() + "\r\n");

    // The same answer from the level-1 service alone: its text, not the band's line.
    eb->InfoDienstZeilen = nullptr;
    eb->WMSEbene[0]->setCurrentIndex(1);
    InfoKlicken(f);
    const auto [band1, sonst1] = BandUndAntworten(*eb->browser->WebBrowser->document());
    EXPECT_FALSE(band1.contains("Anfrage ohne Antwort..."));
    EXPECT_EQ(sonst1, QStringList{"Anfrage ohne Antwort..."});
}

// The tables of a shown page, the nested ones too.
std::vector<QTextTable*> Tabellen(QTextDocument* d)
{
    std::vector<QTextTable*> t;
    std::vector<QTextFrame*> offen{d->rootFrame()};
    while (!offen.empty()) {
        QTextFrame* f = offen.back();
        offen.pop_back();
        for (QTextFrame* k : f->childFrames()) {
            if (auto* tab = qobject_cast<QTextTable*>(k))
                t.push_back(tab);
            offen.push_back(k);
        }
    }
    return t;
}

QString ZellenText(QTextTable* t, int zeile, int spalte)
{
    const QTextTableCell c = t->cellAt(zeile, spalte);
    QTextCursor a = c.firstCursorPosition();
    a.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return a.selectedText();
}

// The answer of the suite's own map server, from its HTML template: the window shows its
// table with the header and the values, as the server wrote them.
TEST_F(WebFenster, FeatureInfoZeigtDieTabelleDesDienstes)
{
    const QPoint mitte = FlurstücksinfoVorbereiten();
    eb->InfoAbfrage(mitte.x(), mitte.y());
    ASSERT_NE(eb->browser, nullptr);
    QTextDocument* d = eb->browser->WebBrowser->document();
    QTextTable* tabelle = nullptr;
    for (QTextTable* t : Tabellen(d))
        if (t->rows() == 2 && t->columns() == 2 && ZellenText(t, 0, 0) == "Kennzeichen")
            tabelle = t;
    ASSERT_NE(tabelle, nullptr) << d->toHtml().toStdString();
    EXPECT_EQ(ZellenText(tabelle, 0, 1), U("Fläche"));
    EXPECT_EQ(ZellenText(tabelle, 1, 0), "12-0001");
    EXPECT_EQ(ZellenText(tabelle, 1, 1), "160000");
    EXPECT_GT(tabelle->format().border(), 0);
    // Header cells bold, values not; the value keeps its alignment.
    EXPECT_EQ(tabelle->cellAt(0, 0).firstCursorPosition().charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(tabelle->cellAt(1, 0).firstCursorPosition().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(tabelle->cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignRight);
    EXPECT_FALSE(tabelle->cellAt(1, 0).firstCursorPosition().blockFormat().alignment() & Qt::AlignRight);
    EXPECT_TRUE(tabelle->cellAt(1, 0).firstCursorPosition().charFormat().toolTip().isEmpty());
    EXPECT_TRUE(d->toPlainText().contains("FKZ 12-0001"));
}

TEST_F(WebFenster, WerkzeugeStartansichtUndAussenseiten)
{
    QStringList geöffnet, dateien;
    eb->Öffnen = [&](const QString& a) { geöffnet << a; };
    eb->DateiÖffnen = [&](const QString& d) { dateien << d; };
    eb->WMSEbene[0]->setCurrentIndex(0);   // BB-ALKIS, built
    // The capabilities request into this process's WebServiceAnfrage file, opened as a file;
    // no login sent.
    server->AnfragenLeeren();
    eb->cmdExplorerRequest_Click(false);
    ASSERT_EQ(dateien.size(), 1);
    EXPECT_EQ(QFileInfo(dateien[0]).fileName(), "WebServiceAnfrage_" + EigenerProzess() + ".dat");
    EXPECT_TRUE(Bytes(dateien[0]).contains("WMT_MS_Capabilities"));
    for (const TestAnfrage& a : server->Anfragen())
        EXPECT_TRUE(a.Kopf("authorization").empty());
    // A request of another host gets no login of level 1.
    eb->txtMapRequest->setText("http://127.0.0.1:1/nirgends");
    eb->cmdExplorerRequest_Click(false);
    EXPECT_EQ(::Dienst().einträge.back().titel, "manueller Request");
    // The level's request in the browser.
    eb->cmdExplorerEb_Click(1);
    ASSERT_EQ(geöffnet.size(), 1);
    EXPECT_TRUE(geöffnet[0].contains("REQUEST=GetMap"));

    // The outside sites: the address on the clipboard and opened.
    eb->AufrufLGB();
    ASSERT_EQ(geöffnet.size(), 2);
    EXPECT_TRUE(geöffnet[1].contains("&center=412300,5812300&zoomlevel="));
    EXPECT_EQ(QApplication::clipboard()->text(), geöffnet[1]);
    eb->AufrufGoogle();
    EXPECT_TRUE(geöffnet[2].contains("/maps/@52.4"));
    EXPECT_TRUE(geöffnet[2].endsWith("z"));

}

// "als Start" on the options page, clicked: the real question box answered with Return keeps
// the settings file byte for byte and leaves no copy; "Ja" rewrites the four start lines and
// the message names the copy of the earlier file, which keeps its bytes.
TEST_F(WebFenster, AlsStartNurMitJa)
{
    eb->WMSEbene[0]->setCurrentIndex(0);   // BB-ALKIS, built
    const QString alt = ProgrammOrdner;
    ProgrammOrdner = dir.path() + "/programm";
    const QString config = ProgrammOrdner + "/config";
    QDir().mkpath(config);
    const QByteArray vorher = "X = 1\r\n\r\nStartMapWebService =alt\r\nStartMapWebServiceKoo = 1;2\r\n"
                              "StartMapWebServiceEPSG =25833\r\nStartMapWebServiceMaßstab =500\r\n";
    Anlegen(config + "/Katavo.dat", vorher);
    EinstellungenCacheLeeren();
    f.TabOptionenWählen();
    f.sevTabStripOptionen->setCurrentIndex(2);
    QCoreApplication::processEvents();
    auto* knopf = f.findChild<QPushButton*>("cmdNeueReferenzAlsStandard");
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(knopf->isVisible() && knopf->isEnabled());
    auto klicken = [&] {
        const QPoint m = knopf->rect().center();
        QTest::mousePress(knopf, Qt::LeftButton, {}, m);
        QTest::mouseMove(knopf, m + QPoint(1, 0));
        QTest::mouseRelease(knopf, Qt::LeftButton, {}, m + QPoint(1, 0));
    };
    auto kopien = [&] { return QDir(config).entryList({"Katavo.dat_*"}, QDir::Files | QDir::NoSymLinks); };

    std::vector<EchteFragen::Box> boxen;
    {
        EchteFragen echt;
        klicken();
        boxen = echt.boxen;
    }
    ASSERT_EQ(boxen.size(), 1u);
    EXPECT_EQ(boxen[0].titel, "Starteinstellung bearbeiten");
    EXPECT_EQ(boxen[0].standard, "Nein");
    EXPECT_EQ(boxen[0].geklickt, "Nein");
    EXPECT_EQ(Bytes(config + "/Katavo.dat"), vorher);
    EXPECT_TRUE(kopien().isEmpty()) << kopien().join(" ").toStdString();

    // Another user's links wait at the copy's names of the coming seconds; they lead to a
    // file of the other user's choice, which no copy may become.
    QStringList links;
    const QDateTime jetzt = QDateTime::currentDateTime();
    for (int s = 0; s < 60; ++s) {
        links << "Katavo.dat_" + jetzt.addSecs(s).toString("ddMMyyyyHHmmss") + ".dat";
        ASSERT_EQ(::symlink("../fremd", QFile::encodeName(config + "/" + links.back()).constData()), 0);
    }
    ::Dienst().einträge.clear();
    ::Dienst().antworten.push_back(Antwort::Ja);
    klicken();
    EXPECT_FALSE(QFileInfo::exists(ProgrammOrdner + "/fremd"));
    for (const QString& l : links)
        EXPECT_EQ(QFileInfo(config + "/" + l).symLinkTarget(), QFileInfo(ProgrammOrdner + "/fremd").absoluteFilePath());
    const QByteArray neu = Bytes(config + "/Katavo.dat");
    EXPECT_TRUE(neu.contains("StartMapWebService =BB-ALKIS\r\n")) << neu.toStdString();
    EXPECT_TRUE(neu.contains("StartMapWebServiceKoo =412300;5812300\r\n"));
    EXPECT_FALSE(neu.contains("\r\n\r\nStart"));
    ASSERT_EQ(kopien().size(), 1);
    const QString kopie = config + "/" + kopien()[0];
    EXPECT_TRUE(QRegularExpression("^Katavo\\.dat_[0-9]{14}_2\\.dat$").match(kopien()[0]).hasMatch())
        << kopien()[0].toStdString();
    EXPECT_EQ(Bytes(kopie), vorher);
    ASSERT_EQ(::Dienst().einträge.size(), 2u);
    EXPECT_EQ(::Dienst().einträge[1].text, U("Systemdatei Katavo.dat erfolgreich geändert!   \n"
                                              "Die bisherige Fassung ist gesichert in: ") + PfadText(kopie) + "   ");
    ProgrammOrdner = alt;
    EinstellungenCacheLeeren();
}

// The browser button of a level hands its last request to the desktop as a document is
// handed: where no browser opens (as offscreen), the message names the address.
TEST_F(WebFenster, BrowserknopfMeldetDieAdresse)
{
    eb->WMSEbene[0]->setCurrentIndex(0);   // BB-ALKIS, built
    const QString adresse = eb->Anfrage(1);
    ASSERT_TRUE(adresse.contains("REQUEST=GetMap"));
    f.TabOptionenWählen();
    f.sevTabStripOptionen->setCurrentIndex(2);
    QCoreApplication::processEvents();
    auto* knopf = f.findChild<QPushButton*>("cmdExplorer1Eb");
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(knopf->isVisible() && knopf->isEnabled());
    ::Dienst().einträge.clear();
    const QPoint m = knopf->rect().center();
    QTest::mousePress(knopf, Qt::LeftButton, {}, m);
    QTest::mouseMove(knopf, m + QPoint(1, 0));
    QTest::mouseRelease(knopf, Qt::LeftButton, {}, m + QPoint(1, 0));
    ASSERT_EQ(::Dienst().einträge.size(), 1u);
    EXPECT_EQ(::Dienst().einträge[0].text, U("Die Adresse kann nicht geöffnet werden: es ist kein Browser eingerichtet, "
                                              "oder er ließ sich nicht starten.\n\nAdresse: ") + adresse);
    // An address that is no web address goes nowhere and says nothing.
    ::Dienst().einträge.clear();
    eb->Öffnen("file:///etc/passwd");
    EXPECT_TRUE(::Dienst().einträge.empty());
}

TEST_F(WebFenster, AusgabebildDerDienste)
{
    eb->WMSEbene[0]->setCurrentIndex(1);
    const QString png = dir.path() + "/aus.png";
    ASSERT_TRUE(eb->Ausgabe().Erzeugen(QSize(100, 80), 2, "png", png));
    const QImage b(png);
    ASSERT_EQ(b.size(), QSize(200, 160));
    EXPECT_EQ(QColor(b.pixel(100, 80)), QColor(30, 160, 90));
    EXPECT_EQ(b.format(), QImage::Format_RGB32);   // no alpha: three bands
    // The extent of this picture stays behind: 100 points at the map's scale.
    EXPECT_NEAR(Val(MapXMax) - Val(MapXMin), 100 * 2.54 / 7200 * MapMeterJePunkt, 1e-3);
    const QString jpg = dir.path() + "/aus.jpg";
    ASSERT_TRUE(eb->Ausgabe().Erzeugen(QSize(100, 80), 1, "jpeg", jpg));
    EXPECT_EQ(QImage(jpg).size(), QSize(100, 80));
    EXPECT_FALSE(eb->Ausgabe().Erzeugen(QSize(100, 80), 1, "gif", dir.path() + "/aus.gif"));
    // In a folder every user may write into, a link planted at the name is replaced, its
    // target keeps its bytes; the picture gets the mode of any new file of the user, not
    // that of the working folder's picture it is copied from.
    const QString geteilt = dir.path() + "/geteilt";
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString draußen = dir.path() + "/draussen.png", verweis = geteilt + "/aus.png";
    Anlegen(draußen, "fremd");
    ASSERT_TRUE(QFile::link(draußen, verweis));
    const mode_t alteMaske = umask(022);
    ASSERT_TRUE(eb->Ausgabe().Erzeugen(QSize(100, 80), 2, "png", verweis));
    umask(alteMaske);
    EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
    EXPECT_FALSE(QFileInfo(verweis).isSymLink());
    EXPECT_EQ(QImage(verweis).size(), QSize(200, 160));
    EXPECT_EQ(QFile::permissions(verweis) & 0x0777, 0x0644);
}

TEST_F(WebFenster, ListeNachDemKatalogNeu)
{
    ASSERT_TRUE(DienstZelleSetzen(3, "Web-Service", "BB-DOP20c neu"));
    ASSERT_TRUE(DienstListeSpeichern());
    ASSERT_TRUE(DienstListeLaden(dir.path() + "/WebService.fil"));
    ASSERT_TRUE(DienstListeNeuGeladen);
    DienstListeNeuGeladen();
    EXPECT_EQ(eb->WMSEbene[0]->itemText(2), "BB-DOP20c neu");
    EXPECT_EQ(eb->WMSEbene[2]->count(), 8);
    EXPECT_EQ(eb->WMSEbene[2]->currentText(), "ohne");
    // The request log comes into view with its button.
    f.findChild<QPushButton*>("cmdErrorTextBox")->click();
    EXPECT_TRUE(eb->txtErrorTextBox->isVisibleTo(&f));
}

}  // namespace

namespace {

// Posts a left click to the widget's centre, as the window system would.
void KlickEinreihen(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    const QPointF g = w->mapToGlobal(p);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, {}, {}));
}

}  // namespace

// While the build waits for a held answer the window runs its timers and a click, shows
// its wait text, and keeps showing the last picture when the mouse moves over the map; the
// new picture comes when the answer is let go.
TEST_F(WebFenster, BedienbarWaehrendDieEbenenLaden)
{
    MapTitel = QStringLiteral("Gemarkung: Kemnitz, Flur: 7");
    const QPoint mitte(f.PictureMap->width() / 2, f.PictureMap->height() / 2);
    ASSERT_EQ(QColor(f.PictureMap->grab().toImage().pixel(mitte)), QColor(30, 160, 90));
    // The next picture differs from the one shown: level 1 in grey.
    eb->MapGrauEb[0]->setChecked(true);
    auto* knopf = new QPushButton(QStringLiteral("x"), &f);
    knopf->setGeometry(0, 0, 40, 20);
    knopf->show();
    knopf->raise();
    // Lives as long as this test: its timers never outlast the locals they write.
    QObject kontext;
    bool erreicht = false, klickImAufbau = false, rahmenSichtbar = false;
    QString warteText;
    QColor gezeigt;
    QObject::connect(knopf, &QPushButton::clicked, &kontext, [&] { klickImAufbau = f.Aufbau().Läuft(); });
    QTimer warten;
    warten.setInterval(10);
    QObject::connect(&warten, &QTimer::timeout, &kontext, [&] {
        if (erreicht)
            return;
        bool angefragt = false;
        for (const TestAnfrage& a : server->Anfragen())
            angefragt |= a.pfad.find("REQUEST=GetMap") != std::string::npos;
        if (!angefragt)
            return;
        erreicht = true;
        warteText = f.LabelBitteWarten->text();
        rahmenSichtbar = f.xpFrameBitteWarten->isVisible();
        KlickEinreihen(knopf);
        QTest::mouseMove(f.PictureMap, mitte + QPoint(5, 3));
        QTest::mouseMove(f.PictureMap, mitte);
        gezeigt = QColor(f.PictureMap->grab().toImage().pixel(mitte));
        // The click and the moves are served by the waiting build, then the answer goes.
        QTimer::singleShot(50, &kontext, [&] { zurückhalten = false; });
    });
    server->AnfragenLeeren();
    zurückhalten = true;
    warten.start();
    MapNeuZeichnen = true;   // past the cached answer of the start
    QTest::mouseClick(f.cmdRefresh, Qt::LeftButton);
    MapNeuZeichnen = false;
    warten.stop();
    ASSERT_TRUE(erreicht);
    EXPECT_TRUE(klickImAufbau);
    EXPECT_TRUE(rahmenSichtbar);
    EXPECT_EQ(warteText, "WMS-Anfragen...");
    EXPECT_EQ(gezeigt, QColor(30, 160, 90));
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());
    EXPECT_EQ(f.windowTitle(), "WMS-GetMap Gemarkung: Kemnitz, Flur: 7");
    const QColor neu(f.PictureMap->grab().toImage().pixel(mitte));
    EXPECT_NE(neu, QColor(30, 160, 90));
    EXPECT_EQ(neu.red(), neu.green());
}

namespace {

// Records what the wait frame shows: every text it holds while visible, once per change,
// read each time the running work lets the event loop turn.
class Wartebeobachter : public QObject
{
public:
    explicit Wartebeobachter(FormMap& f) : karte(f)
    {
        auto* t = new QTimer(this);
        t->setInterval(0);
        connect(t, &QTimer::timeout, this, [this] {
            const QString text = karte.xpFrameBitteWarten->isVisible() ? karte.LabelBitteWarten->text() : QString();
            if (text != letzter && !text.isEmpty())
                gezeigt << text;
            letzter = text;
        });
        t->start();
    }
    QStringList gezeigt;

private:
    FormMap& karte;
    QString letzter;
};

// Whether `teile` occur in `liste` in this order (others may lie between).
bool InDieserFolge(const QStringList& liste, const QStringList& teile)
{
    qsizetype i = 0;
    for (const QString& t : liste)
        if (i < teile.size() && t == teile[i])
            ++i;
    return i == teile.size();
}

}  // namespace

// The overlays' wait texts as the frame shows them: the GEOgraf drawing, the survey points'
// query and their closing step; in the zoom animation only the query's.
TEST_F(WebFenster, WartetexteDerUeberlagerungen)
{
    const QString db = dir.path() + "/punkte.sqlite";
    {
        Datenbank d = Datenbank::Erstellen(db);
        PunkttabelleAnlegen(d);
        for (int i = 0; i < 5; ++i)
            d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES (?, '2', ?, '5812300.000')"),
                        {Wert(QStringLiteral("P%1").arg(i)), Wert(QStringLiteral("3%1.000").arg(412290 + 5 * i))});
        d.Schließen();
    }
    PunktZustand& q = QGISZustand();
    q.QGISDatenbankDatei = db;
    q.QGISDatenGeladen = true;
    q.ComboTabl = "QGIS";
    q.listenZeilen = 5;

    f.GrafbatWählen = [] { return Testdaten("/map/grafbat.out"); };
    ::Dienst().antworten = {Antwort::Nein};
    QWidget* geograf = f.Coolbar2->widgetForAction(f.Knopf("btnMapAlkisVis"));
    ASSERT_NE(geograf, nullptr);
    {
        Wartebeobachter w(f);
        QTest::mouseClick(geograf, Qt::LeftButton);
        ASSERT_TRUE(f.Knopf("btnMapAlkisVis")->isChecked());
        EXPECT_TRUE(InDieserFolge(w.gezeigt, {"starte Visualisierung...", "Visualisierung OUT-Daten...",
                                             U("SQL-Anfrage Visualisierung, bitte warten!   "),
                                             "Visualisierung wird bearbeitet... "}))
            << w.gezeigt.join(" | ").toStdString();
    }
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());
    EXPECT_EQ(PunktÜberlagerung().abfragen, 1);

    // The zoom animation: the query still says what it does, nothing else is shown.
    QTest::mouseClick(f.chkDemoKatavo, Qt::LeftButton, {}, QPoint(6, f.chkDemoKatavo->height() / 2));
    ASSERT_TRUE(f.chkDemoKatavo->isChecked());
    f.DemoTimer->stop();
    q.QGISBBoxGezeichnet.clear();
    {
        Wartebeobachter w(f);
        QTest::mouseClick(f.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(w.gezeigt, QStringList({U("SQL-Anfrage Visualisierung, bitte warten!   ")}));
    }
    EXPECT_EQ(PunktÜberlagerung().abfragen, 2);
}

TEST_F(WebFenster, WartetexteUndSchritteDesAufbaus)
{
    QStringList folge;
    const auto warten = f.Aufbau().BitteWarten;
    f.Aufbau().BitteWarten = [&](bool zeigen, const QString& t) {
        if (zeigen)
            folge << f.Aufbau().Schritt + " | " + t;
        warten(zeigen, t);
    };
    // Blank title: it becomes "Tessaro" and the caption stays.
    f.setWindowTitle("vorher");
    MapTitel = "   ";
    f.Steuerung().cmdRefresh_Click();
    EXPECT_EQ(MapTitel, "Tessaro");
    EXPECT_EQ(f.windowTitle(), "vorher");
    EXPECT_EQ(folge, QStringList({"C | WMS-Anfrage...", "L1 Zusammenstellung Anfrage | WMS-Anfragen...",
                                  U("Prüfung HTTP-Anfrage | Prüfung HTTP-Anfrage..."),
                                  U("Bildkorrekturen 1.Ebene | Ausführung Bildkorrekturen Ebene 1 ..."),
                                  U("Bildkorrekturen 1.Ebene | Ausführung Bildkorrekturen beendet..."),
                                  "speichern Bitmap | starte Visualisierung..."}))
        << folge.join("\n").toStdString();
    // The zoom animation runs without any wait text.
    folge.clear();
    f.chkDemoKatavo->setChecked(true);
    f.Steuerung().cmdRefresh_Click();
    f.chkDemoKatavo->setChecked(false);
    f.DemoTimer->stop();
    EXPECT_TRUE(folge.isEmpty()) << folge.join("\n").toStdString();
}

namespace {

// A service list that fails on reading, as a broken list file would.
struct KaputteListe : WebDienstlisteSpeicher
{
    WebDienst Dienst(int) const override { throw std::runtime_error("Liste defekt"); }
};

}  // namespace

TEST_F(WebFenster, FehlerNenntDenSchritt)
{
    KaputteListe kaputt;
    WebDienstliste* alt = eb->web.dienste;
    eb->web.dienste = &kaputt;
    ::Dienst().einträge.clear();
    f.Steuerung().cmdRefresh_Click();
    eb->web.dienste = alt;
    ASSERT_FALSE(::Dienst().einträge.empty());
    EXPECT_EQ(::Dienst().einträge.back().titel, "Katavo: MAP-Load");
    EXPECT_EQ(::Dienst().einträge.back().text,
              U("Fehler: [0, Liste defekt] Zeile: AAA1, bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "));
}

namespace {

// Whether the server was asked for a map since its log was emptied.
bool GetMapAngefragt(TestServer& server)
{
    for (const TestAnfrage& a : server.Anfragen())
        if (a.pfad.find("REQUEST=GetMap") != std::string::npos)
            return true;
    return false;
}

}  // namespace

// A level 1 without a service name asks nothing: one warning, the zoom step that led there
// taken back, the options free again. A service that does not answer still gets the
// handed-over parcel drawn, over white.
TEST_F(WebFenster, OhneDienstInEbene1UrlFehlt)
{
    const double korrektur = MapMaßstabKorrektur;
    const QString maßstab = f.MapAnzMaßstab->text();
    ASSERT_FALSE(maßstab.isEmpty());
    // The user blanks the level-1 box and zooms out a step (the right button on the zoom
    // button).
    QLineEdit* name = eb->WMSEbene[0]->lineEdit();
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, "   ");
    ASSERT_EQ(eb->WMSEbene[0]->currentText(), "   ");
    server->AnfragenLeeren();
    ::Dienst().einträge.clear();
    const int aufbauten = f.Aufbau().Aufbauten();
    // The right button's release, then the context request the window system sends after it.
    const QPoint mitte = f.cmdMapMKorr->rect().center();
    QTest::mouseClick(f.cmdMapMKorr, Qt::RightButton, {}, mitte);
    QContextMenuEvent menü(QContextMenuEvent::Mouse, mitte, f.cmdMapMKorr->mapToGlobal(mitte));
    QCoreApplication::sendEvent(f.cmdMapMKorr, &menü);
    ASSERT_EQ(::Dienst().einträge.size(), 1u);
    EXPECT_EQ(::Dienst().einträge[0].text, "URL fehlt!   ");
    EXPECT_EQ(::Dienst().einträge[0].titel, "Katavo");
    EXPECT_FALSE(GetMapAngefragt(*server));
    EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten);
    EXPECT_DOUBLE_EQ(MapMaßstabKorrektur, korrektur);
    EXPECT_EQ(f.MapAnzMaßstab->text(), maßstab);
    EXPECT_TRUE(eb->WMSEbene[0]->isEnabled());
    EXPECT_TRUE(eb->TranspEb1->isEnabled());
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());

    // Back on a service, which now does not answer: the parcel over white.
    DataGrid übergabe;
    for (const char* s : {"A", "B", "C", "D", "E"})
        übergabe.SpalteHinzufügen(s, s, 600);
    übergabe.ZeileHinzufügen("412250 5812250 412350 5812250 412350 5812350 412250 5812350 412250 5812250\t1\t"
                             "412300 5812300\t\t12-0001");
    f.ÜbergaberasterSetzen(&übergabe);
    schweigen = true;
    eb->WMSEbene[0]->setCurrentIndex(1);   // BB-TOP
    ::Dienst().einträge.clear();
    server->AnfragenLeeren();
    QTest::mouseClick(f.cmdNeuZeichnen, Qt::LeftButton);   // past the cached answers
    f.ÜbergaberasterSetzen(nullptr);
    EXPECT_TRUE(GetMapAngefragt(*server));
    ASSERT_FALSE(::Dienst().einträge.empty());
    EXPECT_EQ(::Dienst().einträge.back().titel, "Ebene: 1, Fehler beim Download");
    const QImage bild = f.Leinwand().Karte().Image().Bild();
    EXPECT_EQ(QColor(bild.pixel(2, 2)), QColor(Qt::white));
    int flurstück = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            flurstück += (bild.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(flurstück, 200);
}

// The map window's request log is a channel as the error output is: a text that reached it
// without its escape (a service's word, the gazetteer's address) shows its controls as
// references there, and its own line breaks stay.
TEST_F(WebFenster, DasProtokollDerKarteZeigtSteuerzeichenAlsReferenz)
{
    f.ProtokollEinfügen(QString::fromUtf16(u"\r\nDienst: a\x1b]0;t\x07\x202e" u"b\x85" u"c\r\n"));
    EXPECT_TRUE(eb->txtErrorTextBox->toPlainText().endsWith(QStringLiteral("\nDienst: a&#x1B;]0;t&#x7;&#x202E;b&#x85;c\n")))
        << eb->txtErrorTextBox->toPlainText().toStdString();
}

// A layer's name and title are words of the service list: the level's list draws them
// escaped, and its entry keeps the name the request asks for.
TEST_F(WebFenster, EbenenlisteZeigtDieWorteEscapt)
{
    ASSERT_TRUE(DienstZelleSetzen(7, "Layer", QString::fromUtf16(u"raster~R&a\x1b]0;t\x07\x202eq}{flst~F")));
    eb->WMSEbene[1]->setCurrentIndex(6);
    ASSERT_EQ(eb->LayerEbene[1]->count(), 2);
    const QListWidgetItem* eintrag = eb->LayerEbene[1]->item(0);
    EXPECT_EQ(eintrag->text(), QString::fromUtf16(u"raster; R&a\x1b]0;t\x07\x202eq"));
    // drawn escaped: as wide as the escaped text at least
    const QString gezeigt = QStringLiteral("raster; R&amp;a&#x1B;]0;t&#x7;&#x202E;q");
    const QFontMetrics schrift(eb->LayerEbene[1]->font());
    EXPECT_GE(eb->LayerEbene[1]->sizeHintForIndex(eb->LayerEbene[1]->model()->index(0, 0)).width(),
              schrift.horizontalAdvance(gezeigt));
}
