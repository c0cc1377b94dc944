// The capabilities request of a row against MapServer on the loopback front, checked with
// gdalinfo and xmllint; a path behind Basic authentication; broken answers of the front.
#include "common/dienste/adresse.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/http.h"
#include "common/dienste/dienstliste.h"
#include "services/dienst_anfrage.h"
#include "services/webservice_anfrage.h"
#include "services/webservice_liste.h"
#include "support/mapserver.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Drives DienstZeileAnfragen on rows of a DataGrid against local test servers, then checks the
// returned status, the row's cells, the messages collected by Dienst() and the server's request
// log. The first two tests build an Umgebung, which has MapServer answer real capabilities
// requests; the others use handlers that send canned or damaged answers. The tests share
// process-wide state: tempArbeitsverzeichnis, the message list, WebServiceHttpOptionen and the
// login template. A test therefore sets or clears what it relies on before its request, and puts
// changed options back at its end.
const QString Daten = Testdaten("/services/katalog/");

// Group layers two deep (basis, basis/kataster), styles with legends, a scale range.
void MapDateiSchreiben(const std::string& o)
{
    // ASSERT_EQ leaves only this helper, so a failed gdal_create skips the map file while the
    // calling constructor still runs on. The raster is 10 by 10 pixels over 100 m by 100 m, which
    // is the map's whole EXTENT.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gdal_create"),
                                {"-q", "-of", "GTiff", "-outsize", "10", "10", "-bands", "3", "-burn", "200", "-burn", "50",
                                 "-burn", "10", "-a_srs", "EPSG:25833", "-a_ullr", "400000", "5800100", "400100", "5800000",
                                 QString::fromStdString(o + "/r.tif")}),
              0);
    // The temporary stream closes at the end of the statement, so the map file is complete before
    // a server reads it. The groups have no LAYER of their own: they exist only through the
    // wms_layer_group paths, which is why basis and kataster turn up later as named layers beside
    // the three written here.
    std::ofstream(o + "/k.map")
        << "MAP\n NAME \"katalog\"\n EXTENT 400000 5800000 400100 5800100\n PROJECTION \"init=epsg:25833\" END\n"
           " WEB METADATA \"wms_title\" \"Katalog\" \"wms_srs\" \"EPSG:25833\" \"wms_enable_request\" \"*\" END END\n"
           " LAYER NAME \"luftbild\" TYPE RASTER STATUS ON DATA " << MapText(o + "/r.tif") << "\n"
           "  PROJECTION \"init=epsg:25833\" END\n"
           "  METADATA \"wms_title\" \"Luftbild\" \"wms_layer_group\" \"/basis\" END\n END\n"
           " LAYER NAME \"flurstuecke\" TYPE POLYGON STATUS ON MINSCALEDENOM 1000 MAXSCALEDENOM 50000\n"
           "  PROJECTION \"init=epsg:25833\" END\n"
           "  METADATA \"wms_title\" \"Flurstücke\" \"wms_layer_group\" \"/basis/kataster\" END\n"
           "  FEATURE POINTS 400010 5800010 400090 5800010 400090 5800090 400010 5800010 END END\n"
           "  CLASS NAME \"Flurstück\" STYLE COLOR 255 0 0 OUTLINECOLOR 0 0 0 END END\n END\n"
           " LAYER NAME \"gebaeude\" TYPE POLYGON STATUS ON\n  PROJECTION \"init=epsg:25833\" END\n"
           "  METADATA \"wms_title\" \"Gebäude\" \"wms_layer_group\" \"/basis/kataster\" END\n"
           "  FEATURE POINTS 400020 5800020 400030 5800020 400030 5800030 400020 5800020 END END\n"
           "  CLASS NAME \"Gebäude\" STYLE COLOR 0 0 255 END END\n END\nEND\n";
}

// Member order matters: destruction runs backwards, so the server goes before konfig and the
// folder its handler works with. The handler captures this, so an Umgebung must stay where it was
// constructed.
struct Umgebung
{
    Testordner dir;
    std::string konfig;
    std::unique_ptr<TestServer> server;
    DataGrid grid;

    Umgebung()
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function in a way a
        // constructor does not allow. A missing mapserv is reported, but construction continues.
        EXPECT_TRUE(MapServerDa()) << "mapserv fehlt (Paket cgi-mapserver)";
        const std::string o = dir.path().toStdString();
        MapDateiSchreiben(o);
        konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/k.map");
        // Started only after the map and konfig are written, since a request may use both.
        // /geschuetzt answers 401 unless the whole Authorization header matches; with the right
        // header it falls through to the same MapServer call as other paths, so a login changes
        // access and not content.
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.Pfad() == "/geschuetzt" && a.Kopf("authorization") != TestBasicKopf("anna:geh|eim")) {
                v.Antwort(401, "login", "text/plain", "WWW-Authenticate: Basic realm=\"k\"\r\n");
                return;
            }
            MapServerCgi(a, v, konfig);
        });
        // A global that points into this object's folder and outlives it, so each test sets it
        // anew. The trailing slash is part of the value.
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        EXPECT_TRUE(WebServiceListeLaden(grid, Quellordner("/config/WebService.fil")));
        grid.ZeilenLeeren();
        WebServiceSpaltenEinstellen(grid);
        grid.SetzeSperre(false);
    }
    QString Basis() const { return QString::fromStdString(server->Basis()); }
    // Adds a row and returns its number for later cell access. Without gc the GetCapabilities cell
    // stays empty and the request uses a default query.
    int Zeile(const QString& name, const QString& url, const QString& gc = QString())
    {
        const int r = NeueDienstZeile(grid, true);
        grid.SetzeZelle(r, QStringLiteral("Web-Service"), name);
        grid.SetzeZelle(r, QStringLiteral("URL"), url);
        grid.SetzeZelle(r, QStringLiteral("GetCapabilities"), gc);
        return r;
    }
};

// Takes the part before the tilde of each entry: "luftbild~Luftbild}{gebaeude~Gebäude" gives
// {luftbild, gebaeude}. As a set it drops order and duplicates, so it compares with tools that
// list layers in another order.
QSet<QString> Namen(const QString& layer)
{
    QSet<QString> s;
    for (const QString& e : layer.split(QStringLiteral("}{"), Qt::SkipEmptyParts))
        s.insert(e.section(QLatin1Char('~'), 0, 0));
    return s;
}

// Returns standard output only. A program that fails to start or runs beyond 60 seconds is
// reported, but an exit code is not looked at, so callers have to check the text they get.
QString Ausgabe(const QString& programm, const QStringList& argumente)
{
    QProcess p;
    p.start(programm, argumente);
    EXPECT_TRUE(p.waitForFinished(60000)) << programm.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(KatalogPeer, CapabilitiesFüllenDieZeileWieGdalUndXmllint)
{
    Umgebung u;
    // Messages are collected globally; clearing them makes the empty check below speak for these
    // two requests alone.
    Dienst().einträge.clear();
    const int r111 = u.Zeile(QStringLiteral("Kataster 1.1.1"), u.Basis() + QStringLiteral("/wms"));
    // The same service asked in version 1.3.0, which states scale limits differently from 1.1.1.
    // Both rows must yield the same layers.
    const int r130 = u.Zeile(QStringLiteral("Kataster 1.3.0"), u.Basis() + QStringLiteral("/wms"),
                             QStringLiteral("?REQUEST=GetCapabilities&SERVICE=WMS&VERSION=1.3.0"));
    EXPECT_EQ(DienstZeileAnfragen(u.grid, r111, true), AnfrageStatus::Erfolgt);
    EXPECT_EQ(DienstZeileAnfragen(u.grid, r130, true), AnfrageStatus::Erfolgt);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();

    const QString layer = u.grid.Zelle(r111, QStringLiteral("Layer"));
    EXPECT_EQ(layer, U("luftbild~Luftbild}{flurstuecke~Flurstücke}{gebaeude~Gebäude"));
    EXPECT_EQ(u.grid.Zelle(r111, QStringLiteral("LayerAuswahl")), QStringLiteral("true,true,true"));
    EXPECT_EQ(u.grid.Zelle(r111, QStringLiteral("Anfrage")), QStringLiteral("erfolgt"));
    // 1.1.1 carries the limit as a ScaleHint, the ground length of a pixel diagonal. At
    // MapServer's default 72 dpi, 1000 * 0.0254 / 72 * 1.4142 is about 0.4989, hence the prefix
    // 0.49.
    EXPECT_TRUE(u.grid.Zelle(r111, QStringLiteral("Maßstab")).startsWith(QStringLiteral("ScaleHint: min=\"0.49")));
    EXPECT_EQ(u.grid.Zelle(r111, QStringLiteral("GetCapabilities")), QString());   // the default is not stored
    EXPECT_EQ(u.grid.Zelle(r130, QStringLiteral("Layer")), layer);
    // 1.3.0 gives plain scale denominators, so MINSCALEDENOM and MAXSCALEDENOM from the map file
    // appear unchanged.
    EXPECT_EQ(u.grid.Zelle(r130, QStringLiteral("Maßstab")), QStringLiteral("1000-50000"));
    EXPECT_TRUE(MaßstabUmrechnen(u.grid).isEmpty());
    // The results fit a 96 dpi pixel rounded up to full hundreds: 1000 * 96 / 72 = 1333.3 becomes
    // 1400, and 50000 * 96 / 72 = 66666.7 becomes 66700. They differ from the map file's limits
    // because the hint was computed for 72 dpi.
    EXPECT_EQ(u.grid.Zelle(r111, QStringLiteral("Maßstab")), QStringLiteral("von 1:1400 bis 1:66700"));
    // The conversion runs over the whole grid and must leave a cell alone that already holds
    // denominators.
    EXPECT_EQ(u.grid.Zelle(r130, QStringLiteral("Maßstab")), QStringLiteral("1000-50000"));

    // The stored legend address fetches a PNG.
    const QString legende = u.grid.Zelle(r111, QStringLiteral("URL-Legende"));
    EXPECT_TRUE(legende.contains(QStringLiteral("request=GetLegendGraphic&layer=flurstuecke"))) << legende.toStdString();
    const HttpAntwort png = HttpAnfrage(legende);
    ASSERT_TRUE(png.erfolg) << png.fehler.toStdString();
    EXPECT_TRUE(png.inhalt.startsWith("\x89PNG"));

    // gdalinfo: its subdatasets are the named layers, groups included; ours the leaves.
    const QString gdal = Ausgabe(QStringLiteral("gdalinfo"), {QStringLiteral("WMS:") + u.Basis() + QStringLiteral("/wms")});
    QSet<QString> gdalNamen;
    // The dot does not cross line ends, so each subdataset line gives at most one match. LAYERS
    // may be the first parameter or a later one, hence [?&].
    const QRegularExpression re(QStringLiteral("SUBDATASET_\\d+_NAME=.*[?&]LAYERS=([^&\\s]+)"));
    for (auto it = re.globalMatch(gdal); it.hasNext();)
        gdalNamen.insert(it.next().captured(1));
    ASSERT_FALSE(gdalNamen.isEmpty()) << gdal.toStdString();
    // Removes the root layer and the two groups, leaving the names that should equal ours. A group
    // wrongly taken into the Layer cell would make the comparison fail.
    gdalNamen -= QSet<QString>{QStringLiteral("katalog"), QStringLiteral("basis"), QStringLiteral("kataster")};
    EXPECT_EQ(Namen(layer), gdalNamen);

    // xmllint on the same answer: the name children of layers, and those without nested layers.
    const QString caps = u.dir.filePath(QStringLiteral("caps.xml"));
    // Fetched as 1.1.1 on purpose: a 1.3.0 document has a default namespace, and the unprefixed
    // names in the XPath expressions below would match nothing there.
    ASSERT_TRUE(HttpDateiLaden(u.Basis() + QStringLiteral("/wms?REQUEST=GetCapabilities&SERVICE=WMS&VERSION=1.1.1"), caps,
                               QString(), QString()));
    // Six is the root katalog, the groups basis and kataster, and the three layers. child::Name
    // keeps the names of styles inside a layer out of the count.
    EXPECT_EQ(Ausgabe(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(descendant::Layer/child::Name)"), caps}).trimmed(),
              QStringLiteral("6"));
    const QString blätter = Ausgabe(QStringLiteral("xmllint"),
                                    {QStringLiteral("--xpath"), QStringLiteral("//Layer[not(Layer)]/Name"), caps});
    QSet<QString> xmlNamen;
    const QRegularExpression name(QStringLiteral("<Name>([^<]+)</Name>"));
    for (auto it = name.globalMatch(blätter); it.hasNext();)
        xmlNamen.insert(it.next().captured(1));
    EXPECT_EQ(Namen(layer), xmlNamen);
}

TEST(KatalogPeer, BasicAuthMitGespeichertemZugang)
{
    Umgebung u;
    Testordner config, zugang;
    // A reference to the shared template: the assignments below redirect login storage to
    // temporary folders for the calls that follow. The copy in alt is written back at the end.
    WfsSpeicherOrt& vorlage = DienstZugangVorlage();
    const WfsSpeicherOrt alt = vorlage;
    vorlage.configOrdner = config.path();
    vorlage.zugangsDatei = zugang.path() + QStringLiteral("/vorlage");
    vorlage.schlüsselbund = false;

    const int r = u.Zeile(QStringLiteral("Geschützt"), u.Basis() + QStringLiteral("/geschuetzt"));
    EXPECT_EQ(DienstZeileAnfragen(u.grid, r, true), AnfrageStatus::Ohne);   // no login: refused

    const QString key = ZugangKeyAusName(QStringLiteral("Geschützt"));
    // Stored by the login edit: bound to the row's host.
    ASSERT_TRUE(DienstZugangSchreibenKey(key, WfsZugangDaten{QStringLiteral("anna"), QStringLiteral("geh|eim"),
                                                             AdresseUrsprung(u.Basis())}));
    // The row needs both the key and the tick in the Zugang column before it is asked again.
    u.grid.SetzeZelle(r, QStringLiteral("ZugangKey"), key);
    u.grid.SetzeHäkchen(r, u.grid.SpaltenNummer(QStringLiteral("Zugang")), true);
    // Drops the refused request from the log, so that front() below is the first request made with
    // the login.
    u.server->AnfragenLeeren();
    EXPECT_EQ(DienstZeileAnfragen(u.grid, r, true), AnfrageStatus::Erfolgt);
    const auto anfragen = u.server->Anfragen();
    ASSERT_FALSE(anfragen.empty());
    // The very first request must already carry the header, without waiting for a 401. The pipe in
    // the password shows that storing and reading back keep it whole.
    EXPECT_EQ(anfragen.front().Kopf("authorization"), TestBasicKopf("anna:geh|eim"));
    EXPECT_FALSE(u.grid.Zelle(r, QStringLiteral("Layer")).isEmpty());
    EXPECT_TRUE(DienstZugangVorhanden(key));
    ASSERT_TRUE(DienstZugangLöschen(key));
    EXPECT_FALSE(DienstZugangVorhanden(key));
    vorlage = alt;
}

// Broken answers: nothing is expanded or left behind, messages only where the answer was
// text that should have been XML.
TEST(KatalogPeer, KaputteAntworten)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    // Paths without a branch of their own, such as /fehler500, get status 500. /abgeschnitten
    // announces 5000 bytes and sends 27, so the body ends early.
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        const std::string p = a.Pfad();
        auto datei = [](const char* n) { return Bytes(Daten + QLatin1String(n)).toStdString(); };
        if (p == "/html")
            v.Antwort(404, datei("html_h1.html"), "text/html");
        else if (p == "/html200")
            v.Antwort(200, datei("html_h1.html"), "text/html");
        else if (p == "/bombe")
            v.Antwort(200, datei("entity_bomb.xml"), "text/xml");
        else if (p == "/fehlerzeile")
            v.Antwort(200, datei("fehlerzeile.xml"), "text/xml");
        else if (p == "/cp1252")
            v.Antwort(200, datei("cp1252.xml"), "text/xml");
        else if (p == "/abgeschnitten")
            v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n\r\n<WMT_MS_Capabilities><Capab");
        else if (p == "/kaputt")
            v.Antwort(200, "<a>\n<b>\n</a>\n", "text/xml");
        else if (p == "/ausnahme")
            v.Antwort(200, datei("ausnahme.xml"), "application/vnd.ogc.se_xml");
        else
            v.Antwort(500, "Fehler", "text/plain");
    });
    DataGrid g;
    ASSERT_TRUE(WebServiceListeLaden(g, Quellordner("/config/WebService.fil")));
    g.ZeilenLeeren();
    g.SetzeSperre(false);
    // One row per kind of answer: the path, the expected status, whether a message must appear,
    // and the expected Layer cell. The HTML page is refused under 404 and 200 alike, and /bombe
    // must keep its entity reference as literal text.
    struct Fall
    {
        const char* pfad;
        AnfrageStatus status;
        bool meldung;
        const char* layer;
    } fälle[] = {
        {"/html", AnfrageStatus::Ohne, false, ""},
        {"/html200", AnfrageStatus::Ohne, false, ""},
        {"/fehler500", AnfrageStatus::Ohne, false, ""},
        {"/abgeschnitten", AnfrageStatus::Ohne, false, ""},
        {"/kaputt", AnfrageStatus::Ohne, true, ""},
        {"/ausnahme", AnfrageStatus::Fehler, false, ""},
        {"/bombe", AnfrageStatus::Erfolgt, false, "bombe~&amp;lol9;"},
        {"/fehlerzeile", AnfrageStatus::Erfolgt, false, "gut~Gut"},
        {"/cp1252", AnfrageStatus::Erfolgt, false, "strassen~Straßen und Plätze"},
    };
    for (const Fall& f : fälle) {
        // Cleared for each case, and each case gets a fresh row, so neither a message nor a layer
        // from an earlier case can affect the checks.
        Dienst().einträge.clear();
        const int r = NeueDienstZeile(g, true);
        g.SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QLatin1String(f.pfad));
        EXPECT_EQ(DienstZeileAnfragen(g, r, true), f.status) << f.pfad;
        EXPECT_EQ(g.Zelle(r, QStringLiteral("Layer")), U(f.layer)) << f.pfad;
        EXPECT_EQ(!Dienst().einträge.empty(), f.meldung) << f.pfad;
        if (f.meldung) {
            EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("Error Web-Service"));
            // The message quotes the source line where parsing broke: in "<a>\n<b>\n</a>\n" that
            // is the third, where </a> arrives while <b> is still open.
            EXPECT_TRUE(Dienst().einträge.back().text.contains(QStringLiteral("Source Text: </a>\r\n")))
                << Dienst().LetzterText().toStdString();
        }
    }
    // A row that held layers keeps them when its service does not answer.
    const int r = NeueDienstZeile(g, true);
    // The same path gave Ohne in the table above; the layers already in the row are what turn the
    // result into AlteAnfrage.
    g.SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/fehler500"));
    g.SetzeZelle(r, QStringLiteral("Layer"), QStringLiteral("a~A"));
    EXPECT_EQ(DienstZeileAnfragen(g, r, true), AnfrageStatus::AlteAnfrage);
    EXPECT_EQ(g.Zelle(r, QStringLiteral("Layer")), QStringLiteral("a~A"));

    // The fallback downloads went to the working directory and are gone.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("#HTTPDownload*")}, QDir::Files).isEmpty());
    // Also looks in the process's current directory, where a file name without the working
    // directory in front would have ended up.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("#HTTPDownload*")}, QDir::Files).isEmpty());

    // A host that does not answer at all.
    const int tot = NeueDienstZeile(g, true);
    // Port 9 is the discard port, where normally nothing listens, so the connection fails without
    // any HTTP answer.
    g.SetzeZelle(tot, QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:9/wms"));
    EXPECT_EQ(DienstZeileAnfragen(g, tot, true), AnfrageStatus::Ohne);
}

// A host that accepts and stays silent ends at the time limit: one request, no fallback
// download that would wait as long again, no message box. An empty answer is reported.
TEST(KatalogPeer, StummerHostUndLeereAntwort)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/stumm")
            v.Warten(600000);   // silent until the server stops: only the limit ends it
        else
            v.Antwort(200, "", "text/xml");
    });
    // The options are global. The short limits hold for this test only and are undone by the copy
    // at the end.
    const HttpOptionen alt = WebServiceHttpOptionen;
    WebServiceHttpOptionen.verbindenMs = 10000;
    WebServiceHttpOptionen.gesamtMs = 10000;   // the empty answer meets it, the silent host does not
    DataGrid g;
    ASSERT_TRUE(WebServiceListeLaden(g, Quellordner("/config/WebService.fil")));
    g.ZeilenLeeren();
    g.SetzeSperre(false);

    Dienst().einträge.clear();
    const int stumm = NeueDienstZeile(g, true);
    g.SetzeZelle(stumm, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/stumm"));
    // With a layer already in the row, a timeout has to return AlteAnfrage and leave the cell as
    // it is.
    g.SetzeZelle(stumm, QStringLiteral("Layer"), QStringLiteral("a~A"));
    EXPECT_EQ(DienstZeileAnfragen(g, stumm, true), AnfrageStatus::AlteAnfrage);
    EXPECT_EQ(g.Zelle(stumm, QStringLiteral("Layer")), QStringLiteral("a~A"));
    // A fallback download would show up here as a second request.
    EXPECT_EQ(server.Anfragen().size(), 1u);
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();

    const int leer = NeueDienstZeile(g, true);
    g.SetzeZelle(leer, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/leer"));
    EXPECT_EQ(DienstZeileAnfragen(g, leer, true), AnfrageStatus::Ohne);
    // The list was checked to be empty after the silent host, so the single entry belongs to the
    // empty answer.
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge.back().titel, QStringLiteral("Error Web-Service"));
    EXPECT_TRUE(Dienst().einträge.back().text.startsWith(QStringLiteral("Dienst nicht erreichbar oder ungültig!")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("#HTTPDownload*")}, QDir::Files).isEmpty());
    WebServiceHttpOptionen = alt;
}

namespace {

// An answer beyond the size cap, or with an error status, is not fetched a second time: a
// fallback without the cap held a whole oversized answer in memory. A well-formed answer
// that breaks XML is repaired from its own bytes, without a second request.
TEST(KatalogPeer, ZuGroßOderFehlerstatusOhneZweitenVersuch)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        // The body is 21 + 1048576 bytes, about sixteen times the 64 KiB cap set below, so the
        // transfer has to hit the cap.
        if (a.Pfad() == "/gross")
            v.Antwort(200, "<WMT_MS_Capabilities>" + std::string(1 << 20, 'x'), "text/xml");
        else if (a.Pfad() == "/kaputt")
            v.Antwort(200, "<a>\n<b>\n</a>\n", "text/xml");
        else
            v.Antwort(500, "Fehler", "text/plain");
    });
    const HttpOptionen alt = WebServiceHttpOptionen;
    WebServiceHttpOptionen.maxSpeicherGröße = 64 << 10;
    DataGrid g;
    ASSERT_TRUE(WebServiceListeLaden(g, Quellordner("/config/WebService.fil")));
    g.ZeilenLeeren();
    g.SetzeSperre(false);
    for (const char* pfad : {"/gross", "/fehler500", "/kaputt"}) {
        // Both logs are emptied per path, because the request count and the message count below
        // are meant for one row each.
        server.AnfragenLeeren();
        Dienst().einträge.clear();
        const int r = NeueDienstZeile(g, true);
        g.SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QLatin1String(pfad));
        // All three failures end in the same status on a row without layers; only the counts below
        // tell them apart.
        EXPECT_EQ(DienstZeileAnfragen(g, r, true), AnfrageStatus::Ohne) << pfad;
        EXPECT_EQ(server.Anfragen().size(), 1u) << pfad;
        // Only the answer that came whole and broken is reported as such.
        EXPECT_EQ(Dienst().einträge.size(), std::string(pfad) == "/kaputt" ? 1u : 0u) << pfad;
    }
    // Without this the 64 KiB cap would stay in force for whatever runs later in the same process.
    WebServiceHttpOptionen = alt;
}

}  // namespace
