// The web levels of the map build against MapServer on loopback: requests and logins per
// level, the disk cache, the redraw, failures (HTTP 500, time-out, cut-off pictures,
// ServiceException), the request log, and the cached pixels against GDAL's WMS client.
#include "common/global.h"
#include "map/kartenzustand.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "map/web/webkarte.h"
#include "support/mapserver.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <QElapsedTimer>
#include <fstream>

namespace {

class WebLaden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MapServerDa())
            GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
        ASSERT_TRUE(dir.isValid());
        const QString o = dir.path();
        ASSERT_EQ(QProcess::execute(QStringLiteral("gdal_create"),
                                    {"-q", "-of", "GTiff", "-outsize", "100", "100", "-bands", "3", "-burn", "200",
                                     "-burn", "50", "-burn", "10", "-a_srs", "EPSG:25833", "-a_ullr", "400000",
                                     "5800100", "400100", "5800000", o + "/r.tif"}),
                  0);
        const std::string p = o.toStdString();
        std::ofstream(p + "/t.map")
            << "MAP\n NAME \"t\"\n EXTENT 400000 5800000 400100 5800100\n SIZE 100 100\n"
               " PROJECTION \"init=epsg:25833\" END\n"
               " OUTPUTFORMAT NAME \"png\" DRIVER \"AGG/PNG\" MIMETYPE \"image/png\" IMAGEMODE RGB EXTENSION \"png\" END\n"
               " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833 EPSG:31467\" \"wms_enable_request\" \"*\" END END\n"
               " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA "
            << MapText(p + "/r.tif") << "\n  PROJECTION \"init=epsg:25833\" END METADATA \"wms_title\" \"r\" END END\nEND\n";
        konfig = MapServerKonfigSchreiben(p + "/ms.conf", p + "/t.map");
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) { Antworten(a, v); });
        basis = QString::fromStdString(server->Basis());
        // a working folder whose name holds a terminal's controls, a line feed and a
        // right-to-left override: the request log names its files through the escape
        arbeit = o + QString::fromUtf16(u"/ar\x1b]0;t\x07\n\x202e" u"beit/");
        QDir().mkpath(arbeit);

        EPSG = QStringLiteral("25833");
        MapBBox = QStringLiteral("400000,5800000,400100,5800100");
        MapAnfrageBreite = QStringLiteral("50");
        MapAnfrageHöhe = QStringLiteral("50");
        MapBitmapFaktor = QStringLiteral("1.0");
        MapNeuZeichnen = false;
        ::Dienst().einträge.clear();
    }

    void Antworten(const TestAnfrage& a, TestVerbindung& v)
    {
        const std::string pfad = a.Pfad();
        if (pfad == "/auth/wms") {
            // user:geheim
            if (a.Kopf("authorization") != "Basic dXNlcjpnZWhlaW0=") {
                v.Antwort(401, "login", "text/plain", "WWW-Authenticate: Basic realm=\"x\"\r\n");
                return;
            }
            MapServerCgi(a, v, konfig);
        } else if (pfad == "/wms") {
            MapServerCgi(a, v, konfig);
        } else if (pfad == "/fehler500") {
            v.Antwort(500, "kaputt");
        } else if (pfad == "/langsam") {
            v.Warten(600000);   // held until the server stops: only the request's limit ends it
            v.Antwort(200, "zu spät", "image/png");
        } else if (pfad == "/abgeschnitten" || pfad == "/abgeschnittenOhneLaenge") {
            const MapServerErgebnis e = MapServerAusführen(konfig, a.Abfrage());
            const std::string halb = e.inhalt.substr(0, e.inhalt.size() / 2);
            if (pfad == "/abgeschnitten")
                v.Senden("HTTP/1.1 200 X\r\nContent-Type: image/png\r\nContent-Length: " +
                         std::to_string(e.inhalt.size()) + "\r\nConnection: close\r\n\r\n" + halb);
            else
                v.Senden("HTTP/1.1 200 X\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + halb);
        } else if (pfad == "/endlos") {
            // An answer without end: sent until the client hangs up (at most 256 MB).
            v.Senden("HTTP/1.1 200 X\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            const std::string block(64 << 10, 'x');
            while (endlosGesendet < (256LL << 20) && v.Senden(block))
                endlosGesendet += qint64(block.size());
        } else if (pfad == "/spaet" || pfad == "/frueh") {
            // A service error 2 MB into the answer, or at its start with 2 MB after it.
            const std::string fehler = "<ServiceException>Ebene kaputt</ServiceException>";
            const std::string füllung(2 << 20, ' ');
            v.Antwort(200, pfad == "/spaet" ? füllung + fehler : fehler + füllung, "text/xml");
        } else if (pfad == "/steuer") {
            v.Antwort(200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ServiceException>Ungültig: Ebene&kaputt\x1b]0;t\x07\n\u202e!</ServiceException>", "text/xml");
        } else if (pfad == "/html") {
            v.Antwort(200, "<html><head></head><body>Wartung</body></html>", "text/html");
        } else {
            v.Antwort(404, "?");
        }
    }

    WebDienst Dienst(const QString& name, const QString& pfad, const QString& layer = QStringLiteral("raster~r"))
    {
        WebDienst d;
        d.name = name;
        d.url = basis + pfad + QStringLiteral("?SERVICE=WMS");
        d.layer = layer;
        d.layerAuswahl = QStringLiteral("true");
        d.mapLizenz = name;
        return d;
    }

    WebKarte Karte(WebDienstlisteSpeicher& liste)
    {
        WebKarte k;
        k.dienste = &liste;
        k.arbeitsordner = arbeit;
        // One mapserv run takes about a second on a busy machine; the time-limit test sets
        // its own short limit.
        k.http.gesamtMs = 15000;
        k.zugang = [](const WebDienst& d, QString* b, QString* p) {
            if (d.zugangKey != QLatin1String("gut"))
                return false;
            *b = QStringLiteral("user");
            *p = QStringLiteral("geheim");
            return true;
        };
        for (int i = 0; i < std::min(3, liste.Anzahl()); ++i) {
            k.wahl.name[i] = liste.dienste[i].name;
            k.wahl.index[i] = i;
        }
        return k;
    }

    std::vector<TestAnfrage> GetMaps()
    {
        std::vector<TestAnfrage> r;
        for (const TestAnfrage& a : server->Anfragen())
            if (a.pfad.find("REQUEST=GetMap") != std::string::npos)
                r.push_back(a);
        return r;
    }

    QStringList Titel()
    {
        QStringList t;
        for (const auto& e : ::Dienst().einträge)
            t << e.titel;
        return t;
    }

    Testordner dir;
    std::string konfig;
    std::atomic<qint64> endlosGesendet{0};
    std::unique_ptr<TestServer> server;
    QString basis, arbeit;
};

// A login written into a service address reaches the service, but neither the request log
// nor the error box.
TEST_F(WebLaden, ProtokollOhneZugangAusDerAdresse)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/wms")};
    liste.dienste[0].url.replace(QStringLiteral("http://"), QStringLiteral("http://nutzer:Geheim7@"));
    WebKarte k = Karte(liste);
    k.protokoll = true;
    ASSERT_FALSE(k.Ebenenbild(50, 50).isNull());
    ASSERT_FALSE(GetMaps().empty());
    EXPECT_EQ(GetMaps()[0].Kopf("authorization"), TestBasicKopf("nutzer:Geheim7"));
    const QString log = QString::fromLatin1(Bytes(arbeit + "_MAP-Anfrage.prn"));
    EXPECT_TRUE(log.contains(QStringLiteral("1.Ebene: URL: http://***:***@127.0.0.1:"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Geheim7"))) << log.toStdString();
    EXPECT_FALSE(k.txtErrorTextBox.isEmpty());
    EXPECT_FALSE(k.txtErrorTextBox.contains(QStringLiteral("Geheim7"))) << k.txtErrorTextBox.toStdString();
}

TEST_F(WebLaden, DreiEbenenLoginCacheUndNeuzeichnen)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/wms"), Dienst("E2", "/auth/wms"), Dienst("E3", "/wms")};
    liste.dienste[1].zugang = true;
    liste.dienste[1].zugangKey = QStringLiteral("gut");
    WebKarte k = Karte(liste);
    k.protokoll = true;

    QImage bild = k.Ebenenbild(50, 50);
    ASSERT_FALSE(bild.isNull());
    EXPECT_EQ(QColor(bild.pixel(10, 10)), QColor(200, 50, 10));
    EXPECT_TRUE(Titel().isEmpty()) << Titel().join("|").toStdString();
    EXPECT_EQ(k.abrufe, 3);
    // Level 2 logs in, levels 1 and 3 send no login.
    int mitLogin = 0, ohne = 0;
    for (const TestAnfrage& a : server->Anfragen()) {
        if (a.Pfad() == "/auth/wms" && a.Kopf("authorization").size())
            ++mitLogin;
        if (a.Pfad() == "/wms")
            ohne += a.Kopf("authorization").empty() ? 1 : 100;
    }
    EXPECT_GE(mitLogin, 1);
    EXPECT_EQ(ohne, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFileInfo::exists(k.ebenen[i].cacheDatei));
        EXPECT_EQ(k.txtMapURLEb[i], k.ebenen[i].anfrage);
    }
    // The request log: two lines per level, the newest first (level 3's name line on top).
    const QStringList log = QString::fromLatin1(Bytes(arbeit + "_MAP-Anfrage.prn")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 6);
    EXPECT_TRUE(log[0].contains(QStringLiteral("3.Ebene: Name: ") + PfadText(arbeit))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("3.Ebene: URL: ")));
    EXPECT_TRUE(log[5].contains(QStringLiteral("1.Ebene: URL: ")));

    // A second build with the same view asks nothing.
    server->AnfragenLeeren();
    k.Ebenenbild(50, 50);
    EXPECT_EQ(k.abrufe, 0);
    EXPECT_TRUE(GetMaps().empty());
    // The redraw fetches every level once more.
    MapNeuZeichnen = true;
    k.Ebenenbild(50, 50);
    MapNeuZeichnen = false;
    EXPECT_EQ(k.abrufe, 3);
    EXPECT_EQ(GetMaps().size(), 3u);
}

TEST_F(WebLaden, FehlerMeldungenUndKeinAlterBildinhalt)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/fehler500"), Dienst("E2", "/wms", "nix~n"), Dienst("E3", "/abgeschnitten")};
    WebKarte k = Karte(liste);
    // Each level's message comes while the build's step names that level.
    QString schritt;
    QStringList schritte;
    k.schritt = &schritt;
    ::Dienst().protokoll = [&](const QString&) { schritte << schritt; };
    const QImage bild = k.Ebenenbild(50, 50);
    ::Dienst().protokoll = nullptr;
    EXPECT_EQ(schritte, QStringList({"Ebene 1", "Ebene 2", "Ebene 3"}));
    // Level 1 failed: the picture is white, never an earlier one.
    EXPECT_EQ(QColor(bild.pixel(10, 10)), QColor(255, 255, 255));
    const QStringList t = Titel();
    ASSERT_EQ(t.size(), 3) << t.join("|").toStdString();
    EXPECT_EQ(t[0], QStringLiteral("Ebene: 1, Fehler beim Download"));
    EXPECT_EQ(t[1], U("Ebene: 2, Err: \"XML-Rückantwort\""));
    EXPECT_TRUE(::Dienst().einträge[1].text.startsWith(QStringLiteral("Meldung Dienst: "))) << ::Dienst().einträge[1].text.toStdString();
    EXPECT_EQ(t[2], QStringLiteral("Ebene: 3, Fehler beim Download"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(k.ebenen[i].ebenenFehler);
        EXPECT_FALSE(QFileInfo::exists(k.ebenen[i].cacheDatei)) << i;
    }
    // The failures stay out of the cache: the next build asks again.
    server->AnfragenLeeren();
    k.Ebenenbild(50, 50);
    EXPECT_EQ(k.abrufe, 3);
}

TEST_F(WebLaden, ZeitlimitAbschnittOhneLaengeHtmlUndFehlenderZugang)
{
    WebDienstlisteSpeicher liste;
    // the first one's name with a terminal's controls, a line feed and a right-to-left override
    liste.dienste = {Dienst(QString::fromUtf16(u"E1\x1b]0;t\x07\n\x202e"), "/langsam"), Dienst("E2", "/abgeschnittenOhneLaenge"),
                     Dienst("E3", "/html")};
    liste.dienste[0].zugang = true;
    liste.dienste[0].zugangKey = QStringLiteral("fehlt");
    // The fixture's limit, which the honest answers meet: the slow one runs into it.
    WebKarte k = Karte(liste);
    k.Ebenenbild(50, 50);
    const QStringList t = Titel();
    ASSERT_EQ(t.size(), 4) << t.join("|").toStdString();
    EXPECT_EQ(t[0], QStringLiteral("WMS-Service"));
    EXPECT_EQ(::Dienst().einträge[0].text, U("Prüfen Sie bitte Ihre Zugangsdaten für WMS-Service: E1&#x1B;]0;t&#x7;&#xA;&#x202E;"));
    EXPECT_EQ(t[1], QStringLiteral("Ebene: 1, Fehler beim Download"));
    EXPECT_EQ(t[2], QStringLiteral("Ebene: 2, Fehler beim Download"));
    EXPECT_EQ(t[3], U("Ebene: 3, Err: \"XML-Rückantwort\""));
    // The missing login leaves the request without any.
    for (const TestAnfrage& a : server->Anfragen())
        EXPECT_TRUE(a.Kopf("authorization").empty());
    EXPECT_TRUE(k.txtErrorTextBox.contains(QStringLiteral("Zeitüberschreitung")));
}

TEST_F(WebLaden, CachebildGleichGdalWms)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/wms")};
    WebKarte k = Karte(liste);
    MapBBox = QStringLiteral("400010,5800010,400090,5800090");
    k.Ebenenbild(50, 50);
    ASSERT_TRUE(QFileInfo::exists(k.ebenen[0].cacheDatei));
    const QString xml = dir.path() + "/wms.xml";
    std::ofstream(xml.toStdString())
        << "<GDAL_WMS><Service name=\"WMS\"><Version>1.1.1</Version><ServerUrl>" << basis.toStdString()
        << "/wms?SERVICE=WMS</ServerUrl><SRS>EPSG:25833</SRS><ImageFormat>image/png</ImageFormat><Layers>raster</Layers>"
           "<Transparent>FALSE</Transparent></Service><DataWindow><UpperLeftX>400010</UpperLeftX><UpperLeftY>5800090"
           "</UpperLeftY><LowerRightX>400090</LowerRightX><LowerRightY>5800010</LowerRightY><SizeX>50</SizeX><SizeY>50"
           "</SizeY></DataWindow><BandsCount>3</BandsCount><BlockSizeX>50</BlockSizeX><BlockSizeY>50</BlockSizeY>"
           "<Cache><Path>"
        << dir.path().toHtmlEscaped().toStdString() << "/gdalwmscache</Path></Cache></GDAL_WMS>";
    QProcess::execute(QStringLiteral("gdal_translate"), {"-q", "-of", "PNG", xml, dir.path() + "/gdal.png"});
    // GDAL's cache lies in the test's folder and goes with it, never in the working folder.
    EXPECT_TRUE(QFileInfo(dir.path() + "/gdalwmscache").isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("gdalwmscache"))));
    auto prüfsumme = [](const QString& datei) {
        QProcess p;
        p.start(QStringLiteral("gdalinfo"), {"-checksum", datei});
        p.waitForFinished(60000);
        QStringList s;
        for (const QString& z : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (z.contains(QStringLiteral("Checksum=")))
                s << z.trimmed();
        return s;
    };
    const QStringList gdal = prüfsumme(dir.path() + "/gdal.png");
    ASSERT_EQ(gdal.size(), 3);
    EXPECT_EQ(prüfsumme(k.ebenen[0].cacheDatei), gdal);
}

}  // namespace

namespace {

TEST_F(WebLaden, DruckbildMitFaktorLoginUndQuadratischenPixeln)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/wms"), Dienst("E2", "/auth/wms"), Dienst("E3", "/fehler500")};
    liste.dienste[1].zugang = true;
    liste.dienste[1].zugangKey = QStringLiteral("gut");
    WebKarte k = Karte(liste);
    k.druck = true;
    k.druckFaktor = 2;
    k.bildFormat = QStringLiteral("png");
    k.Ebenenbild(50, 50);
    const Druckbild& d = k.letztesDruckbild;
    ASSERT_EQ(d.datei, arbeit + "#MapSpeichernAsBitmap#_" + EigenerProzess() + ".png");
    EXPECT_FALSE(d.vollständig);   // level 3 answered with HTTP 500: white, and message 4
    EXPECT_TRUE(Titel().contains(QStringLiteral("Ebene: 3, Fehler beim Download")));
    const QImage b(d.datei);
    ASSERT_EQ(b.size(), QSize(100, 100));
    EXPECT_EQ(QColor(b.pixel(50, 50)), QColor(200, 50, 10));
    // The level files are gone; the print requests of level 2 logged in, the others not.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(QFileInfo::exists(arbeit + QStringLiteral("#MapSpeichernAsBitmap%1#_").arg(i) + EigenerProzess() + ".png"));
    int druckMitLogin = 0;
    for (const TestAnfrage& a : server->Anfragen())
        if (a.pfad.find("SERVICE=WMS&SERVICE=WMS&VERSION") != std::string::npos || a.pfad.find("WIDTH=100") != std::string::npos) {
            if (a.Pfad() == "/auth/wms")
                druckMitLogin += a.Kopf("authorization").empty() ? 0 : 1;
            else
                EXPECT_TRUE(a.Kopf("authorization").empty()) << a.pfad;
        }
    EXPECT_EQ(druckMitLogin, 1);
    // Three bands, and a world file from the box gives square pixels.
    QProcess p;
    p.start(QStringLiteral("gdalinfo"), {d.datei});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("Band 3")));
    EXPECT_FALSE(info.contains(QStringLiteral("Band 4")));
    const QStringList box = MapBBox.split(',');
    EXPECT_DOUBLE_EQ((Val(box[2]) - Val(box[0])) / b.width(), (Val(box[3]) - Val(box[1])) / b.height());

    // The print alone, for a level whose login is missing and whose name holds "&", a line
    // feed, a terminal's controls and a right-to-left override: the box names it escaped.
    liste.dienste[1].name = QString::fromUtf16(u"E&2\x1b]0;t\x07\n\x202e");
    liste.dienste[1].zugangKey = QStringLiteral("fehlt");
    ::Dienst().einträge.clear();
    k.NurDruckbild(EPSG, MapBBox, 50, 50, QStringLiteral("png"));
    ASSERT_FALSE(::Dienst().einträge.empty());
    EXPECT_EQ(::Dienst().einträge[0].text,
              QStringLiteral("Prüfen Sie bitte Ihre Zugangsdaten für WMS-Service: ") + SatzText(liste.dienste[1].name));
}

TEST_F(WebLaden, UnbekannterHost)
{
    WebDienstlisteSpeicher liste;
    WebDienst d = Dienst("E1", "/wms");
    d.url = QStringLiteral("http://katavo-test.invalid/wms?SERVICE=WMS");
    liste.dienste = {d};
    WebKarte k = Karte(liste);
    k.Ebenenbild(50, 50);
    const QStringList t = Titel();
    ASSERT_EQ(t.size(), 2) << t.join("|").toStdString();
    EXPECT_EQ(t[0], QStringLiteral("Fehler HTTP: WSAHOST_NOT_FOUND"));
    EXPECT_EQ(t[1], QStringLiteral("Ebene: 1, Fehler beim Download"));
}

}  // namespace

namespace {

TEST_F(WebLaden, GrosseAntwortenGekapptUndNurIhrAnfangGelesen)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("E1", "/endlos"), Dienst("E2", "/spaet"), Dienst("E3", "/frueh")};
    WebKarte k = Karte(liste);
    k.maxAntwort = 4 << 20;
    k.http.gesamtMs = 120000;
    QElapsedTimer uhr;
    uhr.start();
    k.Ebenenbild(50, 50);
    // The endless answer ends at the cap, long before the time limit, and leaves no file.
    EXPECT_LT(uhr.elapsed(), 60000);
    EXPECT_LT(endlosGesendet.load(), qint64(64) << 20);
    EXPECT_TRUE(k.txtErrorTextBox.contains(U("Antwort zu groß")));
    EXPECT_FALSE(QFileInfo::exists(k.ebenen[0].cacheDatei));
    EXPECT_TRUE(QDir(arbeit).entryList({"*.part"}, QDir::Files).isEmpty());
    // Only the first MB of an answer is read for the service's error texts.
    const QStringList t = Titel();
    ASSERT_EQ(t.size(), 3) << t.join("|").toStdString();
    EXPECT_EQ(t[0], QStringLiteral("Ebene: 1, Fehler beim Download"));
    EXPECT_EQ(t[1], QStringLiteral("Ebene: 2, Fehler beim Download"));
    EXPECT_EQ(t[2], U("Ebene: 3, Err: \"XML-Rückantwort\""));
    EXPECT_EQ(::Dienst().einträge[2].text, QStringLiteral("Meldung Dienst: Ebene kaputt"));
}

// The words of a service exception are a server's: the map's box shows them in the encoding
// the answer declares, through the text escape.
TEST_F(WebLaden, DieAusnahmeDesDienstesWirdEscaptGezeigt)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("D1", "/steuer")};
    WebKarte k = Karte(liste);
    k.Ebenenbild(50, 50);
    QStringList texte;
    for (const auto& e : ::Dienst().einträge)
        texte << e.text;
    EXPECT_EQ(texte, QStringList{U("Meldung Dienst: Ungültig: Ebene&amp;kaputt&#x1B;]0;t&#x7;&#xA;&#x202E;!")});
}

}  // namespace
