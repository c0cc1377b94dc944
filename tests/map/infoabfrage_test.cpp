// The information click asks all its services at once: in the real map window, against
// loopback services that hold their answers until every request of the click is in (a
// click that asks one service after the other never gets there), answer in reverse order,
// or never, until ESC or the map's closing ends the wait.
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/dienste/adresse.h"
#include "common/ereignisse.h"
#include "common/dienste/dienstliste.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "map/fenster/FormMap.h"
#include "map/info/infoklick.h"
#include "map/kartenzustand.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "infoklicken.h"
#include "infoseite_band.h"
#include "kartentest.h"
#include "support/frist.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testserver.h"
#include "support/testordner.h"

namespace {

constexpr int Dienste = 4;

// What the services let go of their answers, and what they saw.
struct Tor
{
    std::mutex m;
    std::condition_variable cv;
    int erwartet = Dienste;     // information requests to see before any answer goes
    bool rückwärts = false;     // service k answers only after service k + 1 has answered
    int haltenBis = 0;          // requests up to this number get no answer until the test lets them go
    int stumm = 0;              // this service gets none, whatever the test lets go
    bool loslassen = false;     // the held answers go now
    bool ende = false;
    int gesehen = 0;
    std::vector<int> gesendet;            // the services in the order their answers went
    std::vector<int> aufgegeben;          // held requests whose client closed before the answer went
    std::vector<int> spät;                // held requests answered once let go
    std::vector<int> draussen;            // the same, each once its answer is written out
    std::vector<bool> toroffen;           // per answer: all requests were in before it
    std::map<int, std::string> anmeldung; // per service its Authorization header
};

// The number behind "dienst=" in a request.
int DienstNummer(const std::string& pfad)
{
    const size_t p = pfad.find("dienst=");
    return p == std::string::npos ? 0 : std::atoi(pfad.c_str() + p + 7);
}

class InfoAbfrage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage weiß(kartentest::Breite, kartentest::Höhe, QImage::Format_RGB32);
        weiß.fill(Qt::white);
        QBuffer puffer;
        puffer.open(QIODevice::WriteOnly);
        weiß.save(&puffer, "PNG");
        png = puffer.data().toStdString();
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.pfad.find("REQUEST=GetFeatureInfo") == std::string::npos) {
                v.Antwort(200, png, "image/png");
                return;
            }
            Antworten(DienstNummer(a.pfad), a, v);
        });
        const QString o = dir.path();
        altOrt = DienstZugangVorlage();
        DienstZugangVorlage().configOrdner = dir.filePath("config");
        DienstZugangVorlage().zugangsDatei = dir.filePath("zugang/vorlage");
        DienstZugangVorlage().schlüsselbund = false;
        const std::string basis = server->Basis();
        ASSERT_TRUE(DienstZugangSchreibenKey("zwei.key", {"nutzer", "geheim", AdresseUrsprung(QString::fromStdString(basis))}));
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Zugang", "ZugangKey"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        for (int k = 1; k <= Dienste; ++k) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "Web-Service", QString("Dienst %1").arg(k));
            g.SetzeZelle(z, "URL", QString::fromStdString(basis) + QString("/wms?SERVICE=WMS&dienst=%1").arg(k));
            g.SetzeZelle(z, "Layer", "flst~F");
            g.SetzeZelle(z, "LayerAuswahl", "true");
            // Service 2 alone needs a login.
            g.SetzeZelle(z, "Zugang", k == 2 ? "True" : "False");
            g.SetzeZelle(z, "ZugangKey", k == 2 ? "zwei.key" : "");
        }
        ASSERT_TRUE(g.DateiSpeichern(o + "/WebService.fil"));
        ASSERT_TRUE(DienstListeLaden(o + "/WebService.fil"));
        altesArbeitsverzeichnis = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = o + "/arbeit/";
        QDir().mkpath(tempArbeitsverzeichnis);
        ProgrammOrdner = o;
        EinstellungenCacheLeeren();
        MapFensterTitel.clear();
        kartentest::KarteEinrichten();
        f = std::make_unique<FormMap>();
        f->Form_Load();
        kartentest::LadezeitgeberAblaufen(*f);
        f->resize(800, 600);
        f->show();
        EinmalOhneTaktVerarbeiten(f->Timer1);
        f->Timer1_Timer();
        eb = f->WebEbenen;
        // The services as the layer control names them, in its order.
        eb->InfoDienstZeilen = [] {
            std::vector<int> z;
            for (int k = 1; k <= Dienste; ++k)
                z.push_back(k);
            return z;
        };
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> g(tor.m);
            tor.ende = true;
        }
        tor.cv.notify_all();
        f.reset();
        server.reset();
        tempArbeitsverzeichnis = altesArbeitsverzeichnis;
        ProgrammOrdner = programmOrdner;
        EinstellungenCacheLeeren();
        DienstZugangVorlage() = altOrt;
    }

    // One service's answer, as the gate lets it go. Every wait ends on its event: all requests
    // seen, the next service's answer written out (when they answer backwards), the test
    // letting a held answer go, the client giving its request up, or the test's end; a click
    // that never sends them all ends at the fixture's bound.
    void Antworten(int k, const TestAnfrage& a, TestVerbindung& v)
    {
        std::unique_lock<std::mutex> g(tor.m);
        const bool halten = ++tor.gesehen <= tor.haltenBis || k == tor.stumm;
        tor.anmeldung[k] = a.Kopf("authorization");
        tor.cv.notify_all();
        tor.cv.wait(g, [&] { return tor.ende || tor.gesehen >= tor.erwartet; });
        const bool offen = tor.gesehen >= tor.erwartet;
        // A held answer waits while its client keeps the connection; a client that closed it
        // first (also just before the answer is let go) gave the request up.
        while (halten) {
            const bool los = tor.ende || (tor.loslassen && k != tor.stumm);
            g.unlock();
            const bool fort = v.Aufgegeben(los ? 0 : 10);
            g.lock();
            if (fort) {
                tor.aufgegeben.push_back(k);
                tor.cv.notify_all();
                return;
            }
            if (los)
                break;
        }
        if (tor.ende)
            return;
        if (halten)
            tor.spät.push_back(k);
        const std::string text = halten ? "Spät von Dienst " : "Antwort von Dienst ";
        if (tor.rückwärts)
            tor.cv.wait(g, [&] {
                return tor.ende || k == Dienste ||
                       std::find(tor.draussen.begin(), tor.draussen.end(), k + 1) != tor.draussen.end();
            });
        // Noted before it goes: the click may end as soon as it has read the answer, and
        // what the test reads then must be there already.
        tor.gesendet.push_back(k);
        tor.toroffen.push_back(offen);
        g.unlock();
        v.Antwort(200, "<p>" + text + std::to_string(k) + "</p>", "text/html; charset=utf-8");
        g.lock();
        tor.draussen.push_back(k);
        tor.cv.notify_all();
    }

    // The services' answers on the shown page, in its order (the program's band apart).
    QStringList Seite(QStringList* band = nullptr)
    {
        if (!eb->browser)
            return {};
        const auto [b, sonst] = BandUndAntworten(*eb->browser->WebBrowser->document());
        if (band)
            *band = b;
        return sonst;
    }

    // A click that never ends (the requests sent one after another, each held until all
    // are in) fails here, named, instead of at the test runner's limit.
    Frist frist{300, "the information click with its services", Fristmaß::Uhr};
    Testordner dir;
    std::string png;
    Tor tor;
    std::unique_ptr<TestServer> server;
    WfsSpeicherOrt altOrt;
    QString altesArbeitsverzeichnis, programmOrdner = ProgrammOrdner;
    std::unique_ptr<FormMap> f;
    KartenEbenen* eb = nullptr;
};

const std::string AlleAntworten = "Antwort von Dienst 1 | Antwort von Dienst 2 | Antwort von Dienst 3 | "
                                  "Antwort von Dienst 4";

}  // namespace

// Every service holds its answer until all requests of the click are in: they are all out
// before the first answer is complete. The login goes with its own service's request alone,
// and the saved copies (a second request each) keep one file per service.
TEST_F(InfoAbfrage, AlleAnfragenSindDraussenVorDerErstenAntwort)
{
    eb->chkSpeichernWMSInfo->setChecked(true);
    tor.erwartet = 2 * Dienste;
    InfoKlicken(*f);
    {
        std::lock_guard<std::mutex> g(tor.m);
        EXPECT_EQ(tor.toroffen, std::vector<bool>(2 * Dienste, true));
        EXPECT_EQ(tor.anmeldung[2], TestBasicKopf("nutzer:geheim"));
        for (const int k : {1, 3, 4})
            EXPECT_EQ(tor.anmeldung[k], "") << k;
    }
    EXPECT_EQ(Seite().join(" | ").toStdString(), AlleAntworten);
    QStringList kopien = QDir(tempArbeitsverzeichnis).entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_EQ(kopien.size(), Dienste) << kopien.join(" ").toStdString();
    QStringList ergebnisse;
    for (const QString& k : kopien)
        ergebnisse << QString::fromUtf8(Bytes(tempArbeitsverzeichnis + k)).section("Ergebnis: \r\n", 1).trimmed();
    ergebnisse.sort();
    EXPECT_EQ(ergebnisse, QStringList({"<p>Antwort von Dienst 1</p>", "<p>Antwort von Dienst 2</p>",
                                       "<p>Antwort von Dienst 3</p>", "<p>Antwort von Dienst 4</p>"}));
}

// Another instance saved its copies in the same seconds: its files stay as they are, and this
// click's copies (one per answer, the page as HTML and as text) take names no file holds.
TEST_F(InfoAbfrage, KopienErsetzenKeineDateiEinerAnderenInstanz)
{
    eb->chkSpeichernWMSInfo->setChecked(true);
    tor.erwartet = 2 * Dienste;
    const QStringList endungen = {".html", ".innerHTML", ".innerText"};
    // The other instance's copies for every second the click may take.
    QStringList fremde;
    const QDateTime jetzt = QDateTime::currentDateTime();
    for (int s = 0; s < 60; ++s)
        for (const QString& e : endungen) {
            fremde << jetzt.addSecs(s).toString("ddMMyyyyHHmmss") + e;
            Anlegen(tempArbeitsverzeichnis + fremde.back(), "fremd");
        }
    InfoKlicken(*f);
    EXPECT_EQ(Seite().join(" | ").toStdString(), AlleAntworten);
    for (const QString& n : fremde)
        EXPECT_EQ(Bytes(tempArbeitsverzeichnis + n), QByteArray("fremd")) << n.toStdString();
    const QDir o(tempArbeitsverzeichnis);
    for (const QString& e : endungen) {
        QStringList eigene = o.entryList({"*" + e}, QDir::Files, QDir::Name);
        for (const QString& n : fremde)
            eigene.removeOne(n);
        EXPECT_EQ(eigene.size(), e == ".html" ? Dienste : 1) << e.toStdString();
        for (const QString& n : eigene) {
            EXPECT_TRUE(n.contains(QRegularExpression("^[0-9]{14}_[0-9]+\\.")) ) << n.toStdString();
            EXPECT_TRUE(Bytes(tempArbeitsverzeichnis + n).contains("Antwort von Dienst")) << n.toStdString();
        }
    }
}

// The answers come last service first: the page keeps the services' order.
TEST_F(InfoAbfrage, SeiteInDerReihenfolgeDerDienste)
{
    tor.rückwärts = true;
    InfoKlicken(*f);
    {
        std::lock_guard<std::mutex> g(tor.m);
        EXPECT_EQ(tor.gesendet, (std::vector<int>{4, 3, 2, 1}));
    }
    EXPECT_EQ(Seite().join(" | ").toStdString(), AlleAntworten);
    const QString text = eb->browser->WebBrowser->toPlainText();
    for (int k = 1; k < Dienste; ++k)
        EXPECT_LT(text.indexOf(QString("# Anfrage [ Dienst %1 ]").arg(k)),
                  text.indexOf(QString("Antwort von Dienst %1").arg(k)));
}

// A service that does not answer holds the page only until its request's time-out: the
// others' answers stand in their places, its own place says it had no answer.
TEST_F(InfoAbfrage, StummerDienstHaeltDieSeiteNurBisZuSeinerFrist)
{
    eb->web.http.gesamtMs = 5000;
    tor.stumm = 3;
    InfoKlicken(*f);
    QStringList band;
    EXPECT_EQ(Seite(&band).join(" | ").toStdString(),
              "Antwort von Dienst 1 | Antwort von Dienst 2 | Antwort von Dienst 4");
    const qsizetype drei = band.indexOf("# Anfrage [ Dienst 3 ]");
    ASSERT_GE(drei, 0) << band.join(" | ").toStdString();
    EXPECT_EQ(band.value(drei + 2).toStdString(), "Anfrage ohne Antwort...");
    EXPECT_EQ(band.count("Anfrage ohne Antwort..."), 1);
}

// No service answers the click. ESC in the window ends the wait with the page of services
// without an answer (the window of the page before unloaded first); a newer click replaces
// it: the page is the newer one's; closing the map ends it with no page. Each comes while the
// event loop runs, as soon as every request of the click is out, and the click gives its
// requests up at once: the services hold their answers until the event loop turns again after
// it, and let them go then, so that a click still waiting takes them and shows it.
TEST_F(InfoAbfrage, EscSchliessenOderNeuerKlickBeendenDasWarten)
{
    // A click that does not end before its requests' own time-out fails here, named.
    Frist bald{60, "the information click after ESC, a newer click or the map's closing", Fristmaß::Uhr};
    enum Fall { Esc, Schließen, NeuerKlick };
    for (const Fall fall : {Esc, NeuerKlick, Schließen}) {
        SCOPED_TRACE(fall == Esc ? "ESC" : fall == Schließen ? "schließen" : "neuer Klick");
        {
            std::lock_guard<std::mutex> g(tor.m);
            tor.gesehen = 0;
            tor.gesendet.clear();
            tor.draussen.clear();
            tor.aufgegeben.clear();
            tor.spät.clear();
            tor.loslassen = false;
            tor.haltenBis = Dienste;   // the first click's requests; a newer click's are answered
        }
        // The window of the page before goes with it when the click unloads it.
        const QPointer<FormWebBrowser> vorher = eb->browser;
        enum Schritt { Anfragen, Handlung, Gehandelt, Losgelassen } schritt = Anfragen;
        QTimer wache;
        wache.setInterval(1);
        QObject::connect(&wache, &QTimer::timeout, [&] {
            if (schritt == Anfragen) {
                {
                    std::lock_guard<std::mutex> g(tor.m);
                    if (tor.gesehen < Dienste)
                        return;
                }
                schritt = Handlung;
                if (fall == Schließen)
                    f->close();
                else if (fall == Esc)
                    QTest::keyClick(f.get(), Qt::Key_Escape);
                else
                    InfoKlicken(*f);
                schritt = Gehandelt;
            } else if (schritt == Gehandelt) {
                wache.stop();
                schritt = Losgelassen;
                {
                    std::lock_guard<std::mutex> g(tor.m);
                    tor.loslassen = true;
                }
                tor.cv.notify_all();
            }
        });
        wache.start();
        InfoKlicken(*f);
        wache.stop();
        EXPECT_GE(schritt, Gehandelt);
        EXPECT_TRUE(vorher.isNull());
        std::unique_lock<std::mutex> g(tor.m);
        // Each held request ends: given up by the click, or answered once let go.
        ASSERT_TRUE(tor.cv.wait_for(g, std::chrono::seconds(30),
                                    [&] { return tor.aufgegeben.size() + tor.spät.size() >= size_t(Dienste); }))
            << "the click ended, but kept its requests open";
        EXPECT_TRUE(tor.spät.empty()) << "the click waited on and took " << tor.spät.size()
                                      << " answers that came after it should have ended";
        std::sort(tor.aufgegeben.begin(), tor.aufgegeben.end());
        EXPECT_EQ(tor.aufgegeben, (std::vector<int>{1, 2, 3, 4}));
        if (fall == Schließen) {
            EXPECT_TRUE(tor.gesendet.empty());
            EXPECT_TRUE(!eb->browser || !eb->browser->isVisible());
            EXPECT_TRUE(FeatureInfoText.isEmpty());
        } else if (fall == Esc) {
            EXPECT_TRUE(tor.gesendet.empty());
            ASSERT_NE(eb->browser, nullptr);
            QStringList band;
            EXPECT_TRUE(Seite(&band).isEmpty());
            EXPECT_EQ(band.count("Anfrage ohne Antwort..."), Dienste) << band.join(" | ").toStdString();
            EXPECT_FALSE(AbbruchAngefordert());
        } else {
            EXPECT_EQ(tor.gesendet.size(), size_t(Dienste));   // the newer click's answers alone
            EXPECT_EQ(Seite().join(" | ").toStdString(), AlleAntworten);
        }
    }
}
