// The layer request run: requests as the loopback MapServer logs them, layer files equal to
// what mapserv gives for the same query, two layers composed to the expected pixels, a
// service behind Basic authentication that draws only with its stored login, a slow
// service cut off by the one time-out, 0 bytes and service exceptions marked red, and a host
// that cannot be resolved (from a fake downloader) reported once while the others go on.
#include "services/layer_lauf.h"

#include "common/dienste/adresse.h"
#include "common/datagrid.h"
#include "common/zitat.h"
#include "common/dienste/dienstliste.h"
#include "map/kartenzustand.h"
#include "common/dienste/wfszugang.h"
#include "services/ebenen_raster.h"
#include "support/mapserver.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {

class FalscherLader : public LayerLader
{
public:
    std::function<void(int, const QString&, const QString&)> beim;
    QStringList adressen;
    int abgebrochen = 0;
    void Starten(int k, const QString& url, const QString& datei, const QString&, const QString&) override
    {
        adressen << url;
        if (beim)
            beim(k, url, datei);
    }
    void AlleAbbrechen() override { ++abgebrochen; }
    int Laufend() const override { return 0; }
    void Melden(const LayerLadeErgebnis& e) { emit Fertig(e); }
};

// A selection grid with its window columns and the given services.
struct Auswahl
{
    DataGrid grid;
    explicit Auswahl(const std::vector<std::map<QString, QString>>& zeilen)
    {
        for (const char* k : {"id", "Web-Service", "URL", "GetCapabilities", "Layer", "LayerAuswahl", "Format",
                              "Transparenz", "MapLizenz", "Zugang", "ZugangKey", "Ebene", "Style", "vStyle",
                              "vTransparenz", "vHelligkeit", "vKontrast", "vInvers", "vSW", "vTxt", "vGrau", "Maßstab"})
            grid.SpalteHinzufügen(U(k), U(k), 1000);
        AuswahlGridEinrichten(grid);
        for (const auto& z : zeilen) {
            const int r = grid.ZeileHinzufügen();
            grid.SetzeZelle(r, "Ebene", QString::number(r));
            grid.SetzeZelle(r, "Format", "png");
            grid.SetzeZelle(r, "EbeneEinAus", "True");
            for (const auto& [k, v] : z)
                grid.SetzeZelle(r, k, v);
        }
    }
    QStringList Spalte(const char* k) const
    {
        QStringList s;
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
            s << grid.Zelle(r, U(k));
        return s;
    }
    QList<int> Farben() const
    {
        QList<int> f;
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
            f << ZeileTextfarbe(grid, r);
        return f;
    }
};

EbenenLaufUmgebung Umgebung(DataGrid& g, const QString& ordner, QImage* ergebnis, QStringList* protokoll)
{
    EbenenLaufUmgebung u;
    u.auswahl = &g;
    u.bildGröße = [] { return QSize(20, 20); };
    u.bitmapFaktor = [] { return QStringLiteral("1.0"); };
    u.maßstabText = [] { return QStringLiteral("1:1000"); };
    u.zeitlimitText = [] { return QStringLiteral("10"); };
    u.demo = [] { return false; };
    u.protokoll = [protokoll](const QString& t) { *protokoll << t; };
    u.bildFertig = [ergebnis](const QImage& b) { *ergebnis = b; };
    u.zugang = [](const QString& key, const QString& dienstUrl, const QString& url, QString* b, QString* p) {
        WfsZugangDaten d;
        if (ZugangFürAdresse(key, dienstUrl, url, &d)) {
            *b = d.benutzer;
            *p = d.passwort;
        }
    };
    u.arbeitsordner = ordner + "/";
    u.epsg = "25833";
    u.mapXMin = "400000";
    u.mapYMin = "5800000";
    u.mapXMax = "400100";
    u.mapYMax = "5800100";
    return u;
}

void Png(const QString& pfad, QRgb farbe)
{
    QImage i(20, 20, QImage::Format_RGB32);
    i.fill(farbe);
    ASSERT_TRUE(i.save(pfad, "PNG"));
}

TEST(EbenenLauf, HostUnbekanntEinmalGemeldetUndZustaende)
{
    Testordner d;
    Auswahl a({{{"Web-Service", "Weg"}, {"URL", "http://nirgends.invalid/wms"}, {"LayerAuswahl", "true"}, {"Layer", "a~A"}},
               {{"Web-Service", "Da"}, {"URL", "http://h/wms"}, {"LayerAuswahl", "true"}, {"Layer", "b~B"}, {"MapLizenz", "L"}},
               {{"Web-Service", "Aus"}, {"URL", "http://h/wms"}, {"EbeneEinAus", "False"}},
               {{"Web-Service", "Auch weg"}, {"URL", "http://nirgends2.invalid/wms"}, {"LayerAuswahl", ""}}});
    QImage ergebnis;
    QStringList protokoll;
    auto lader = std::make_unique<FalscherLader>();
    FalscherLader* l = lader.get();
    l->beim = [l](int k, const QString& url, const QString& datei) {
        LayerLadeErgebnis e{k, false, url.contains(".invalid"), "Host nicht gefunden"};
        if (!e.hostUnbekannt) {
            Png(datei, qRgb(0, 128, 0));
            e.erfolg = true;
        }
        QTimer::singleShot(10, l, [l, e] { l->Melden(e); });
    };
    LayerlaufMaßstab = "1:1000";   // scale unchanged: the switches stay
    EbenenLauf lauf(Umgebung(a.grid, d.path(), &ergebnis, &protokoll), std::move(lader));
    Dienst().einträge.clear();
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    lauf.Starten();   // a start during the run queues one more run
    EXPECT_TRUE(lauf.NochEinmal());
    ASSERT_TRUE(fertig.wait(60000));
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"err", "ok", "err", "err"}));
    EXPECT_EQ(a.Spalte("EbeneEinAus"), (QStringList{"False", "True", "False", "False"}));
    EXPECT_EQ(a.Farben(), (QList<int>{0, 0, 255, 255}));   // row 1 always ends black
    int host = 0;
    for (const auto& e : Dienst().einträge)
        host += e.text.startsWith("HOST nicht gefunden! Kein INTERNET?") && e.titel == "Fehler HTTP";
    EXPECT_EQ(host, 1);
    ASSERT_FALSE(ergebnis.isNull());
    EXPECT_EQ(QColor(ergebnis.pixel(5, 5)), QColor(0, 128, 0));
    EXPECT_EQ(lauf.Quellenangabe(), "L (" + QString::number(QDate::currentDate().year()) + ")");
    EXPECT_EQ(l->adressen.size(), 3);
    EXPECT_TRUE(l->adressen[0].contains("BBOX=400000,5800000,400100,5800100&WIDTH=20&HEIGHT=20&LAYERS=a&"));
    // The queued run follows with the rows still switched on; the cached picture of "Da"
    // (same request, same user) is taken without a new download.
    ASSERT_TRUE(fertig.wait(60000));
    EXPECT_EQ(l->adressen.size(), 3);
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"err", "ok", "err", "err"}));
    const QByteArray log = Bytes(d.path() + "/_MAP-Anfrage.prn");
    EXPECT_EQ(log.count("Ebene: URL: "), 4);
    EXPECT_TRUE(log.indexOf("Ebene: Name: ") < log.indexOf("Ebene: URL: "));
}

// The request protocol names each layer's address and file, words of the service list: a
// line feed in the address forges no line, and its controls, a right-to-left override and
// the escape's "&" are shown escaped.
TEST(EbenenLauf, ProtokollNenntAdresseUndEbeneEscapt)
{
    Testordner d;
    Auswahl a(std::vector<std::map<QString, QString>>{{{"Web-Service", "Mit"},
                                                       {"URL", QString::fromUtf16(u"http://h/wms?k=a&b\x1b]0;t\x07\n\x202eq")},
                                                       {"LayerAuswahl", "true"},
                                                       {"Layer", "a~A"},
                                                       {"Ebene", QString::fromUtf16(u"E\x1b[2J\n\x202e")}}});
    QImage ergebnis;
    QStringList protokoll;
    auto lader = std::make_unique<FalscherLader>();
    FalscherLader* l = lader.get();
    l->beim = [l](int k, const QString&, const QString&) {
        QTimer::singleShot(10, l, [l, k] { l->Melden(LayerLadeErgebnis{k, false, false, "kaputt"}); });
    };
    EbenenLauf lauf(Umgebung(a.grid, d.path(), &ergebnis, &protokoll), std::move(lader));
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(60000));
    const QString log = QString::fromLatin1(Bytes(d.path() + "/_MAP-Anfrage.prn"));
    const QStringList zeilen = log.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 2) << log.toStdString();
    EXPECT_TRUE(zeilen[0].contains("Ebene: Name: ")) << log.toStdString();
    EXPECT_TRUE(zeilen[1].contains("Ebene: URL: http://h/wms?k=a&amp;b&#x1B;]0;t&#x7;&#xA;&#x202E;q")) << log.toStdString();
    for (const QChar c : log)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F)) << log.toStdString();
}

// A login or key written into a service address goes to the service, but neither into the
// request protocol nor into the error box: also where libcurl guesses the scheme.
TEST(EbenenLauf, ProtokollOhneZugangImDienstAdresse)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"http://nutzer:Geheim123@h/wms?apikey=Schluessel9", "Ebene: URL: http://***:***@h/wms?apikey=***"},
        {"nutzer:Geheim123@h/wms?jwt=Schluessel9", "Ebene: URL: ***:***@h/wms?jwt=***"},
        {"http:nutzer:Geheim123@h/wms?session=Schluessel9", "Ebene: URL: ***:***@h/wms?session=***"},
    };
    for (const auto& [url, maskiert] : fälle) {
        SCOPED_TRACE(url);
        Testordner d;
        Auswahl a(std::vector<std::map<QString, QString>>{
            {{"Web-Service", "Mit"}, {"URL", url}, {"LayerAuswahl", "true"}, {"Layer", "a~A"}}});
        QImage ergebnis;
        QStringList protokoll;
        auto lader = std::make_unique<FalscherLader>();
        FalscherLader* l = lader.get();
        l->beim = [l](int k, const QString&, const QString& datei) {
            Png(datei, qRgb(0, 128, 0));
            QTimer::singleShot(10, l, [l, k] { l->Melden(LayerLadeErgebnis{k, true, false, QString()}); });
        };
        EbenenLauf lauf(Umgebung(a.grid, d.path(), &ergebnis, &protokoll), std::move(lader));
        QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
        lauf.Starten();
        ASSERT_TRUE(fertig.wait(60000));
        ASSERT_EQ(l->adressen.size(), 1);
        EXPECT_TRUE(l->adressen[0].startsWith(url));
        const QString log = QString::fromUtf8(Bytes(d.path() + "/_MAP-Anfrage.prn"));
        EXPECT_TRUE(log.contains(maskiert)) << log.toStdString();
        for (const QString& text : QStringList{log, protokoll.join("\n")}) {
            EXPECT_FALSE(text.contains("Geheim123")) << text.toStdString();
            EXPECT_FALSE(text.contains("Schluessel9")) << text.toStdString();
        }
        EXPECT_FALSE(protokoll.isEmpty());
    }
}

TEST(EbenenLauf, ZeitlimitLeererUndFalscherInhalt)
{
    Testordner d;
    Auswahl a({{{"Web-Service", "Langsam"}, {"URL", "http://h/1"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", "Null"}, {"URL", "http://h/2"}, {"LayerAuswahl", "true"}},
               // a name with "&", a line feed, a terminal's controls and a right-to-left override
               {{"Web-Service", U("Ka&putt\x1b]0;t\x07\n\u202e")}, {"URL", "http://h/3"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", U("Weiß")}, {"URL", "http://h/4"}, {"LayerAuswahl", "true"}}});
    QImage ergebnis;
    QStringList protokoll;
    auto lader = std::make_unique<FalscherLader>();
    FalscherLader* l = lader.get();
    l->beim = [l](int k, const QString& url, const QString& datei) {
        if (url.startsWith("http://h/1"))
            return;   // never answers
        if (url.startsWith("http://h/2"))
            Anlegen(datei, "");
        else if (url.startsWith("http://h/3"))
            Anlegen(datei, "\x89PNG kaputt");
        else
            Png(datei, qRgb(255, 255, 255));
        QTimer::singleShot(0, l, [l, k] { l->Melden({k, true, false, {}}); });
    };
    LayerlaufMaßstab.clear();   // a changed scale switches every row on
    a.grid.SetzeZelle(2, "EbeneEinAus", "False");
    EbenenLaufUmgebung u = Umgebung(a.grid, d.path(), &ergebnis, &protokoll);
    u.zeitlimitText = [] { return QStringLiteral("1"); };
    QStringList zeilen;
    u.beschriftung = [&zeilen](const QString& t) { zeilen << t; };
    EbenenLauf lauf(u, std::move(lader));
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(60000));
    // Ended by its 1 s limit, not by the 10 s default: the wait counted down from 1.
    const QStringList warten = zeilen.filter(QRegularExpression("^warte "));
    ASSERT_FALSE(warten.isEmpty());
    EXPECT_LE(warten.first().section(' ', 1, 1).toInt(), 1) << warten.first().toStdString();
    EXPECT_GE(warten.last().section(' ', 1, 1).toInt(), -2) << warten.last().toStdString();   // and no further
    EXPECT_TRUE(warten.last().endsWith(" sec auf WMS-Dienst: Langsam...")) << warten.last().toStdString();
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"err", "null", "err", "ok"}));
    // the layer that could not be read is logged by its name, escaped
    EXPECT_TRUE(protokoll.join("").contains("\r\n" + SatzText(a.grid.Zelle(3, "Web-Service")) + ": "))
        << protokoll.join("").toStdString();
    EXPECT_EQ(a.Farben(), (QList<int>{0, 255, 255, 255}));
    // The all-white layer switches itself off; nothing came onto the map.
    EXPECT_EQ(a.Spalte("EbeneEinAus").last(), "False");
    EXPECT_EQ(l->abgebrochen, 1);
    EXPECT_EQ(LayerlaufMaßstab, "1:1000");
}

TEST(EbenenLauf, DiaschauOhneMeldungsfenster)
{
    Testordner d;
    Auswahl a({{{"Web-Service", "Xml"}, {"URL", "http://h/x"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", "Aus"}, {"URL", "http://h/y"}, {"EbeneEinAus", "False"}}});
    QImage ergebnis;
    QStringList protokoll, liste;
    auto lader = std::make_unique<FalscherLader>();
    FalscherLader* l = lader.get();
    l->beim = [l](int k, const QString&, const QString& datei) {
        // The server's words hold an umlaut, an "&", a terminal's controls, a line feed and a
        // bidi control: the box shows them in the answer's UTF-8, through the text escape.
        Anlegen(datei, "<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException>Ungültig: ka&putt\x1b]0;t\x07\n\u202e!"
                       "</ServiceException></ServiceExceptionReport>");
        QTimer::singleShot(0, l, [l, k] { l->Melden({k, true, false, {}}); });
    };
    LayerlaufMaßstab = "1:1000";
    EbenenLaufUmgebung u = Umgebung(a.grid, d.path(), &ergebnis, &protokoll);
    u.demo = [] { return true; };
    u.anfrageListe = [&liste](const QStringList& x) { liste = x; };
    EbenenLauf lauf(u, std::move(lader));
    Dienst().einträge.clear();
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(60000));
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_TRUE(protokoll.join("").contains(U("Meldung Dienst: Xml   \nUngültig: ka&amp;putt&#x1B;]0;t&#x7;&#xA;&#x202E;!")))
        << protokoll.join("").toStdString();
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"xml", "err"}));
    EXPECT_TRUE(ergebnis.isNull());   // no layer: the map keeps its picture
    ASSERT_EQ(liste.size(), 2);
    EXPECT_TRUE(liste[0].startsWith("http://h/x?SERVICE=WMS&"));
    EXPECT_EQ(liste[1], "ohne");
}

TEST(EbenenLauf, MapServerZweiEbenenAnmeldungAusnahme)
{
    if (!MapServerDa())
        GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
    Testordner d;
    const QString o = d.path();
    // Red on the left half of the top layer, white on its right half; blue below.
    ASSERT_EQ(QProcess::execute("gdal_create", {"-q", "-of", "GTiff", "-outsize", "10", "10", "-bands", "3", "-burn",
                                                "255", "-a_srs", "EPSG:25833", "-a_ullr", "400000", "5800100", "400100",
                                                "5800000", o + "/rot.tif"}),
              0);
    Anlegen(o + "/halb.geojson",
            "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
            "\"urn:ogc:def:crs:EPSG::25833\"}},\"features\":[{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
            "{\"type\":\"Polygon\",\"coordinates\":[[[400000,5800000],[400050,5800000],[400050,5800100],"
            "[400000,5800100],[400000,5800000]]]}}]}");
    ASSERT_EQ(QProcess::execute("gdal_rasterize", {"-q", "-b", "2", "-b", "3", "-burn", "0", "-burn", "0", "-l", "halb",
                                                   o + "/halb.geojson", o + "/rot.tif"}),
              0)
        << "gdal_rasterize";
    ASSERT_EQ(QProcess::execute("gdal_create", {"-q", "-of", "GTiff", "-outsize", "10", "10", "-bands", "3", "-burn",
                                                "0", "-burn", "0", "-burn", "200", "-a_srs", "EPSG:25833", "-a_ullr",
                                                "400000", "5800100", "400100", "5800000", o + "/blau.tif"}),
              0);
    std::ofstream(o.toStdString() + "/t.map")
        << "MAP\n NAME \"t\"\n EXTENT 400000 5800000 400100 5800100\n PROJECTION \"init=epsg:25833\" END\n"
           " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\" \"wms_enable_request\" \"*\" END END\n"
           " LAYER NAME \"rot\" TYPE RASTER STATUS ON DATA " << MapText(o.toStdString() + "/rot.tif") << "\n"
           "  PROJECTION \"init=epsg:25833\" END END\n"
           " LAYER NAME \"blau\" TYPE RASTER STATUS ON DATA " << MapText(o.toStdString() + "/blau.tif") << "\n"
           "  PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(o.toStdString() + "/ms.conf", o.toStdString() + "/t.map");
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/geschuetzt" && a.Kopf("authorization") != TestBasicKopf("nutzer:geh;eim")) {
            v.Antwort(401, "nein", "text/plain", "WWW-Authenticate: Basic realm=\"t\"\r\n");
            return;
        }
        MapServerCgi(a, v, konfig);
    });
    const QString b = QString::fromStdString(server.Basis());

    // The login of the protected service, with a ";" that must not cut it.
    WfsSpeicherOrt& vorlage = DienstZugangVorlage();
    vorlage.configOrdner = o + "/config";
    vorlage.zugangsDatei = o + "/zugang/vorlage";
    vorlage.schlüsselbund = false;
    WfsSpeicherOrt ort;
    ASSERT_TRUE(DienstZugangOrt("geschuetzt.key", &ort));
    ort.configOrdner = vorlage.configOrdner;
    ort.schlüsselbund = false;
    ort.zugangsDatei = o + "/zugang/" + ort.alteDatei;
    ASSERT_FALSE(WfsZugangSpeichern(ort, {"nutzer", "geh;eim", AdresseUrsprung(b)}).isEmpty());   // bound to its host

    Auswahl a({{{"Web-Service", "Rot"}, {"URL", b + "/wms"}, {"Layer", "rot~Rot"}, {"LayerAuswahl", "true"}, {"MapLizenz", "R"}},
               {{"Web-Service", "Fehler"}, {"URL", b + "/wms"}, {"Layer", "nix~Nix"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", U("Geschützt")}, {"URL", b + "/geschuetzt"}, {"Layer", "blau~Blau"}, {"LayerAuswahl", "true"},
                {"Zugang", "True"}, {"ZugangKey", "geschuetzt.key"}, {"MapLizenz", "B"}}});
    QImage ergebnis;
    QStringList protokoll;
    EbenenLauf lauf(Umgebung(a.grid, o, &ergebnis, &protokoll));
    Dienst().einträge.clear();
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(120000));
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"ok", "xml", "ok"}));
    EXPECT_EQ(a.Farben(), (QList<int>{0, 255, 0}));
    bool xml = false;
    for (const auto& e : Dienst().einträge)
        xml = xml || (e.titel == U("Err: \"XML-Rückantwort\"") && e.text.startsWith("Meldung Dienst: Fehler   \n") &&
                      e.text.contains("msWMSLoadGetMapParams"));
    EXPECT_TRUE(xml);
    ASSERT_FALSE(ergebnis.isNull());
    // Left: the red top layer; right: its white lets the blue of the bottom layer through.
    const QColor links(ergebnis.pixel(3, 10)), rechts(ergebnis.pixel(16, 10));
    EXPECT_NEAR(links.red(), 255, 1);
    EXPECT_NEAR(links.blue(), 0, 1);
    EXPECT_NEAR(rechts.blue(), 200, 1);
    EXPECT_NEAR(rechts.red(), 0, 1);
    EXPECT_EQ(lauf.Quellenangabe(), QString("B (%1) | R (%1)").arg(QDate::currentDate().year()));

    // Each layer file is what mapserv gives for the logged query.
    const auto anfragen = server.Anfragen();
    bool verglichen = false;
    for (const auto& q : anfragen)
        if (q.Pfad() == "/wms" && q.Abfrage().find("LAYERS=rot&") != std::string::npos) {
            const std::string soll = MapServerAusführen(konfig, q.Abfrage(), q.Kopf("host")).inhalt;
            EXPECT_EQ(Bytes(a.grid.Zelle(1, "DateiWMS")).toStdString(), soll);
            EXPECT_NE(q.Abfrage().find("SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&BBOX=400000,5800000,"
                                       "400100,5800100&WIDTH=20&HEIGHT=20&LAYERS=rot&STYLES=&FORMAT=image/png"
                                       "&BGCOLOR=0xFFFFFF&TRANSPARENT=FALSE"),
                      std::string::npos);
            verglichen = true;
        }
    EXPECT_TRUE(verglichen);
    // The protected service was asked with the stored login only; the others without one.
    for (const auto& q : anfragen)
        if (q.Pfad() == "/wms") {
            EXPECT_TRUE(q.Kopf("authorization").empty());
        }

    // Without a stored login the protected service draws nothing.
    QFile::remove(ort.zugangsDatei);
    for (int r = 1; r <= 3; ++r)
        QFile::remove(a.grid.Zelle(r, "DateiWMS"));
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(120000));
    EXPECT_EQ(a.Spalte("DateiLoad").last(), "err");
    EXPECT_EQ(a.Farben().last(), 255);
    DienstZugangVorlage() = WfsStandardOrt();
}

// The scripted paths of the loopback front through the real downloads: a slow service that
// answers within the time-out, one that never answers, 0 bytes and a service exception over
// HTTP; and two MapServer tiles of one colour each: the all-white one switches itself off,
// the green one covers the map.
TEST(EbenenLauf, LoopbackPfadeUndEinfarbigeKacheln)
{
    if (!MapServerDa())
        GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
    Testordner d;
    const QString o = d.path();
    for (const auto& [name, farbe] : {std::pair{"weiss", QStringList{"255", "255", "255"}},
                                      std::pair{"gruen", QStringList{"0", "160", "0"}}}) {
        QStringList args{"-q", "-of", "GTiff", "-outsize", "10", "10", "-bands", "3"};
        for (const QString& f : farbe)
            args << "-burn" << f;
        args << "-a_srs" << "EPSG:25833" << "-a_ullr" << "400000" << "5800100" << "400100" << "5800000"
             << o + "/" + name + ".tif";
        ASSERT_EQ(QProcess::execute("gdal_create", args), 0) << name;
    }
    std::ofstream(o.toStdString() + "/t.map")
        << "MAP\n NAME \"t\"\n EXTENT 400000 5800000 400100 5800100\n PROJECTION \"init=epsg:25833\" END\n"
           " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\" \"wms_enable_request\" \"*\" END END\n"
           " LAYER NAME \"weiss\" TYPE RASTER STATUS ON DATA " << MapText(o.toStdString() + "/weiss.tif") << "\n"
           "  PROJECTION \"init=epsg:25833\" END END\n"
           " LAYER NAME \"gruen\" TYPE RASTER STATUS ON DATA " << MapText(o.toStdString() + "/gruen.tif") << "\n"
           "  PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(o.toStdString() + "/ms.conf", o.toStdString() + "/t.map");
    std::atomic<bool> nieBeendet{false};
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/langsam") {
            v.Warten(1200);
            MapServerCgi(a, v, konfig);
        } else if (a.Pfad() == "/nie") {
            // An answer that never ends: a byte now and then, until the client hangs up.
            // Only the run's limit ends it (at the server's end the waits return at once).
            if (!v.Senden("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"))
                return;
            for (int i = 0; i < 12000 && v.Senden("x"); ++i)
                v.Warten(50);
            nieBeendet = true;
        } else if (a.Pfad() == "/null") {
            v.Antwort(200, "", "image/png");
        } else if (a.Pfad() == "/xml") {
            v.Antwort(200,
                      "<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException>Fehler aus dem Netz"
                      "</ServiceException></ServiceExceptionReport>",
                      "application/vnd.ogc.se_xml");
        } else {
            MapServerCgi(a, v, konfig);
        }
    });
    const QString b = QString::fromStdString(server.Basis());
    Auswahl a({{{"Web-Service", "Xml"}, {"URL", b + "/xml"}, {"Layer", "gruen~G"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", U("Weiß")}, {"URL", b + "/langsam"}, {"Layer", "weiss~W"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", "Null"}, {"URL", b + "/null"}, {"Layer", "gruen~G"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", "Nie"}, {"URL", b + "/nie"}, {"Layer", "gruen~G"}, {"LayerAuswahl", "true"}},
               {{"Web-Service", U("Grün")}, {"URL", b + "/wms"}, {"Layer", "gruen~G"}, {"LayerAuswahl", "true"},
                {"MapLizenz", "G"}}});
    QImage ergebnis;
    QStringList protokoll;
    EbenenLaufUmgebung u = Umgebung(a.grid, o, &ergebnis, &protokoll);
    // Long enough for the slow service's mapserv run on a busy machine.
    u.zeitlimitText = [] { return QStringLiteral("20"); };
    QStringList zeilen;
    u.beschriftung = [&zeilen](const QString& t) { zeilen << t; };
    LayerlaufMaßstab = "1:1000";
    EbenenLauf lauf(u);
    Dienst().einträge.clear();
    QSignalSpy fertig(&lauf, &EbenenLauf::Beendet);
    lauf.Starten();
    ASSERT_TRUE(fertig.wait(120000));
    // One time-out for all, read as 20 s: the waiting counts down from it while the slow
    // service answers, and on for the one that never does, until it runs out; then the run
    // ends that request, and that one alone (every other one was answered in full), and goes
    // on to lay the answers over each other. How far the count got before the limit ended it
    // depends on how the machine let the ticks come, so only what the limit did is judged.
    const QStringList warten = zeilen.filter(QRegularExpression("^warte "));
    QList<int> rest;
    for (const QString& t : warten)
        rest << t.section(' ', 1, 1).toInt();
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_LE(rest.first(), 20);   // from the limit read, not from the default of 10
    EXPECT_GT(rest.first(), 10);
    EXPECT_TRUE(std::is_sorted(rest.rbegin(), rest.rend()));   // one count-down, never started again
    EXPECT_EQ(warten.last().section(":", 1).trimmed(), "Nie...");
    const qsizetype ersteLese = zeilen.indexOf(QRegularExpression("lese WMS-Dienst: .*"));
    EXPECT_GT(ersteLese, zeilen.lastIndexOf(warten.last())) << zeilen.join('\n').toStdString();
    for (int i = 0; i < 3000 && !nieBeendet; ++i)   // the server notices the hang-up a little later
        QTest::qWait(10);
    EXPECT_TRUE(nieBeendet.load());
    EXPECT_EQ(a.Spalte("DateiLoad"), (QStringList{"xml", "ok", "null", "err", "ok"}));
    EXPECT_EQ(a.Spalte("EbeneEinAus"), (QStringList{"True", "False", "True", "False", "True"}));
    EXPECT_EQ(a.Farben(), (QList<int>{0, 255, 255, 255, 0}));
    EXPECT_FALSE(QFile::exists(a.grid.Zelle(4, "DateiWMS")));   // no part of an answer left
    bool xml = false;
    for (const auto& e : Dienst().einträge)
        xml = xml || (e.titel == U("Err: \"XML-Rückantwort\"") && e.text == "Meldung Dienst: Xml   \nFehler aus dem Netz");
    EXPECT_TRUE(xml);
    ASSERT_FALSE(ergebnis.isNull());
    for (const QPoint& p : {QPoint(0, 0), QPoint(10, 10), QPoint(19, 19)})
        EXPECT_EQ(QColor(ergebnis.pixel(p)), QColor(0, 160, 0));
    EXPECT_EQ(lauf.Quellenangabe(), QString("G (%1)").arg(QDate::currentDate().year()));
}

}  // namespace

