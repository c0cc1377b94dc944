// The map's manual request against loopback MapServer: a service with a stored login is
// first asked for its capabilities with that login, once, then the request follows with it;
// the login goes to the service's own host alone.
#include "common/datagrid.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "common/dienste/wfszugang.h"
#include "map/fenster/FormMap.h"
#include "map/kartentest.h"
#include "map/kartenzustand.h"
#include "map/web/kartenebenen.h"
#include "support/mapserver.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace {

// One request as a Dienstserver answered it: pfad holds the path with its query string, login the
// raw Authorization header, which is empty if the client sent none.
struct Gesehen
{
    std::string pfad, login;
    int status = 0;
    std::string anfang;   // the answer's first bytes
};

// A server that answers through mapserv and notes each request with its login and what
// MapServer answered.
class Dienstserver
{
public:
    // The handler runs once per request and captures this, so the object must stay where it is
    // while the server lives.
    explicit Dienstserver(const std::string& konfig)
        : server([this, konfig](const TestAnfrage& a, TestVerbindung& v) {
              // mapserv gets the host the client named; a request without a Host header falls back
              // to loopback.
              const std::string host = a.Kopf("host").empty() ? "127.0.0.1" : a.Kopf("host");
              const MapServerErgebnis e = MapServerAusführen(konfig, a.Abfrage(), host);
              {
                  // The entry is noted before the answer is sent, so a client that has its answer
                  // finds its request in the list. The lock covers just the push, not the run of
                  // mapserv.
                  std::lock_guard<std::mutex> g(m);
                  gesehen.push_back({a.pfad, a.Kopf("authorization"), e.status, e.inhalt.substr(0, 200)});
              }
              // e.kopf must end each of its header lines with CRLF, since Content-Length is
              // appended directly behind it.
              v.Senden("HTTP/1.1 " + std::to_string(e.status) + " X\r\n" + e.kopf + "Content-Length: " +
                       std::to_string(e.inhalt.size()) + "\r\nConnection: close\r\n\r\n" + e.inhalt);
          })
    {
    }
    // Returns a copy taken under the lock, so a test can read it while the handler appends further
    // entries.
    std::vector<Gesehen> Anfragen()
    {
        std::lock_guard<std::mutex> g(m);
        return gesehen;
    }
    QString Basis() const { return QString::fromStdString(server.Basis()); }

private:
    std::mutex m;
    std::vector<Gesehen> gesehen;
    // Declared last: the mutex and the list exist before the server can call the handler, and they
    // outlive it on destruction.
    TestServer server;
};

class ManuelleAnfrage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MapServerDa())
            GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
        const std::string o = dir.path().toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before mapserv reads it. Without wms_enable_request MapServer would refuse
        // the WMS requests.
        std::ofstream(o + "/t.map") << "MAP\n NAME \"t\"\n EXTENT 400000 5800000 400100 5800100\n"
                                       " PROJECTION \"init=epsg:25833\" END\n"
                                       " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\" "
                                       "\"wms_enable_request\" \"*\" END END\n"
                                       " LAYER NAME \"flst\" TYPE POLYGON STATUS ON\n"
                                       "  FEATURE POINTS 400010 5800010 400090 5800010 400090 5800090 400010 5800010 END END\n"
                                       "  PROJECTION \"init=epsg:25833\" END METADATA \"wms_title\" \"f\" END END\nEND\n";
        konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/t.map");
        // Both servers answer from the same map, so what tells them apart is their address, the
        // very thing the stored login is bound to.
        dienst = std::make_unique<Dienstserver>(konfig);
        fremd = std::make_unique<Dienstserver>(konfig);

        // Copied before the next lines redirect the login store into the test's folder; TearDown
        // puts this copy back.
        altOrt = DienstZugangVorlage();
        DienstZugangVorlage().configOrdner = dir.filePath("config");
        DienstZugangVorlage().zugangsDatei = dir.filePath("zugang/vorlage");
        DienstZugangVorlage().schlüsselbund = false;
        // Must follow the redirection above, or the login would land in the regular store. The key
        // name is the one the "Geschützt" row carries in ZugangKey.
        ASSERT_TRUE(DienstZugangSchreibenKey("dienst.key", {"nutzer", "geheim", AdresseUrsprung(dienst->Basis())}));

        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "Zugang", "ZugangKey"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        // The explicit std::tuple fixes the element type, which lets the second entry be written
        // in bare braces.
        for (const auto& [name, url, zugang] :
             {std::tuple{"Geschützt", dienst->Basis() + "/wms?SERVICE=WMS", true}, {"Fremd", fremd->Basis() + "/wms", false}}) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "Web-Service", QString::fromUtf8(name));
            g.SetzeZelle(z, "URL", url);
            // Name and title of the layer in t.map, joined by "~"; LayerAuswahl holds one flag for
            // this one layer.
            g.SetzeZelle(z, "Layer", "flst~f");
            g.SetzeZelle(z, "LayerAuswahl", "true");
            g.SetzeZelle(z, "Zugang", zugang ? "True" : "False");
            g.SetzeZelle(z, "ZugangKey", zugang ? "dienst.key" : "");
        }
        ASSERT_TRUE(g.DateiSpeichern(dir.filePath("WebService.fil")));
        ASSERT_TRUE(DienstListeLaden(dir.filePath("WebService.fil")));
        altesArbeitsverzeichnis = tempArbeitsverzeichnis;
        // A subfolder apart from the service list, so the test can tell that the answer was saved
        // in the working directory. The trailing slash is part of the value.
        tempArbeitsverzeichnis = dir.path() + "/arbeit/";
        QDir().mkpath(tempArbeitsverzeichnis);
        ProgrammOrdner = dir.path();
        // Cleared after the folders have changed, so that settings cached by an earlier test don't
        // reach this window.
        EinstellungenCacheLeeren();
        kartentest::KarteEinrichten();
        f = std::make_unique<FormMap>();
        f->Form_Load();
        kartentest::LadezeitgeberAblaufen(*f);
        f->Timer1->stop();   // no first build: only the manual requests reach the servers
        eb = f->WebEbenen;
        eb->WMSEbene[0]->setCurrentIndex(0);   // "Geschützt" on level 1
        // Takes the place of opening the saved answer and records its file name, which the test
        // then reads.
        eb->DateiÖffnen = [this](const QString& d) { geöffnet << d; };
    }
    void TearDown() override
    {
        // The window goes first, while the folders and the login store it worked with are still
        // set.
        f.reset();
        tempArbeitsverzeichnis = altesArbeitsverzeichnis;
        ProgrammOrdner = programmOrdner;
        EinstellungenCacheLeeren();
        DienstZugangVorlage() = altOrt;
    }
    // What the two servers saw of one manual request.
    std::pair<std::vector<Gesehen>, std::vector<Gesehen>> Anfrage(const QString& r)
    {
        // The servers' lists just grow, so the entries from these counts onward belong to this
        // request. With 2 noted before and 3 after, the result holds the entry at index 2.
        const size_t d0 = dienst->Anfragen().size(), f0 = fremd->Anfragen().size();
        eb->txtMapRequest->setText(r);
        // The lists are read straight after this call, so the helper relies on it returning when
        // the answers are in.
        eb->cmdExplorerRequest_Click(false);
        auto ab = [](std::vector<Gesehen> a, size_t n) { return std::vector<Gesehen>(a.begin() + long(n), a.end()); };
        return {ab(dienst->Anfragen(), d0), ab(fremd->Anfragen(), f0)};
    }

    // Declared before the servers and the window, so the folder is removed after they are gone.
    Testordner dir;
    std::string konfig;
    std::unique_ptr<Dienstserver> dienst, fremd;
    WfsSpeicherOrt altOrt;
    // programmOrdner is initialised when the fixture is constructed, before SetUp changes the
    // global, and so keeps the value to restore.
    QString altesArbeitsverzeichnis, programmOrdner = ProgrammOrdner;
    std::unique_ptr<FormMap> f;
    // Belongs to the window in f and dangles once f is reset.
    KartenEbenen* eb = nullptr;
    QStringList geöffnet;
};

TEST_F(ManuelleAnfrage, ErstDieCapabilitiesMitDemLogin)
{
    const std::string login = TestBasicKopf("nutzer:geheim");
    // The protected service: two requests, the capabilities first, both with its login; the
    // answer saved is the request's own.
    const QString r = dienst->Basis() + "/wms?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities";
    const auto [beimDienst, beimFremden] = Anfrage(r);
    ASSERT_EQ(beimDienst.size(), 2u);
    // The row's URL already ends in "?SERVICE=WMS"; the program's own parameters are appended to
    // it, which is why SERVICE stands twice. The typed request asks for 1.3.0, so VERSION=1.1.1
    // marks this one as the preceding query.
    EXPECT_EQ(beimDienst[0].pfad, "/wms?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS");
    EXPECT_EQ(beimDienst[0].login, login);
    EXPECT_EQ(beimDienst[0].status, 200);
    EXPECT_NE(beimDienst[0].anfang.find("WMT_MS_Capabilities"), std::string::npos) << beimDienst[0].anfang;
    EXPECT_EQ(beimDienst[1].pfad, "/wms?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities");
    EXPECT_EQ(beimDienst[1].login, login);
    EXPECT_TRUE(beimFremden.empty());
    ASSERT_EQ(geöffnet.size(), 1);
    // In the working directory, also before the map's first build.
    EXPECT_EQ(QFileInfo(geöffnet[0]).absolutePath(), QDir(tempArbeitsverzeichnis).absolutePath());
    // Version 1.3.0 answers with the root WMS_Capabilities, 1.1.1 with WMT_MS_Capabilities.
    // Neither name contains the other, so the two checks prove that the saved file is the second
    // answer.
    EXPECT_TRUE(Bytes(geöffnet[0]).contains("WMS_Capabilities"));
    EXPECT_FALSE(Bytes(geöffnet[0]).contains("WMT_MS_Capabilities"));

    // A request to the other service while the protected one stands on level 1: one request,
    // without the login, and nothing for the protected one.
    const auto [dienst2, fremd2] = Anfrage(fremd->Basis() + "/wms?SERVICE=WMS&REQUEST=GetCapabilities");
    EXPECT_TRUE(dienst2.empty());
    ASSERT_EQ(fremd2.size(), 1u);
    // An empty string here means that no Authorization value arrived, although level 1 still shows
    // the service with the login.
    EXPECT_EQ(fremd2[0].login, "");
}

}  // namespace
