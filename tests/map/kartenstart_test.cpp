// "Tessaro" from the main window's toolbar into the real map window, against a service list
// on loopback MapServer: the start view of the shipped settings, a start without a centre
// (one message, no map, no request), and a parcel handed over afterwards into the open
// window, which is then built and drawn.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

#include "common/datagrid.h"
#include "common/einstellungen.h"
#include "kartentest.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/karte_anbindung.h"
#include "map/karte/startablauf.h"
#include "support/mapserver.h"

using namespace kartentest;

namespace {

// The lines of the start view as the program ships them.
QByteArray GelieferteStartansicht()
{
    QFile f(QStringLiteral(KATAVO_SOURCE_DIR "/config/Katavo.dat"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray zeilen;
    for (const QByteArray& z : f.readAll().split('\n'))
        if (z.startsWith("StartMapWebService"))
            zeilen += z + '\n';
    return zeilen;
}

// Runs the event loop until `fertig` holds; false when it did not within half a minute.
bool WartenBis(const std::function<bool()>& fertig)
{
    QElapsedTimer uhr;
    uhr.start();
    while (!fertig()) {
        if (uhr.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A left click with a small move between press and release.
void Klicken(QWidget* w, QPoint p)
{
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseMove(w, p + QPoint(1, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, p + QPoint(1, 0));
}

class TessaroStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MapServerDa())
            GTEST_SKIP() << "mapserv fehlt";
        // A green raster over the sample's area.
        const std::string o = p.dir.path().toStdString();
        QProcess::execute("gdal_create", {"-q", "-of", "GTiff", "-outsize", "100", "100", "-bands", "3", "-burn", "30",
                                          "-burn", "160", "-burn", "90", "-a_srs", "EPSG:25833", "-a_ullr", "410000",
                                          "5715000", "415000", "5710000", p.dir.filePath("r.tif")});
        std::ofstream(o + "/t.map") << "MAP\n NAME \"t\"\n EXTENT 410000 5710000 415000 5715000\n"
                                       " PROJECTION \"init=epsg:25833\" END\n"
                                       " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\"\n"
                                       "  \"wms_enable_request\" \"*\" END END\n"
                                       " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA \""
                                    << o << "/r.tif\" PROJECTION \"init=epsg:25833\" END END\nEND\n";
        konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/t.map");
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) { MapServerCgi(a, v, konfig); });
        // The service list names the shipped start service.
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "Transparenz", "MapLizenz"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Web-Service", "TopPlusOpen BKG");
        g.SetzeZelle(z, "URL", QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS");
        g.SetzeZelle(z, "Layer", "raster~Raster");
        g.SetzeZelle(z, "LayerAuswahl", "true");
        g.SetzeZelle(z, "Transparenz", "False");
        ASSERT_TRUE(g.DateiSpeichern(p.pfad + "/config/WebService.fil"));
    }
    void TearDown() override
    {
        if (HauptfensterAnbindungen().Karte)
            HauptfensterAnbindungen().Karte()->Entladen();
        h.reset();
        HauptfensterAnbindungen() = {};
        SchalterZurücksetzen();
        MapFensterTitel.clear();
        MapTitel.clear();
        MapStartAusDaten = false;
        MapMaßstabKorrektur = 0;
        EinstellungenCacheLeeren();
    }

    // The main window on the test's settings plus `startansicht`, with one parcel of the
    // sample's first Gemarkung in its grid and no row selected.
    void Starten(const QByteArray& startansicht)
    {
        {
            QFile k(p.pfad + "/config/Katavo.dat");
            ASSERT_TRUE(k.open(QIODevice::Append));
            k.write("\r\n" + startansicht);
        }
        EinstellungenCacheLeeren();
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
        KarteAnbinden();
        EPSG.clear();
        MapMitteRechtswert = MapMitteHochwert = 0;
        MapFensterTitel.clear();
        h = std::make_unique<FormDatenbank>();
        KarteMitHauptfensterVerbinden(*h);
        h->beenden.prozessEnde = [](int) {};
        h->beenden.spaltenbreitenSpeichern = [] {};
        ASSERT_TRUE(h->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        // The list of this program folder, not one an earlier test left in memory.
        ASSERT_TRUE(DienstListeLaden());
        DataGrid& g = *h->GridKatavo;
        for (const char* s : {"Flurstückskennzeichen", "UmringFlurstück", "Flurstück", "Rechtswert", "Hochwert",
                              "InteriorFlurstück", "EPSG", "Gemarkung", "Flur"})
            g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Flurstückskennzeichen", "12345600700012000000");
        g.SetzeZelle(r, "UmringFlurstück", "412000 5712000 412040 5712000 412040 5712030 412000 5712030 412000 5712000");
        g.SetzeZelle(r, "Flurstück", "12");
        g.SetzeZelle(r, "Rechtswert", "412020");
        g.SetzeZelle(r, "Hochwert", "5712015");
        g.SetzeZelle(r, "EPSG", "25833");
        g.SetzeZelle(r, "Gemarkung", "Musterdorf");
        g.SetzeZelle(r, "Flur", "007");
        h->FramesSperren(true);   // as after loading data
        h->show();
        DienstLeeren();
        server->AnfragenLeeren();
    }

    void Tessaro()
    {
        QWidget* knopf = h->Coolbar2->widgetForAction(h->Coolbar2->Knopf("btnInternetMap"));
        ASSERT_NE(knopf, nullptr);
        ASSERT_TRUE(knopf->isEnabled());
        Klicken(knopf, knopf->rect().center());
    }

    void ZeileWählen()
    {
        DataGrid& g = *h->GridKatavo;
        const QRect zeile = g.visualRect(g.model()->index(0, 1));
        ASSERT_TRUE(zeile.isValid());
        Klicken(g.viewport(), zeile.center());
        ASSERT_EQ(g.AnzahlAusgewählt(), 1);
    }

    // The BBOX values of the GetMap requests since the log was emptied.
    std::vector<std::vector<double>> GetMapBoxen()
    {
        std::vector<std::vector<double>> boxen;
        for (const TestAnfrage& a : server->Anfragen()) {
            const QString q = QString::fromStdString(a.Abfrage());
            if (!q.contains("REQUEST=GetMap"))
                continue;
            EXPECT_TRUE(q.contains("SRS=EPSG:25833")) << a.pfad;
            std::vector<double> b;
            for (const QString& t : q.section("BBOX=", 1).section('&', 0, 0).split(','))
                b.push_back(t.toDouble());
            boxen.push_back(b);
        }
        return boxen;
    }

    // The parcel's outline (black on a service without "ALK") on the green map.
    static int Flurstückspixel(FormMap& f) { return Anzahl(f.Leinwand().Karte(), 0); }
    static QColor Mitte(FormMap& f, int dx = 0, int dy = 0)
    {
        const QImage b = f.Leinwand().Karte().Image().Bild();
        return QColor(b.pixel(b.width() / 2 + dx, b.height() / 2 + dy));
    }

    Programmordner p;
    std::string konfig;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<FormDatenbank> h;
};

}  // namespace

// No start centre: "Tessaro" without a row says so once and asks for nothing, also when the
// window is laid out again; a row and "Tessaro" then build the map at the parcel.
TEST_F(TessaroStart, OhneStartmitteDannFlurstück)
{
    QByteArray ansicht = GelieferteStartansicht();
    const qsizetype koo = ansicht.indexOf("StartMapWebServiceKoo");
    ASSERT_GE(koo, 0);
    ansicht = ansicht.left(koo) + "StartMapWebServiceKoo =\r\n" + ansicht.mid(ansicht.indexOf('\n', koo) + 1);
    Starten(ansicht);

    Tessaro();
    FormMap* f = KartenfensterWennVorhanden();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    // The start comes with the window's layout.
    ASSERT_TRUE(WartenBis([&] { return !Dienst().einträge.empty(); }));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, StartOhneMitteText());
    EXPECT_EQ(Dienst().einträge[0].titel, "Tessaro");
    EXPECT_TRUE(GetMapBoxen().empty());
    // Laid out anew, it starts again, without a second message.
    f->resize(f->width() - 50, f->height() - 50);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WartenBis([&] { return !f->Timer1->isActive(); }));
    EXPECT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(GetMapBoxen().empty());

    // A row, then "Tessaro": the map is built at the parcel and draws it.
    ZeileWählen();
    Tessaro();
    const auto boxen = GetMapBoxen();
    ASSERT_FALSE(boxen.empty()) << MeldungsBoxen().join(" | ").toStdString();
    const std::vector<double>& b = boxen.back();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_NEAR((b[0] + b[2]) / 2, 412020, 0.01);
    EXPECT_NEAR((b[1] + b[3]) / 2, 5712015, 0.01);
    EXPECT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Musterdorf, Flur: 7");
    EXPECT_EQ(f->MapAnzMaßstab->text(), "1:1000");
    EXPECT_EQ(Mitte(*f, 0, 150), QColor(30, 160, 90));
    EXPECT_GT(Flurstückspixel(*f), 200);
    EXPECT_EQ(Dienst().einträge.size(), 1u) << MeldungsBoxen().join(" | ").toStdString();
}

// The shipped start view: the map asks its service for the sample's area at 1:10000, and a
// parcel handed over afterwards is drawn at its place.
TEST_F(TessaroStart, GelieferteStartansichtZeigtDasBeispiel)
{
    Starten(GelieferteStartansicht());
    Tessaro();
    FormMap* f = KartenfensterWennVorhanden();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WartenBis([&] { return !GetMapBoxen().empty(); })) << MeldungsBoxen().join(" | ").toStdString();
    const std::vector<double> b = GetMapBoxen().back();
    ASSERT_EQ(b.size(), 4u);
    // The sample's parcels lie within 412000 5712000 and 413060 5713040.
    EXPECT_LT(b[0], 412000);
    EXPECT_LT(b[1], 5712000);
    EXPECT_GT(b[2], 413060);
    EXPECT_GT(b[3], 5713040);
    EXPECT_EQ(f->MapAnzMaßstab->text(), "1:10000");
    EXPECT_EQ(f->txtEPSG->text(), "25833");
    EXPECT_EQ(Mitte(*f), QColor(30, 160, 90));
    EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();

    server->AnfragenLeeren();
    ZeileWählen();
    Tessaro();
    const auto boxen = GetMapBoxen();
    ASSERT_FALSE(boxen.empty());
    EXPECT_NEAR((boxen.back()[0] + boxen.back()[2]) / 2, 412020, 0.01);
    EXPECT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Musterdorf, Flur: 7");
    EXPECT_GT(Flurstückspixel(*f), 30);
}
