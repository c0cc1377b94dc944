// "Tessaro" from the main window's toolbar into the real map window, against a service list
// on loopback MapServer: the start view of the shipped settings, a start without a centre
// (one message, no map, no request), a parcel handed over afterwards into the open window,
// which is then built and drawn, the map in front after a failed build, a press during
// the build of a row click, the keys after "Tessaro", the map closed and opened again, the
// first scale, and "Tessaro" after the NAS window was closed.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <fstream>
#include <functional>

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/einstellungen.h"
#include "kartentest.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/karte_anbindung.h"
#include "map/karte/startablauf.h"
#include "map/web/kartenebenen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "support/echte_fragen.h"
#include "support/frist.h"
#include "support/mapserver.h"
#include "support/pfade.h"
#include "support/takte.h"

using namespace kartentest;

namespace {

// The lines of the start view as the program ships them.
QByteArray GelieferteStartansicht()
{
    QFile f(Quellordner("/config/Katavo.dat"));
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
                                       " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA "
                                    << MapText(o + "/r.tif") << " PROJECTION \"init=epsg:25833\" END END\nEND\n";
        konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/t.map");
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            const bool getMap = a.pfad.find("REQUEST=GetMap") != std::string::npos;
            // Held GetMap answers wait until the test lets them go (at most half a minute).
            if (zurückhalten && getMap)
                for (int i = 0; i < 1500 && zurückhalten; ++i)
                    v.Warten(20);
            // A service out of reach: the connection closes without an answer.
            if (schweigen && getMap)
                return;
            MapServerCgi(a, v, konfig);
        });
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
        FormALKISNurInitialisieren = false;
        EinstellungenCacheLeeren();
    }

    // The main window on the test's settings plus `startansicht`, with one parcel of the
    // sample's first Gemarkung in its grid and no row selected.
    void Starten(const QByteArray& startansicht)
    {
        EinstellungenAnhängen(p.pfad, VonAnsi(startansicht));
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
        KarteAnbinden();
        if (mitNAS)
            DatenLadenAnbinden();
        EPSG.clear();
        MapMitteRechtswert = MapMitteHochwert = 0;
        MapFensterTitel.clear();
        // No data file: the NAS window, when it is shown, opens empty instead of asking
        // for the import of one.
        ImportDatei.clear();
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

    // A click on grid row `zeile` (1-based): that row alone is selected.
    void ZeileWählen(int zeile = 1)
    {
        DataGrid& g = *h->GridKatavo;
        const QRect r = g.visualRect(g.model()->index(zeile - 1, 1));
        ASSERT_TRUE(r.isValid());
        Klicken(g.viewport(), r.center());
        ASSERT_EQ(g.AnzahlAusgewählt(), 1);
        ASSERT_TRUE(g.Ausgewählt(zeile));
    }

    // Back in the main window, the Tab that moves the focus into the grid, as the window
    // system delivers it (pressed in the widget before the grid, released in the grid):
    // nothing is built and nothing asked of the service.
    void TabInsRasterBautNichts(FormMap& f)
    {
        DataGrid& g = *h->GridKatavo;
        const int vorher = f.Aufbau().Aufbauten();
        server->AnfragenLeeren();
        h->activateWindow();
        ASSERT_TRUE(WartenBis([&] { return QApplication::activeWindow() == h.get(); }));
        QWidget* vor = g.previousInFocusChain();
        while (vor != &g && !((vor->focusPolicy() & Qt::TabFocus) && vor->isVisible() && vor->isEnabled()))
            vor = vor->previousInFocusChain();
        ASSERT_NE(vor, &g);
        vor->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WartenBis([&] { return QApplication::focusWidget() == vor; }));
        QTest::keyClick(h->windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(WartenBis([&] { return g.hasFocus(); }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(WartenBis([&] { return !f.Aufbau().Läuft(); }));
        EXPECT_EQ(f.Aufbau().Aufbauten(), vorher);
        EXPECT_TRUE(GetMapBoxen().empty());
    }

    // The cursor key Down from row 1 to row 2 hands that parcel over once: one build, and
    // the map's row list holds row 2's key.
    void RunterBautZeileZwei(FormMap& f)
    {
        DataGrid& g = *h->GridKatavo;
        const int aufbauten = f.Aufbau().Aufbauten();
        QTest::keyClick(&g, Qt::Key_Down);
        ASSERT_TRUE(WartenBis([&] { return !f.Aufbau().Läuft(); }));
        ASSERT_TRUE(g.Ausgewählt(2) && !g.Ausgewählt(1));
        EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten + 1);
        ASSERT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);
        EXPECT_EQ(h->sevGridDummy->Zelle(1, "E"), "12345600700013000000");
    }

    // "Tessaro" on row 1 once the grid shows its second row: the map opened and its first
    // picture built; nullptr (after a failure) when it did not open.
    FormMap* ErsteZeileZurKarte()
    {
        DataGrid& g = *h->GridKatavo;
        if (!WartenBis([&] { return g.visualRect(g.model()->index(1, 1)).isValid(); })) {
            ADD_FAILURE() << "Zeile 2 nicht sichtbar";
            return nullptr;
        }
        ZeileWählen(1);
        if (HasFatalFailure())
            return nullptr;
        Tessaro();
        FormMap* f = KartenfensterWennVorhanden();
        if (!f) {
            ADD_FAILURE() << "keine Karte";
            return nullptr;
        }
        if (!WartenBis([&] { return !GetMapBoxen().empty() && !f->Aufbau().Läuft() && !f->Timer1->isActive(); }))
            ADD_FAILURE() << MeldungsBoxen().join(" | ").toStdString();
        return f;
    }

    // "Tessaro" without a row on the shipped start view: the map opened and its first
    // picture asked for; nullptr (after a failure) when it did not open.
    FormMap* AmStartGeöffnet()
    {
        Starten(GelieferteStartansicht());
        Tessaro();
        FormMap* f = KartenfensterWennVorhanden();
        if (!f) {
            ADD_FAILURE() << "keine Karte";
            return nullptr;
        }
        EXPECT_TRUE(WartenBis([&] { return !GetMapBoxen().empty(); })) << MeldungsBoxen().join(" | ").toStdString();
        EXPECT_TRUE(WartenBis([&] { return !f->Timer1->isActive(); }));
        return f;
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
    std::atomic<bool> zurückhalten{false};
    std::atomic<bool> schweigen{false};
    bool mitNAS = false;   // the main window with the NAS window bound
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

// "Tessaro" with a row into the open map while its service gives no answer: the build's
// boxes open over the map, and afterwards the map is the active window, not the main
// window the user clicked in.
TEST_F(TessaroStart, KarteNachFehlernVorn)
{
    FormMap* f = AmStartGeöffnet();
    ASSERT_NE(f, nullptr);

    schweigen = true;
    DataGrid& g = *h->GridKatavo;
    g.SetzeAusgewählt(1, true);
    // The user works in the main window: it is the active one when "Tessaro" is pressed.
    h->activateWindow();
    ASSERT_TRUE(WartenBis([&] { return QApplication::activeWindow() == h.get(); }));
    DienstLeeren();
    QStringList über;   // the active window when each box opened
    Dienst().protokoll = [&](const QString&) {
        über << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("-"));
    };
    Tessaro();
    Dienst().protokoll = nullptr;
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.back().titel, "Ebene: 1, Fehler beim Download");
    EXPECT_EQ(über.join(" "), QStringList(über.size(), f->objectName()).join(" "));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), f);
    EXPECT_TRUE(f->isVisible());
}

namespace {

// Boxes that block the other windows as the program's own do: each runs a modal dialog
// for a moment, during which input to the other windows is refused, and is recorded.
class ModalerDienst : public AufzeichnenderMeldungsDienst
{
public:
    Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol, Antwort vorgabe) override
    {
        const Antwort a = AufzeichnenderMeldungsDienst::Zeigen(text, titel, knöpfe, symbol, vorgabe);
        QDialog box(QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(400, &box, &QDialog::accept);
        box.exec();
        return a;
    }
};

}  // namespace

// "Tessaro" pressed while the map builds after a row click (the row's button already up, as a
// single mouse gives it): the press is carried out after that build, the map moving to the
// parcel at its scale, whether that build fails or succeeds, and whether the button comes up
// while the build still waits for its picture, just as it fails (before its box would
// open), or only after it has ended. Each step follows an event: the first request, the
// failure in the request log, the build's end; the verdict waits for the release and the
// end of the build it started.
TEST_F(TessaroStart, TessaroWaehrendDesAufbausNachEinemZeilenklick)
{
    FormMap* f = AmStartGeöffnet();
    ASSERT_NE(f, nullptr);
    const double vorherR = MapMitteRechtswert;
    ASSERT_NE(vorherR, 412020);
    QWidget* knopf = h->Coolbar2->widgetForAction(h->Coolbar2->Knopf("btnInternetMap"));
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.get()));
    const QPoint stelle = knopf->mapTo(h.get(), knopf->rect().center());
    DataGrid& g = *h->GridKatavo;
    ASSERT_TRUE(WartenBis([&] { return g.visualRect(g.model()->index(0, 1)).isValid(); }));
    const QPoint zeile = g.visualRect(g.model()->index(0, 1)).center();

    enum class Hoch { WährendErWartet, NachDemFehler, NachDemAufbau };
    struct Fall
    {
        const char* name;
        bool scheitert;
        Hoch hoch;
    };
    const Fall fälle[] = {
        {"Aufbau scheitert, Knopf hoch vor seiner Meldung", true, Hoch::NachDemFehler},
        {"Aufbau gelingt, Knopf hoch während er wartet", false, Hoch::WährendErWartet},
        {"Aufbau gelingt, Knopf hoch nach seinem Ende", false, Hoch::NachDemAufbau},
    };
    // Held answers and the wait for the release are bounded; so is the whole.
    const Frist frist(120, "Tessaro während des Aufbaus", Fristmaß::Uhr);
    double start = vorherR;
    double ziel = 412020;
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        g.AuswahlAufheben();
        // Centres not asked for yet, neither the row's nor the parcel's, so that both
        // builds ask the service (a picture asked for once comes from the cache).
        start += 10;
        MapMitteRechtswert = start;
        ziel += 1;
        g.SetzeZelle(1, "Rechtswert", QString::number(ziel));
        server->AnfragenLeeren();
        schweigen = fall.scheitert;
        zurückhalten = true;
        enum class Stand { Zeile, TessaroUnten, TessaroOben } stand = Stand::Zeile;
        // The build writes a failed download into its request log just before its box.
        const QString& anfragelog = f->WebEbenen->web.txtErrorTextBox;
        qsizetype logBeimDrücken = 0;
        // Whatever way the case ends, nothing of it stays for the next one or the next test:
        // a button still down comes up, the held answers go, the program's own boxes come back.
        struct Aufräumen
        {
            Stand& stand;
            QWidget* raster;
            QPoint zeile;
            QWindow* fenster;
            QPoint stelle;
            std::atomic<bool>& zurückhalten;
            std::atomic<bool>& schweigen;
            std::unique_ptr<MeldungsDienst> alt;
            ~Aufräumen()
            {
                if (stand == Stand::Zeile)
                    QTest::mouseRelease(raster, Qt::LeftButton, {}, zeile);
                if (stand == Stand::TessaroUnten)
                    QTest::mouseRelease(fenster, Qt::LeftButton, {}, stelle);
                zurückhalten = false;
                schweigen = false;
                MeldungsDienstSetzen(std::move(alt));
            }
        } aufräumen{stand, g.viewport(), zeile, h->windowHandle(), stelle, zurückhalten, schweigen,
                    MeldungsDienstSetzen(std::make_unique<ModalerDienst>())};

        auto loslassen = [&] {
            stand = Stand::TessaroOben;
            QTest::mouseRelease(h->windowHandle(), Qt::LeftButton, {}, stelle);
        };
        // Each turn of the event loop (the build lets it turn while it waits) looks for the
        // next event of the case.
        QTimer schritte;
        schritte.setInterval(20);
        QObject::connect(&schritte, &QTimer::timeout, &schritte, [&] {
            if (stand == Stand::Zeile) {
                // The row's build asks for its picture: the row's button comes up, the user
                // presses "Tessaro" (through the window, as the window system delivers it).
                if (GetMapBoxen().empty())
                    return;
                QTest::mouseMove(g.viewport(), zeile + QPoint(1, 0));
                QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, zeile + QPoint(1, 0));
                stand = Stand::TessaroUnten;
                logBeimDrücken = anfragelog.size();
                QTest::mousePress(h->windowHandle(), Qt::LeftButton, {}, stelle);
                // The answer goes now unless the button is to come up while it is held.
                if (fall.hoch != Hoch::WährendErWartet)
                    zurückhalten = false;
                return;
            }
            if (stand != Stand::TessaroUnten)
                return;
            switch (fall.hoch) {
            case Hoch::WährendErWartet:
                loslassen();
                zurückhalten = false;
                break;
            case Hoch::NachDemFehler:
                if (anfragelog.size() > logBeimDrücken)
                    loslassen();
                break;
            case Hoch::NachDemAufbau:
                if (!f->Aufbau().Läuft())
                    loslassen();
                break;
            }
        });
        schritte.start();
        // The row's press starts its build and returns when that has ended.
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, zeile);
        ASSERT_NE(stand, Stand::Zeile) << "kein Aufbau der Zeile";
        ASSERT_TRUE(g.Ausgewählt(1));
        // The press is carried out when the button has come up: the build it started has
        // ended (or the press was lost, and only the row's request stands).
        ASSERT_TRUE(WartenBis([&] { return stand == Stand::TessaroOben && !f->Aufbau().Läuft(); }));
        schritte.stop();
        const auto boxen = GetMapBoxen();
        const QStringList meldungen = MeldungsBoxen();
        ASSERT_GE(boxen.size(), 2u) << meldungen.join(" | ").toStdString();
        EXPECT_EQ(meldungen.isEmpty(), !fall.scheitert) << meldungen.join(" | ").toStdString();
        EXPECT_NEAR((boxen.front()[0] + boxen.front()[2]) / 2, start, 0.01);
        EXPECT_NEAR((boxen.back()[0] + boxen.back()[2]) / 2, ziel, 0.01);
        EXPECT_NEAR((boxen.back()[1] + boxen.back()[3]) / 2, 5712015, 0.01);
        EXPECT_DOUBLE_EQ(MapMitteRechtswert, ziel);
        EXPECT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Musterdorf, Flur: 7");
        EXPECT_EQ(f->MapAnzMaßstab->text(), "1:10000");
    }
}

namespace {

// A second parcel below the first in the main grid.
void ZweiteZeile(DataGrid& g)
{
    const int r = g.ZeileHinzufügen();
    g.SetzeZelle(r, "Flurstückskennzeichen", "12345600700013000000");
    g.SetzeZelle(r, "UmringFlurstück", "412050 5712000 412090 5712000 412090 5712030 412050 5712030 412050 5712000");
    g.SetzeZelle(r, "Flurstück", "13");
    g.SetzeZelle(r, "Rechtswert", "412070");
    g.SetzeZelle(r, "Hochwert", "5712015");
    g.SetzeZelle(r, "EPSG", "25833");
    g.SetzeZelle(r, "Gemarkung", "Musterdorf");
    g.SetzeZelle(r, "Flur", "007");
}

}  // namespace

// Keys on the main grid with the map open and no network: a key that leaves the selection as
// it was (the Tab that brings the focus into the grid after "Tessaro", a copy, the Escape
// that closed a menu, the Return that answered a box) builds nothing and shows nothing; a
// cursor key that moves the selection builds once, with the pair of boxes of one failed
// build, and the Returns that answer them build nothing more; a further owner row of a
// parcel already selected builds nothing.
TEST_F(TessaroStart, TastenBauenNurBeiNeuerAuswahl)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    ZweiteZeile(g);
    // A second owner row of the first parcel, below the second parcel.
    const int weitere = g.ZeileHinzufügen();
    for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
        g.SetzeZelle(weitere, s, g.Zelle(1, s));
    ASSERT_EQ(g.Zelle(weitere, "Flurstückskennzeichen"), "12345600700012000000");
    ASSERT_TRUE(WartenBis([&] { return g.visualRect(g.model()->index(0, 1)).isValid(); }));
    ZeileWählen();   // row 1; the map is not open yet
    Tessaro();

    FormMap* f = KartenfensterWennVorhanden();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WartenBis([&] { return !GetMapBoxen().empty(); })) << MeldungsBoxen().join(" | ").toStdString();
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft() && !f->Timer1->isActive(); }));
    ASSERT_TRUE(h->Coolbar2->Knopf("btnMapVis")->isChecked());
    ASSERT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);

    // Back in the main window, the Tab that moves the focus into the grid builds nothing.
    ASSERT_NO_FATAL_FAILURE(TabInsRasterBautNichts(*f));

    // From here on the network is gone: the service's host is not found (a name that never
    // resolves), and every build shows the two boxes of that.
    GridWebService().SetzeZelle(1, "URL", "http://katavo-ohne-netz.invalid/wms?SERVICE=WMS");
    DienstLeeren();
    const int aufbauten = f->Aufbau().Aufbauten();

    struct Taste
    {
        Qt::Key taste;
        Qt::KeyboardModifiers umschalt;
        const char* name;
    };
    const Taste gleich[] = {{Qt::Key_C, Qt::ControlModifier, "Strg+C"},
                            {Qt::Key_Escape, Qt::NoModifier, "Escape"},
                            {Qt::Key_Return, Qt::NoModifier, "Return"},
                            {Qt::Key_Control, Qt::NoModifier, "Strg allein"}};
    for (const Taste& t : gleich) {
        QTest::keyClick(&g, t.taste, t.umschalt);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->Aufbau().Aufbauten(), aufbauten) << t.name;
    }
    EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();
    EXPECT_TRUE(g.Ausgewählt(1));

    // Down moves the selection to row 2: one build, with its boxes.
    ASSERT_NO_FATAL_FAILURE(RunterBautZeileZwei(*f));
    const QStringList eineAuswahl = MeldungsBoxen();
    EXPECT_EQ(eineAuswahl.size(), 2) << eineAuswahl.join(" | ").toStdString();

    // The Return that answers each box reaches the grid when it comes up.
    for (int i = 0; i < eineAuswahl.size(); ++i)
        QTest::keyRelease(&g, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Aufbau().Aufbauten(), aufbauten + 1);
    EXPECT_EQ(MeldungsBoxen(), eineAuswahl);

    // Up and Shift+Down each change it once more: one build and one pair of boxes each.
    QTest::keyClick(&g, Qt::Key_Up);
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
    EXPECT_TRUE(g.Ausgewählt(1) && g.Ausgewählt(2));
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 2);
    EXPECT_EQ(f->Aufbau().Aufbauten(), aufbauten + 3);
    EXPECT_EQ(MeldungsBoxen().size(), 3 * eineAuswahl.size()) << MeldungsBoxen().join(" | ").toStdString();

    // Shift+Down adds the further owner row of the first parcel: the same two parcels,
    // nothing built and no box.
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
    EXPECT_EQ(g.AnzahlAusgewählt(), 3);
    EXPECT_EQ(f->Aufbau().Aufbauten(), aufbauten + 3);
    EXPECT_EQ(MeldungsBoxen().size(), 3 * eineAuswahl.size()) << MeldungsBoxen().join(" | ").toStdString();
}

// Parcels without a reference point go to the map by their keys: "Tessaro" on such a row
// starts the map with the key, and the Tab back into the grid builds nothing for it either;
// a cursor key that moves to another such parcel hands that one over, once.
TEST_F(TessaroStart, TastenNachTessaroOhneRechtswert)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    ZweiteZeile(g);
    for (int r = 1; r <= 2; ++r) {
        g.SetzeZelle(r, "Rechtswert", "");
        g.SetzeZelle(r, "Hochwert", "");
    }
    FormMap* f = ErsteZeileZurKarte();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(h->Coolbar2->Knopf("btnMapVis")->isChecked());
    EXPECT_EQ(MapFensterTitel, "FKZ: 12345600700012000000");
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 0);

    ASSERT_NO_FATAL_FAILURE(TabInsRasterBautNichts(*f));

    ASSERT_NO_FATAL_FAILURE(RunterBautZeileZwei(*f));
    EXPECT_EQ(h->sevGridDummy->Zelle(1, "C"), " ");
    EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();
}

// The first "Tessaro" on a new map: its "Kataster" button is pressed and can be clicked, as
// the main window's; clicked, it releases both and the map is drawn without the parcel.
TEST_F(TessaroStart, KatasterknopfNachDemErstenTessaroGedrücktUndFrei)
{
    Starten(GelieferteStartansicht());
    ZweiteZeile(*h->GridKatavo);
    FormMap* f = ErsteZeileZurKarte();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WartenBis([&] { return !f->Timer3->isActive(); }));
    QAction* karte = f->Knopf("btnMapVis");
    QAction* haupt = h->Coolbar2->Knopf("btnMapVis");
    EXPECT_TRUE(karte->isChecked());
    EXPECT_TRUE(karte->isEnabled());
    EXPECT_TRUE(haupt->isChecked());
    EXPECT_TRUE(haupt->isEnabled());
    QWidget* knopf = f->Coolbar2->widgetForAction(karte);
    ASSERT_NE(knopf, nullptr);
    ASSERT_TRUE(knopf->isEnabled());
    Klicken(knopf, knopf->rect().center());
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
    EXPECT_FALSE(karte->isChecked());
    EXPECT_FALSE(karte->isEnabled());
    EXPECT_FALSE(haupt->isChecked());
    EXPECT_FALSE(haupt->isEnabled());
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 0);
}

// A row without an outline, handed to a new map and then to the open one: each time the
// message that the parcel is not drawn comes once, over the map, when its picture stands.
TEST_F(TessaroStart, OhneUmringMeldungEinmalÜberDerFertigenKarte)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    g.SetzeZelle(1, "UmringFlurstück", "");
    ZweiteZeile(g);
    ASSERT_TRUE(WartenBis([&] { return g.visualRect(g.model()->index(1, 1)).isValid(); }));
    const QString meldung = "Das Flurstück 12345600700012000000 wird nicht dargestellt: seine Datenzeile enthält "
                            "keinen Umring!   ";
    struct Moment
    {
        bool sichtbar = false, läuft = true, fällig = true;
        QColor mitte;
    };
    std::vector<Moment> momente;
    EchteFragen echt;
    echt.beimZeigen = [&](const EchteFragen::Box&) {
        Moment m;
        if (FormMap* f = KartenfensterWennVorhanden()) {
            m.sichtbar = f->isVisible();
            m.läuft = f->Aufbau().Läuft();
            m.fällig = f->Timer1->isActive();
            m.mitte = Mitte(*f);
        }
        momente.push_back(m);
    };
    for (int mal = 1; mal <= 2; ++mal) {
        SCOPED_TRACE(mal);
        if (mal == 2) {
            // The window system has not made the map the active window again yet (it keeps
            // the main window active): the message stands over the map all the same.
            FormMap* f = KartenfensterWennVorhanden();
            ASSERT_NE(f, nullptr);
            f->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
            h->activateWindow();
            ASSERT_TRUE(WartenBis([&] { return QApplication::activeWindow() == h.get(); }));
        }
        ZeileWählen(1);
        Tessaro();
        FormMap* f = KartenfensterWennVorhanden();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(WartenBis([&] {
            return echt.boxen.size() >= size_t(mal) && !f->Aufbau().Läuft() && !f->Timer1->isActive();
        }));
        // Nothing more comes after the picture.
        QTest::qWait(50);
        ASSERT_EQ(echt.boxen.size(), size_t(mal));
        const EchteFragen::Box& b = echt.boxen.back();
        EXPECT_EQ(b.text, meldung);
        EXPECT_EQ(b.titel, "Tessaro");
        EXPECT_EQ(b.über, "FormMap");
        const Moment& m = momente.back();
        EXPECT_TRUE(m.sichtbar);
        EXPECT_FALSE(m.läuft);
        EXPECT_FALSE(m.fällig);
        EXPECT_EQ(m.mitte, QColor(30, 160, 90)) << "the map's picture stands behind the message";
    }
}

// "Orbisan einblenden" clicked while the map is open: the main window waits for the NAS
// window, the map beside it stays usable (its toolbar answers a click); the NAS window's
// "Orbisan ausblenden" enables the main window again.
TEST_F(TessaroStart, KarteBleibtBedienbarWährendDasNasFensterOffenIst)
{
    mitNAS = true;
    FormMap* f = AmStartGeöffnet();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft() && !f->Timer1->isActive() && f->Coolbar2->isEnabled(); }));
    QTest::qWait(20);
    std::vector<std::pair<QAction*, bool>> knöpfe;
    for (QAction* a : f->Coolbar2->actions())
        if (f->Coolbar2->widgetForAction(a))
            knöpfe.emplace_back(a, f->Coolbar2->widgetForAction(a)->isEnabled());
    QWidget* einblenden = h->Coolbar2->widgetForAction(h->Coolbar2->Knopf("btnALKISeinblenden"));
    ASSERT_NE(einblenden, nullptr);
    Klicken(einblenden, einblenden->rect().center());
    FormALKIS* nas = FormALKISInstanz();
    ASSERT_NE(nas, nullptr);
    struct Weg
    {
        ~Weg() { delete FormALKISInstanz(); }
    } weg;
    ASSERT_TRUE(nas->isVisible());
    EXPECT_FALSE(h->isEnabled());
    EXPECT_FALSE(h->GridKatavo->isEnabled());
    EXPECT_TRUE(f->isEnabled());
    // No button that could be clicked before is grey now.
    for (const auto& [a, an] : knöpfe) {
        if (an) {
            EXPECT_TRUE(f->Coolbar2->widgetForAction(a)->isEnabled()) << a->objectName().toStdString();
        }
    }
    EXPECT_TRUE(f->PictureMap->isEnabled());
    // A click on the map's zoom window button presses it, and a second releases it.
    QAction* zoom = f->Knopf("btnMapZoomFenster");
    QWidget* zoomKnopf = f->Coolbar2->widgetForAction(zoom);
    ASSERT_TRUE(zoomKnopf->isEnabled());
    const bool vorher = zoom->isChecked();
    Klicken(zoomKnopf, zoomKnopf->rect().center());
    EXPECT_NE(zoom->isChecked(), vorher);
    Klicken(zoomKnopf, zoomKnopf->rect().center());
    EXPECT_EQ(zoom->isChecked(), vorher);

    QWidget* ausblenden = nas->Coolbar2->widgetForAction(nas->Knopf("btnALKISausblenden"));
    ASSERT_NE(ausblenden, nullptr);
    Klicken(ausblenden, ausblenden->rect().center());
    EXPECT_TRUE(h->isEnabled());
    EXPECT_TRUE(h->GridKatavo->isEnabled());
    EXPECT_TRUE(f->isEnabled());
}

// The page the user chose in the option panel stays through the hand-overs of "Tessaro"
// into the open map: the report box of the options page has nothing to show.
TEST_F(TessaroStart, TessaroLässtDieGewählteSeite)
{
    FormMap* f = AmStartGeöffnet();
    ASSERT_NE(f, nullptr);
    QTabWidget* dienst = f->WebEbenen->sevTabStripDienst;
    ASSERT_EQ(dienst->tabText(0), "1.Ebene");
    ASSERT_TRUE(WartenBis([&] { return !f->Timer3->isActive(); }));
    Klicken(dienst->tabBar(), dienst->tabBar()->tabRect(1).center());
    Klicken(dienst->tabBar(), dienst->tabBar()->tabRect(0).center());
    ASSERT_EQ(dienst->currentIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ZeileWählen();
        Tessaro();
        ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
        EXPECT_EQ(dienst->tabText(dienst->currentIndex()).toStdString(), "1.Ebene");
    }
}

// The map closed as a user closes it, with the window's close box (the window system's close
// request, which also takes the native window away) or after that with the map's own "Ende",
// then "Tessaro" with another row: the window comes back and builds that row's parcel by
// itself, once, with its level-1 service chosen, its options usable afterwards and the zoom
// tool that was on when it closed off.
TEST_F(TessaroStart, TessaroNachDemSchließenBautDieNeueZeile)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    ZweiteZeile(g);
    g.SetzeZelle(2, "Gemarkung", "Nachbarfeld");
    g.SetzeZelle(2, "Flur", "003");
    FormMap* f = ErsteZeileZurKarte();
    ASSERT_NE(f, nullptr);

    struct Fall
    {
        bool schließfeld;
        int zeile;
        double rechtswert;
        const char* kennzeichen;
        const char* titel;
    };
    const Fall fälle[] = {
        {true, 2, 412070, "12345600700013000000", "WMS-GetMap Gemarkung: Nachbarfeld, Flur: 3"},
        {false, 1, 412020, "12345600700012000000", "WMS-GetMap Gemarkung: Musterdorf, Flur: 7"},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.schließfeld ? "Schließfeld" : "Ende");
        // The zoom tool is on when the map closes.
        QWidget* zoom = f->Coolbar2->widgetForAction(f->Knopf("btnMapZoomFenster"));
        ASSERT_NE(zoom, nullptr);
        Klicken(zoom, zoom->rect().center());
        ASSERT_TRUE(f->Knopf("btnMapZoomFenster")->isChecked());
        Dienst().antworten.push_back(Antwort::Ja);
        if (fall.schließfeld) {
            // What the window system sends for the X or Alt+F4.
            QCloseEvent schließen;
            QCoreApplication::sendEvent(f->windowHandle(), &schließen);
            EXPECT_TRUE(schließen.isAccepted());
            EXPECT_TRUE(!f->windowHandle() || !f->windowHandle()->handle());
        } else {
            QWidget* ende = f->Coolbar2->widgetForAction(f->Knopf("btnMapEnde"));
            ASSERT_NE(ende, nullptr);
            Klicken(ende, ende->rect().center());
        }
        ASSERT_FALSE(f->isVisible());
        EXPECT_FALSE(MapGeöffnet);
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text, "Wollen Sie den Tessaro jetzt wirklich beenden?   ");
        DienstLeeren();

        ZeileWählen(fall.zeile);
        const int vorher = f->Aufbau().Aufbauten();
        Tessaro();
        ASSERT_EQ(KartenfensterWennVorhanden(), f);
        ASSERT_TRUE(WartenBis([&] {
            return f->Aufbau().Aufbauten() > vorher && !f->Aufbau().Läuft() && !f->Timer1->isActive();
        })) << MeldungsBoxen().join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->Aufbau().Aufbauten(), vorher + 1);
        // The map stands at the row's parcel (its picture may come from the cache).
        EXPECT_DOUBLE_EQ(MapMitteRechtswert, fall.rechtswert);
        EXPECT_DOUBLE_EQ(MapMitteHochwert, 5712015);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), fall.titel);
        EXPECT_FALSE(f->Knopf("btnMapZoomFenster")->isChecked());
        EXPECT_TRUE(f->cmdNeuZeichnen->isEnabled());
        EXPECT_EQ(f->WebEbenen->WMSEbene[0]->currentText(), "TopPlusOpen BKG");
        ASSERT_GE(h->sevGridDummy->ZeilenAnzahl(), 1);
        EXPECT_EQ(h->sevGridDummy->Zelle(h->sevGridDummy->ZeilenAnzahl(), "E"), fall.kennzeichen);
        EXPECT_GT(Flurstückspixel(*f), 30);
        EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();
    }
}

// A delivery's Gemarkung name in the map's title goes through the escape: a terminal's
// controls, a line feed and a right-to-left override ("dlef" would read "feld") stand there as
// their references, the title one line, the rest of it in its order.
TEST_F(TessaroStart, DerTitelZeigtDenGemarkungsnamenEscapt)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    ZweiteZeile(g);
    g.SetzeZelle(1, "Gemarkung", QString::fromUtf16(u"Nord\x1b[31m\x07\x202e" u"dlef\nNeu&Alt"));
    FormMap* f = ErsteZeileZurKarte();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Nord&#x1B;[31m&#x7;&#x202E;dlef&#xA;Neu&amp;Alt, Flur: 7");
}

// The map builds its first picture once per load, at the first showing after it: shown again
// without a load (minimised and restored from the task bar, or hidden and shown) it starts no
// build, before and after a close and a new load by "Tessaro", which builds once.
TEST_F(TessaroStart, NurDasErsteZeigenNachDemLadenBaut)
{
    Starten(GelieferteStartansicht());
    ZweiteZeile(*h->GridKatavo);
    FormMap* f = ErsteZeileZurKarte();
    ASSERT_NE(f, nullptr);
    // No build of the showings starts, or the one started has ended: its timer is off.
    auto wiederZeigenBautNichts = [&] {
        struct Art
        {
            const char* name;
            std::function<void()> weg, wieder;
        };
        const Art arten[] = {
            {"Taskleiste", [&] { f->showMinimized(); }, [&] { f->setWindowState(f->windowState() & ~Qt::WindowMinimized); }},
            {"verborgen", [&] { f->hide(); }, [&] { f->show(); }},
        };
        for (const Art& art : arten) {
            SCOPED_TRACE(art.name);
            const int aufbauten = f->Aufbau().Aufbauten();
            server->AnfragenLeeren();
            art.weg();
            QCoreApplication::processEvents();
            art.wieder();
            QCoreApplication::processEvents();
            EXPECT_TRUE(f->isVisible() && !f->isMinimized());
            ASSERT_TRUE(WartenBis([&] { return !f->Timer1->isActive() && !f->Aufbau().Läuft(); }));
            EXPECT_EQ(f->Aufbau().Aufbauten(), aufbauten);
            EXPECT_TRUE(GetMapBoxen().empty());
        }
    };
    ASSERT_NO_FATAL_FAILURE(wiederZeigenBautNichts());

    Dienst().antworten.push_back(Antwort::Ja);
    QCloseEvent schließen;
    QCoreApplication::sendEvent(f->windowHandle(), &schließen);
    ASSERT_FALSE(f->isVisible());
    DienstLeeren();
    const int vorher = f->Aufbau().Aufbauten();
    ZeileWählen();
    Tessaro();
    ASSERT_EQ(KartenfensterWennVorhanden(), f);
    ASSERT_TRUE(WartenBis([&] { return !f->Timer1->isActive() && !f->Aufbau().Läuft(); }));
    EXPECT_EQ(f->Aufbau().Aufbauten(), vorher + 1);
    ASSERT_NO_FATAL_FAILURE(wiederZeigenBautNichts());
    EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();
}

namespace {

// The NAS sample read into the main grid through the open command and the NAS window, as a
// user opens it ("Import direkt in den Katavo").
void NASProbeLaden(const Programmordner& p)
{
    ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"), {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat",
                                                                "ALKIS_Zuordnung.dat", "ALKIS_Amtsgerichte.dat",
                                                                "ALB_ALKISImport.dat"});
    DatenLadenAnbinden();
    const QString nas = p.dir.filePath(QStringLiteral("auszug.xml"));
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), nas));
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d))
            o->FormNasEinlesen_Click();
        return int(QDialog::Accepted);
    };
    Dienst().texte.push_back(nas);
    Dienst().filterIndizes.push_back(4);
    HauptfensterAnbindungen().ALBDatenLaden_Click();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f));
    NASDialogAusführer = nullptr;
}

}  // namespace

// The first map opened on a parcel shows the base scale, whatever the parcel's size: 750
// picture points, 1:1000 on the map's 96 dpi; a row of Brandenburg sets the base to 2250,
// 1:3000. The parcel here is 40 m wide either way.
TEST_F(TessaroStart, ErsterMaßstabIstDerGrundmaßstab)
{
    const struct
    {
        const char* land;
        const char* maßstab;
    } fälle[] = {{"Brandenburg", "1:3000"}, {"Sachsen", "1:1000"}};
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.land);
        Starten(GelieferteStartansicht());
        DataGrid& g = *h->GridKatavo;
        g.SpalteHinzufügen("Land", "Land", 900);
        g.SetzeZelle(1, "Land", QString::fromUtf8(fall.land));
        ASSERT_TRUE(WartenBis([&] { return g.visualRect(g.model()->index(0, 1)).isValid(); }));
        ASSERT_NO_FATAL_FAILURE(ZeileWählen());
        Tessaro();
        FormMap* f = KartenfensterWennVorhanden();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(WartenBis([&] { return f->Aufbau().Aufbauten() > 0 && !f->Aufbau().Läuft() && !f->Timer1->isActive(); }))
            << MeldungsBoxen().join(" | ").toStdString();
        EXPECT_EQ(f->MapAnzMaßstab->text(), fall.maßstab);
        EXPECT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Musterdorf, Flur: 7");
        HauptfensterAnbindungen().Karte()->Entladen();
        h.reset();
        MapMaßstabKorrektur = 0;
    }
}

// NAS data in the main grid, the map open on row 1, then the NAS window shown with its
// toolbar button and closed with its X ("Ja": its database goes). Row 3 clicked and
// "Tessaro": the map moves to row 3's parcel and draws it from the grid, the hand-over grid
// ends with its key, the title names its Gemarkung and Flur, and the map is the active
// window. A row that gives the map no outline gets a message over the map saying why: an
// empty outline in its row, a grid without outlines after the NAS data were closed (a
// delivery too large for the grid keeps them in the NAS database) or of other data.
TEST_F(TessaroStart, TessaroNachDemSchließenDerNASDaten)
{
    Starten(GelieferteStartansicht());
    DataGrid& g = *h->GridKatavo;
    g.AllesLeeren();
    ASSERT_NO_FATAL_FAILURE(NASProbeLaden(p));
    ASSERT_EQ(g.ZeilenAnzahl(), 5);
    ASSERT_EQ(g.Zelle(1, "Flurstückskennzeichen"), "12345600100012000000");
    ASSERT_EQ(g.Zelle(3, "Flurstückskennzeichen"), "12345700200007000000");
    int spalte = 0;
    while (g.isColumnHidden(spalte))
        ++spalte;
    auto wählen = [&](int zeile) {
        const QRect r = g.visualRect(g.model()->index(zeile - 1, spalte));
        ASSERT_TRUE(r.isValid());
        Klicken(g.viewport(), r.center());
        ASSERT_EQ(g.AnzahlAusgewählt(), 1);
        ASSERT_TRUE(g.Ausgewählt(zeile));
    };
    // The parcels' fill, laid at 35 % over the service's green.
    auto flurstückspixel = [](FormMap& f) {
        const QImage b = f.Leinwand().Karte().Image().Bild();
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += QColor(b.pixel(x, y)) == QColor(20, 193, 59);
        return n;
    };
    auto klicken = [&](const char* schlüssel) {
        QAction* a = h->Coolbar2->Knopf(schlüssel);
        QWidget* k = h->Coolbar2->widgetForAction(a);
        ASSERT_NE(k, nullptr);
        ASSERT_TRUE(k->isEnabled()) << schlüssel;
        Klicken(k, k->rect().center());
    };
    ASSERT_TRUE(WartenBis([&] { return g.visualRect(g.model()->index(2, spalte)).isValid(); }));
    ASSERT_NO_FATAL_FAILURE(wählen(1));
    Tessaro();
    FormMap* f = KartenfensterWennVorhanden();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft() && !f->Timer1->isActive(); }));
    ASSERT_EQ(f->windowTitle(), "WMS-GetMap Gemarkung: Nordfeld, Flur: 1");
    ASSERT_GT(flurstückspixel(*f), 30);

    // The NAS window through its button (bound at the program's start; here the sample's
    // loading bound it), then its X.
    h->Coolbar2->Knopf("btnALKISeinblenden")->setEnabled(true);
    h->activateWindow();
    ASSERT_TRUE(WartenBis([&] { return QApplication::activeWindow() == h.get(); }));
    ASSERT_NO_FATAL_FAILURE(klicken("btnALKISeinblenden"));
    FormALKIS* nas = FormALKISInstanz();
    ASSERT_NE(nas, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nas));
    Dienst().antworten.push_back(Antwort::Ja);
    QCloseEvent schließen;   // what the window system sends for the X
    QCoreApplication::sendEvent(nas->windowHandle(), &schließen);
    ASSERT_TRUE(schließen.isAccepted());
    ASSERT_EQ(FormALKISInstanz(), nullptr);
    ASSERT_FALSE(ALKISDatenbank.IstOffen());
    ASSERT_TRUE(h->isEnabled() && f->isEnabled());

    enum class Umring { ImRaster, LeerInDerZeile, OhneSpalte, OhneSpalteAndereDaten };
    struct Fall
    {
        const char* name;
        int zeile;
        Umring umring;
        double rechtswert;
        const char* titel;
        const char* grund;   // the message's reason, nullptr: the parcel is drawn
    };
    const Fall fälle[] = {
        {"Umring im Raster", 3, Umring::ImRaster, 413030, "WMS-GetMap Gemarkung: Südheide, Flur: 2", nullptr},
        {"leerer Umring in der Zeile", 2, Umring::LeerInDerZeile, 412060, "WMS-GetMap Gemarkung: Nordfeld, Flur: 1",
         "Das Flurstück 12345600100013000300 wird nicht dargestellt: seine Datenzeile enthält keinen Umring!   "},
        {"Umringe nur in der NAS-Datenbank", 3, Umring::OhneSpalte, 413030, "WMS-GetMap Gemarkung: Südheide, Flur: 2",
         "Das Flurstück 12345700200007000000 wird nicht dargestellt: die NAS-Daten sind nicht mehr geöffnet!   \n"
         "Die ALKIS-Datenbank mit den Umringen wurde beim Beenden des Orbisan geschlossen. "
         "Bitte lesen Sie die NAS-Daten erneut ein!   "},
        {"Daten ohne Umringe", 1, Umring::OhneSpalteAndereDaten, 412020, "WMS-GetMap Gemarkung: Nordfeld, Flur: 1",
         "Das Flurstück 12345600100012000000 wird nicht dargestellt: die Datenzeilen enthalten keine Umringe!   "},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        if (fall.umring == Umring::LeerInDerZeile)
            g.SetzeZelle(fall.zeile, "UmringFlurstück", "");
        if (fall.umring == Umring::OhneSpalte) {
            g.SpalteEntfernen(g.SpaltenNummer("UmringFlurstück"));
            ASSERT_LE(g.SpaltenNummer("UmringFlurstück"), 0);
        }
        // Data read afterwards from another source, which carries no outlines.
        if (fall.umring == Umring::OhneSpalteAndereDaten)
            FormALKISNurInitialisieren = false;
        // The message opens as the program's own does, blocking the other windows.
        auto alt = MeldungsDienstSetzen(std::make_unique<ModalerDienst>());
        struct Zurück
        {
            std::unique_ptr<MeldungsDienst> alt;
            ~Zurück() { MeldungsDienstSetzen(std::move(alt)); }
        } zurück{std::move(alt)};
        h->activateWindow();
        ASSERT_TRUE(WartenBis([&] { return QApplication::activeWindow() == h.get(); }));
        ASSERT_NO_FATAL_FAILURE(wählen(fall.zeile));
        ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft(); }));
        DienstLeeren();
        Tessaro();
        ASSERT_TRUE(WartenBis([&] { return !f->Aufbau().Läuft() && !f->Timer1->isActive(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), f);
        EXPECT_DOUBLE_EQ(MapMitteRechtswert, fall.rechtswert);
        EXPECT_EQ(f->windowTitle(), fall.titel);
        const DataGrid& übergabe = *h->sevGridDummy;
        ASSERT_GT(übergabe.ZeilenAnzahl(), 0);
        EXPECT_EQ(übergabe.Zelle(übergabe.ZeilenAnzahl(), "E"), g.Zelle(fall.zeile, "Flurstückskennzeichen"));
        if (!fall.grund) {
            EXPECT_GT(flurstückspixel(*f), 30);
            EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();
        } else {
            EXPECT_EQ(flurstückspixel(*f), 0);
            ASSERT_EQ(Dienst().einträge.size(), 1u) << MeldungsBoxen().join(" | ").toStdString();
            EXPECT_EQ(Dienst().einträge[0].titel, "Tessaro");
            EXPECT_EQ(Dienst().einträge[0].text, QString::fromUtf8(fall.grund));
        }
    }
}
