// One hit end to end: the map window's "btnOrtssuche" opens the search window, a search by
// parcel key against the loopback gazetteer jumps to the parcel, and the real map window
// applies scale and centre through its own fields and rebuilds, its level picture coming
// from MapServer on loopback for the new extent; the outline lies over the map.
#include "services/FormMapsSuche.h"
#include "services/gazetteer_server.h"
#include "services/ortssuche_anbindung.h"
#include "support/mapserver.h"
#include "support/takte.h"

#include "common/datagrid.h"
#include "common/http.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <fstream>

namespace {

// The level picture of the map build: one GetMap for the current extent.
class MapServerEbenen : public WebEbenenQuelle
{
public:
    explicit MapServerEbenen(QString basis) : basis(std::move(basis)) {}
    QImage Ebenenbild(int breite, int höhe) override
    {
        const HttpAntwort a = HttpAnfrage(basis + QStringLiteral("/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"
                                                                 "&LAYERS=raster&STYLES=&SRS=EPSG:25833&FORMAT=image/png"
                                                                 "&BBOX=") +
                                          MapBBox + QStringLiteral("&WIDTH=%1&HEIGHT=%2").arg(breite).arg(höhe));
        return a.erfolg ? QImage::fromData(a.inhalt) : QImage();
    }
    QString basis;
};

}  // namespace

TEST(GazetteerKarte, HitThroughTheRealMapWindow)
{
    ASSERT_TRUE(MapServerDa()) << "mapserv fehlt (Paket cgi-mapserver)";
    GazetteerUmgebung g;
    Dienst().einträge.clear();

    // A red raster around the parcel 366000-366010 / 5807000-5807010.
    const std::string o = g.ordner.path().toStdString();
    ASSERT_EQ(QProcess::execute(QStringLiteral("gdal_create"),
                                {"-q", "-of", "GTiff", "-outsize", "100", "100", "-bands", "3", "-burn", "200", "-burn",
                                 "20", "-burn", "20", "-a_srs", "EPSG:25833", "-a_ullr", "365900", "5807100", "366100",
                                 "5806900", g.ordner.filePath("r.tif")}),
              0);
    std::ofstream(o + "/t.map") << "MAP\n NAME \"t\"\n EXTENT 365900 5806900 366100 5807100\n"
                                   " PROJECTION \"init=epsg:25833\" END\n"
                                   " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\"\n"
                                   "  \"wms_enable_request\" \"*\" END END\n"
                                   " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA " +
                                       MapText(o + "/r.tif") + "\n  PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/t.map");
    TestServer wms([&](const TestAnfrage& a, TestVerbindung& v) { MapServerCgi(a, v, konfig); });
    MapServerEbenen ebenen(QString::fromStdString(wms.Basis()));

    // The map's service list holds the rows the presets select by name.
    {
        DataGrid& d = GridWebService();
        d.AllesLeeren();
        for (const char* k : {"id", "Web-Service", "URL"})
            d.SpalteHinzufügen(QString::fromLatin1(k), QString::fromLatin1(k), 1000);
        for (const char* n : {"BB-ALKIS", "BB-TOP", "BB-Verwaltungsgrenzen", "BB-Flurgrenzen"}) {
            const int r = d.ZeileHinzufügen();
            d.SetzeZelle(r, QStringLiteral("id"), QString::number(r));
            d.SetzeZelle(r, QStringLiteral("Web-Service"), QString::fromLatin1(n));
            d.SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(wms.Basis()) + QStringLiteral("/wms"));
        }
    }

    OrtssucheAnbinden();
    FormMap karte;
    karte.Aufräumfrage = [](const QString&) { return false; };
    karte.Aufbau().Ebenen = &ebenen;
    karte.Form_Load();
    // Level 1 names a service of the list before the hit's preset chooses its own.
    karte.Eingaben().WMSEbene1 = QStringLiteral("BB-TOP");
    karte.resize(800, 600);
    karte.show();
    EinmalOhneTaktVerarbeiten(karte.Timer1);
    MapMitteRechtswert = 400000;
    MapMitteHochwert = 5800000;
    karte.Timer1_Timer();
    // The map's request log (its own box when the map has one).
    QPlainTextEdit* eigenesProtokoll = nullptr;
    auto protokollText = [&]() -> QString {
        if (auto* p = karte.findChild<QPlainTextEdit*>(QStringLiteral("txtErrorTextBox")))
            return p->toPlainText();
        if (auto* t = karte.findChild<QTextEdit*>(QStringLiteral("txtErrorTextBox")))
            return t->toPlainText();
        return QString();
    };
    if (!karte.findChild<QPlainTextEdit*>(QStringLiteral("txtErrorTextBox")) &&
        !karte.findChild<QTextEdit*>(QStringLiteral("txtErrorTextBox"))) {
        eigenesProtokoll = new QPlainTextEdit(&karte);
        eigenesProtokoll->setObjectName(QStringLiteral("txtErrorTextBox"));
    }
    const QString protokollVorher = protokollText();

    ASSERT_TRUE(karte.Knopf(QStringLiteral("btnOrtssuche"))->isEnabled());
    karte.Coolbar2_ButtonClick(QStringLiteral("btnOrtssuche"));
    FormMapsSuche* suche = FormMapsSucheInstanz();
    ASSERT_NE(suche, nullptr);
    EXPECT_TRUE(suche->isVisible());
    EXPECT_EQ(suche->parentWidget(), &karte);

    wms.AnfragenLeeren();
    suche->TabStripSuche->setCurrentIndex(1);
    suche->txtFKZ->setText(QStringLiteral("12192700500031005000"));
    suche->cmdSuchen->click();

    // The map window took scale and centre from its own fields.
    EXPECT_EQ(karte.txtMapReferenzkoordinaten->text(), QStringLiteral("366005;5807005"));
    EXPECT_EQ(MapMitteRechtswert, 366005);
    EXPECT_EQ(karte.MapAnzMaßstab->text(), QStringLiteral("1:1000"));
    EXPECT_EQ(karte.Eingaben().WMSEbene1, QStringLiteral("BB-ALKIS"));
    EXPECT_EQ(karte.Eingaben().WMSEbene2, QStringLiteral("BB-TOP"));
    // The request went into the map's log: address and the line of 200 "-".
    const QString protokoll = protokollText().mid(protokollVorher.size());
    EXPECT_TRUE(protokoll.contains(suche->txtHostnameEasyToUseGazetteer->text())) << protokoll.toStdString();
    EXPECT_TRUE(protokoll.contains(QString(200, QLatin1Char('-'))));
    EXPECT_FALSE(suche->txtHostnameEasyToUseGazetteer->text().isEmpty());
    EXPECT_EQ(OrtssucheTreffer, QStringLiteral("Flurstück"));
    EXPECT_EQ(OrtssucheKoordinaten, QStringLiteral("366005;5807005"));
    // MapServer was asked for the extent around the hit.
    bool umTreffer = false;
    for (const TestAnfrage& a : wms.Anfragen()) {
        const QStringList b = Parameter(a, "BBOX").split(',');
        if (b.size() == 4 && b[0].toDouble() < 366005 && b[2].toDouble() > 366005 && b[1].toDouble() < 5807005 &&
            b[3].toDouble() > 5807005)
            umTreffer = true;
    }
    EXPECT_TRUE(umTreffer);
    // The map shows MapServer's raster and the blue outline over it.
    const QImage bild = karte.Leinwand().Karte().Image().Bild();
    int rot = 0, blau = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QColor c(bild.pixel(x, y));
            rot += c == QColor(200, 20, 20);
            blau += c == QColor(0, 0, 255);
        }
    EXPECT_GT(rot, 1000);
    EXPECT_GT(blau, 20);
    EXPECT_EQ(suche->txtGem->text(), QStringLiteral("Bornim"));
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();

    // A house-coordinate hit draws the point symbol (white, red edge) at the hit.
    // Red pixels in all, and those farther than 20 pixels from the picture's middle.
    auto rotePunkte = [&](int* abseits) {
        const QImage b = karte.Leinwand().Karte().Image().Bild();
        int n = 0;
        *abseits = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (QColor(b.pixel(x, y)) == QColor(255, 0, 0)) {
                    ++n;
                    *abseits += std::abs(x - b.width() / 2) > 20 || std::abs(y - b.height() / 2) > 20;
                }
        return n;
    };
    int abseitsVorher = 0, abseits = 0;
    const int rotVorher = rotePunkte(&abseitsVorher);
    FormMapOrtssucheKarte(karte).PunktZeichnen(QStringLiteral("366005"), QStringLiteral("5807005"));
    EXPECT_GT(rotePunkte(&abseits), rotVorher + 20);
    EXPECT_EQ(abseits, abseitsVorher);   // at the hit, the map's centre

    // The start-up search by parcel key goes the same way.
    MapStartSucheFKZ = QStringLiteral("12192700500031005000");
    g.server.AnfragenLeeren();
    karte.Timer1_Timer();
    EXPECT_TRUE(MapStartSucheFKZ.isEmpty());
    ASSERT_EQ(g.Suchanfragen().size(), 1u);
    EXPECT_EQ(Parameter(g.Suchanfragen()[0], "Filter"), QStringLiteral("12192700500031005000"));
    EXPECT_EQ(suche->TabStripSuche->currentIndex(), 1);

    // The search window goes with the map.
    karte.hide();
    EXPECT_FALSE(suche->isVisible());

    karte.Aufbau().Ebenen = nullptr;
    delete eigenesProtokoll;
    GridWebService().AllesLeeren();
    delete suche;
    OrtssucheÖffnen = nullptr;
    OrtssucheStartsuche = nullptr;
}
