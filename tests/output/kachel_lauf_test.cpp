// The download run against MapServer on loopback: tiles with world files that GDAL reads at
// their edges, a mosaic of the listed tiles equal to the source raster, failed tiles (500,
// ServiceException, a body without end, a wrong size) marked and fetched again alone, the
// raster list and the restore file, the abort, the 1-bit PNG and an unwritable folder.
#include "support/testbild.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_dienst.h"
#include "output/kachel_geometrie.h"
#include "output/kachel_hilfe.h"
#include "common/dienste/adresse.h"
#include "common/einstellungen.h"
#include "common/dienste/dienstliste.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>

namespace {

QJsonObject GdalInfo(const QString& datei)
{
    QProcess p;
    p.start("gdalinfo", {"-json", datei});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QStringList Zeilen(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {"<fehlt>"};
    QStringList z = QString::fromLatin1(f.readAll()).split("\r\n");
    if (!z.isEmpty() && z.back().isEmpty())
        z.removeLast();
    return z;
}

// The BBOX's first two values of a request ("400065.02400000,5800000.00000000").
std::string Ecke(const TestAnfrage& a)
{
    const std::string q = a.Abfrage();
    const size_t b = q.find("BBOX=");
    if (b == std::string::npos)
        return {};
    const size_t k = q.find(',', q.find(',', b) + 1);
    return q.substr(b + 5, k - b - 5);
}

class KachelLauf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MapServerDa())
            GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
        ASSERT_TRUE(dienst.ok);
        ASSERT_TRUE(ordner.isValid());
        tempArbeitsverzeichnis = ordner.path() + "/arbeit/";
        QDir().mkpath(tempArbeitsverzeichnis);
        ziel = ordner.path() + "/kacheln_ziel/";
        QDir().mkpath(ziel);
        // A time-out that honest answers meet even while other suites keep mapserv busy; the
        // body that never ends is held open until this limit ends its request.
        ProgrammOrdner = ordner.path();
        QDir().mkpath(ordner.path() + "/config");
        Zeitlimit(20);
        url = "http://nutzer:pw@127.0.0.1:" + QString::number(dienst.server->Port()) + "/wms?token=geheim";
        DienstlisteAnlegen(url, 2, "false,true,false");
        KartenzustandSetzen();
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        Dienst().texte.clear();
        fenster = std::make_unique<FormMapsLoad>(karte);
        fenster->Form_Load();
        fenster->sevFormat1->setChecked(true);
        fenster->sevFormat_Click(1);
        fenster->chkProtokoll->setChecked(true);
        fenster->txtMapsEbene->setText("1003");
        Dienst().texte.push_back(ziel);
        fenster->BtnMapsLoadZielPfad_Click();
        fenster->txtMaßstabMapFrei->setText("960");
        fenster->txtMapBreiteHöhePix->setText("256");
        fenster->cmdMapBerechne_Click();
        ASSERT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 6);
    }
    void Zeitlimit(int sekunden)
    {
        Anlegen(ordner.path() + "/config/Katavo.dat",
                "MapKachelnZeitlimit=" + QByteArray::number(sekunden) + "\r\nMapKachelnGleichzeitig=4\r\n");
        EinstellungenCacheLeeren();
    }
    void TearDown() override
    {
        fenster.reset();
        if (KachelDatenbank.IstOffen())
            KachelDatenbank.Schließen();
        ProgrammOrdner.clear();
        EinstellungenCacheLeeren();
    }
    QString Bild(int z) const
    {
        return KachelBildPfad(fenster->GridMapsLoad->Zelle(z, "Pfad"), fenster->GridMapsLoad->Zelle(z, "Name"),
                              KachelBildEndung);
    }
    QString Status(int z) const { return fenster->GridMapsLoad->Zelle(z, "Status"); }
    QStringList Dateien() const
    {
        return QDir(ziel).entryList(QDir::Files, QDir::Name);
    }

    KachelDienst dienst;
    Testordner ordner;
    QString ziel, url;
    TestKarte karte;
    std::unique_ptr<FormMapsLoad> fenster;
};

TEST_F(KachelLauf, FehlerMarkiertWiederholtUndVonGdalGelesen)
{
    // Tile 2 has files of an older run, and the user keeps a note of the same stem.
    const QString stamm = QString(Bild(2)).chopped(4);
    Anlegen(stamm + ".png", "alt");
    Anlegen(stamm + ".pgw", "alt");
    Anlegen(stamm + ".txt", "Notiz");
    dienst.StörungSetzen([](const TestAnfrage& a, TestVerbindung& v) {
        const std::string e = Ecke(a);
        if (e == "400065.02400000,5800000.00000000") {
            v.Antwort(500, "kaputt");
            return true;
        }
        if (e == "400130.04800000,5800000.00000000") {
            v.Antwort(200, "<?xml version='1.0'?><ServiceExceptionReport><ServiceException>Layer</ServiceException>"
                           "</ServiceExceptionReport>",
                      "application/vnd.ogc.se_xml");
            return true;
        }
        if (e == "400000.00000000,5800065.02400000") {
            v.Antwort(200, TestPngBytes(100, 100, Qt::red), "image/png");
            return true;
        }
        if (e == "400065.02400000,5800065.02400000") {
            // Held open until the server stops: only the request's own time limit ends it.
            v.Senden("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n\x89PNG");
            v.Warten(600000);
            return true;
        }
        return false;
    });
    fenster->cmdMapAnfrage_Click();

    QStringList texte;
    for (const auto& e : Dienst().einträge)
        texte << e.text;
    EXPECT_TRUE(texte.contains("Möchten Sie 6 Map-Anfragen starten?   ")) << texte.join("|").toStdString();
    EXPECT_EQ(Dienst().LetzterText(), U("Es sind 4 WMS-Anfragen fehlgeschlagen! Alle Fehlanfragen werden markiert und "
                                         "können erneut angefragt werden!   "));
    for (int z = 1; z <= 6; ++z) {
        const bool fehler = z >= 2 && z <= 5;
        EXPECT_EQ(Status(z), fehler ? U("Anfrage fehlgeschlagen!") : U("erledigt")) << z;
        EXPECT_EQ(fenster->GridMapsLoad->Häkchen(z, 1), fehler) << z;
        EXPECT_EQ(QFile::exists(Bild(z)), !fehler) << z;
    }
    EXPECT_EQ(KachelAnzahl, 4);
    // The body without end was ended by its time limit, the only request that met it.
    ASSERT_TRUE(fenster->Lader());
    int zeitÜberschritten = 0;
    for (int nr = 0; nr < fenster->Lader()->Anzahl(); ++nr)
        zeitÜberschritten += fenster->Lader()->Fehler(nr) == "Zeitüberschreitung der Anfrage." ? 1 : 0;
    EXPECT_EQ(zeitÜberschritten, 1);
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "4 Anfragen speichern");
    EXPECT_FALSE(QFile::exists(stamm + ".pgw"));
    EXPECT_TRUE(QFile::exists(stamm + ".txt"));
    for (const QString& f : Dateien())
        EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();

    // The protocol: two lines per prepared tile, secrets masked.
    const QString protokoll = QString::fromLatin1(Bytes(tempArbeitsverzeichnis + "_MAP-Anfrage.prn"));
    EXPECT_EQ(protokoll.count(",Maps-Kacheln: URL: "), 6);
    EXPECT_EQ(protokoll.count(",Maps-Kacheln: Name: "), 6);
    EXPECT_FALSE(protokoll.contains("geheim"));
    EXPECT_FALSE(protokoll.contains("nutzer:pw"));
    EXPECT_TRUE(protokoll.contains("http://***:***@127.0.0.1:"));
    EXPECT_TRUE(protokoll.contains("token=***&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&BBOX="));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d,Maps-Kacheln: URL: ").match(protokoll).hasMatch());

    QString liste = ziel + "Dienst 1_960_Map-Anfrage.out";
    QStringList ra = Zeilen(liste).filter(QRegularExpression("^RA"));
    ASSERT_EQ(ra.size(), 2) << Zeilen(liste).join("\n").toStdString();
    EXPECT_TRUE(ra[0].startsWith("RA1: \"Dienst_1_960_400000.000_5800000.000.png\", 0, 1, 3400000.00000000, "));
    EXPECT_TRUE(ra[1].startsWith("RA6: "));

    // Again: only the failed tiles are fetched, and the list then names every saved tile.
    dienst.StörungSetzen(nullptr);
    dienst.server->AnfragenLeeren();
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(dienst.GetMapAnfragen(), 4);
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    ra = Zeilen(liste).filter(QRegularExpression("^RA"));
    ASSERT_EQ(ra.size(), 6);
    if (qEnvironmentVariableIsSet("KACHEL_GOLD")) {
        QFile::copy(liste, qEnvironmentVariable("KACHEL_GOLD") + "/liste.out");
        QFile::copy(ziel + "Dienst_1_Sicherung.sic", qEnvironmentVariable("KACHEL_GOLD") + "/s.sic");
    }
    EXPECT_EQ(Bytes(liste), Bytes(Testdaten("/output/kacheln/Dienst 1_960_Map-Anfrage.out")));
    EXPECT_EQ(Bytes(ziel + "Dienst_1_Sicherung.sic"),
              Bytes(Testdaten("/output/kacheln/Dienst_1_Sicherung.sic")));

    // GDAL reads every tile at its edges: upper-left corner = left and top edge (zone digit
    // in front), pixel size A.
    QStringList namen;
    for (const QString& r : ra)
        namen << ziel + r.section('"', 1, 1);
    for (int z = 1; z <= 6; ++z) {
        const QJsonObject info = GdalInfo(Bild(z));
        const QJsonArray gt = info["geoTransform"].toArray();
        ASSERT_EQ(gt.size(), 6) << Bild(z).toStdString();
        EXPECT_NEAR(gt[0].toDouble(), 3000000 + Val(fenster->GridMapsLoad->Zelle(z, "Ylu")), 1e-6) << z;
        EXPECT_NEAR(gt[3].toDouble(), Val(fenster->GridMapsLoad->Zelle(z, "Xro")), 1e-6) << z;
        EXPECT_NEAR(gt[1].toDouble(), 0.254, 1e-12);
        EXPECT_NEAR(gt[5].toDouble(), -0.254, 1e-12);
        EXPECT_EQ(info["size"].toArray()[0].toInt(), 256);
    }

    // The mosaic of the listed tiles equals the source raster cut to the same box.
    const QString vrt = ordner.path() + "/mosaik.vrt";
    QStringList args{"-q", vrt};
    args << namen;
    ASSERT_EQ(QProcess::execute("gdalbuildvrt", args), 0);
    ASSERT_EQ(QProcess::execute("gdal_translate", {"-q", "-of", "PNG", vrt, ordner.path() + "/mosaik.png"}), 0);
    ASSERT_EQ(QProcess::execute("gdal_translate", {"-q", "-of", "PNG", "-projwin", "400000", "5800130.048", "400195.072",
                                                   "5800000", "-outsize", "768", "512", dienst.Tif(),
                                                   ordner.path() + "/quelle.png"}),
              0);
    const QImage mosaik(ordner.path() + "/mosaik.png"), quelle(ordner.path() + "/quelle.png");
    ASSERT_EQ(mosaik.size(), QSize(768, 512));
    ASSERT_EQ(quelle.size(), QSize(768, 512));
    int abweichend = 0;
    QString erste;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 768; ++x)
            if (mosaik.pixelColor(x, y).rgb() != quelle.pixelColor(x, y).rgb()) {
                if (erste.isEmpty())
                    erste = QString("%1,%2: %3 statt %4").arg(x).arg(y).arg(mosaik.pixelColor(x, y).name(),
                                                                          quelle.pixelColor(x, y).name());
                ++abweichend;
            }
    EXPECT_EQ(abweichend, 0) << erste.toStdString();
    EXPECT_EQ(mosaik.pixelColor(10, 500), ZellFarbe(0, 0));
    EXPECT_EQ(mosaik.pixelColor(700, 10), ZellFarbe(1, 1));

    // Tiles 2 to 5 are still ticked; fetched again while the service fails, they lose their
    // files and leave the raster list, which keeps naming only files that exist.
    dienst.StörungSetzen([](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Abfrage().find("REQUEST=GetMap") == std::string::npos)
            return false;
        v.Antwort(500, "kaputt");
        return true;
    });
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Es sind 4 WMS-Anfragen fehlgeschlagen!"));
    ra = Zeilen(liste).filter(QRegularExpression("^RA"));
    ASSERT_EQ(ra.size(), 2);
    EXPECT_TRUE(ra[0].startsWith("RA1: ") && ra[1].startsWith("RA6: ")) << ra.join("\n").toStdString();
    for (const QString& r : ra)
        EXPECT_TRUE(QFile::exists(ziel + r.section('"', 1, 1))) << r.toStdString();
    EXPECT_FALSE(QFile::exists(Bild(3)));
}

TEST_F(KachelLauf, AbbruchHinterlässtNichts)
{
    // A restore file of an earlier run stays as it is.
    Anlegen(ziel + "Dienst_1_Sicherung.sic", "alt");
    KachelSicherungAktiv = true;
    dienst.StörungSetzen([](const TestAnfrage&, TestVerbindung& v) {
        v.Warten(300);
        return false;
    });
    fenster->RundenHaken = [this] {
        if (Status(3) == "Anfrage...")
            fenster->cmdAbbruch_Click();
    };
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "6 Anfragen speichern");
    for (const QString& f : Dateien()) {
        EXPECT_FALSE(f.endsWith(".pgw")) << f.toStdString();
        EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();
        EXPECT_FALSE(f.endsWith(".out")) << f.toStdString();
    }
    EXPECT_EQ(Bytes(ziel + "Dienst_1_Sicherung.sic"), "alt");
    EXPECT_EQ(QDir(ziel).entryList({"*.sic"}, QDir::Files).size(), 1);
    EXPECT_FALSE(KachelSicherungAktiv);   // a run clears a restore file read before it
    EXPECT_TRUE(fenster->cmdMapBerechne->isEnabled());

    // Closing the window during the downloads ends them too: no transfer runs on and nothing
    // is written after the run (the server may still read requests the run gave up).
    fenster->RundenHaken = [this] {
        if (Status(3) == "Anfrage...")
            fenster->close();
    };
    fenster->cmdMapAnfrage_Click();
    ASSERT_TRUE(fenster->Lader());
    EXPECT_EQ(fenster->Lader()->Laufend(), 0);
    EXPECT_TRUE(fenster->Lader()->Fertig());
    const QStringList dateien = Dateien();
    for (const QString& f : dateien)
        EXPECT_FALSE(f.endsWith(".part") || f.endsWith(".out") || f.endsWith(".pgw")) << f.toStdString();
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Dateien(), dateien);
    EXPECT_FALSE(MapKachelnBearbeiten);
}

TEST_F(KachelLauf, SchwarzweissUndJpeg)
{
    fenster->PngSW->setChecked(true);
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    QImage sw(Bild(1));
    EXPECT_EQ(sw.depth(), 1);
    EXPECT_EQ(sw.size(), QSize(256, 256));

    // The next run deletes the protocol of this one, also without a protocol of its own.
    ASSERT_TRUE(QFile::exists(tempArbeitsverzeichnis + "_MAP-Anfrage.prn"));
    fenster->chkProtokoll->setChecked(false);
    fenster->sevFormat0->setChecked(true);
    fenster->sevFormat_Click(0);
    for (int z = 1; z <= 6; ++z)
        fenster->GridMapsLoad->SetzeHäkchen(z, 1, z == 4);
    KachelAnzahl = 1;
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    ASSERT_TRUE(Bild(4).endsWith(".jpg"));
    const QStringList welt = Zeilen(QString(Bild(4)).replace(".jpg", ".jgw"));
    ASSERT_EQ(welt.size(), 6);
    EXPECT_EQ(welt[0], "0.25400000000000000000");
    const QJsonArray gt = GdalInfo(Bild(4))["geoTransform"].toArray();
    ASSERT_EQ(gt.size(), 6);
    EXPECT_NEAR(gt[0].toDouble(), 3400000, 1e-6);
    EXPECT_NEAR(gt[3].toDouble(), 5800130.048, 1e-6);
    // The request list holds one entry per row, "ohne" for the unticked ones.
    EXPECT_EQ(fenster->Anfrageliste().size(), 6);
    EXPECT_EQ(fenster->Anfrageliste().count("ohne"), 5);
    EXPECT_FALSE(QFile::exists(tempArbeitsverzeichnis + "_MAP-Anfrage.prn"));
}

TEST_F(KachelLauf, ZugangAusDemSpeicherAlsBasicAuth)
{
    // The service names its access data by key; they lie in the user's store, not in the list.
    WfsSpeicherOrt& vorlage = DienstZugangVorlage();
    const WfsSpeicherOrt vorher = vorlage;
    vorlage.configOrdner = ordner.path() + "/config";
    vorlage.zugangsDatei = ordner.path() + "/zugang/vorlage";
    vorlage.schlüsselbund = false;
    DataGrid& liste = GridWebService();
    liste.SpalteHinzufügen("Zugang", "Zugang", 500);
    liste.SpalteHinzufügen("ZugangKey", "ZugangKey", 500);
    liste.SetzeZelle(1, "Zugang", "True");
    liste.SetzeZelle(1, "ZugangKey", "kacheln.key");
    QString fehler;
    // Stored by the login edit: bound to the service's host.
    ASSERT_TRUE(DienstZugangSchreiben(1, {"kachler", U("s3cr;ét"), AdresseUrsprung(DienstZelle(1, "URL"))}, &fehler))
        << fehler.toStdString();
    dienst.server->AnfragenLeeren();
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    int getMap = 0;
    for (const TestAnfrage& a : dienst.server->Anfragen()) {
        if (a.pfad.find("REQUEST=GetMap") == std::string::npos)
            continue;
        ++getMap;
        EXPECT_EQ(a.Kopf("authorization"), TestBasicKopf(U("kachler:s3cr;ét").toUtf8().toStdString()));
    }
    EXPECT_EQ(getMap, 6);
    const QByteArray protokoll = Bytes(tempArbeitsverzeichnis + "_MAP-Anfrage.prn");
    EXPECT_FALSE(protokoll.contains("kachler"));
    EXPECT_FALSE(protokoll.contains("s3cr"));
    for (const QString& f : Dateien())
        EXPECT_FALSE(Bytes(ziel + f).contains("s3cr")) << f.toStdString();

    // A redirect to another host gets the tile, but not the login.
    const std::string anderer = dienst.server->Basis("localhost");
    dienst.StörungSetzen([anderer](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Kopf("host").rfind("localhost", 0) == 0)
            return false;
        v.Antwort(302, "", "text/plain", "Location: " + anderer + "/umgeleitet?" + a.Abfrage() + "\r\n");
        return true;
    });
    dienst.server->AnfragenLeeren();
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    int umgeleitet = 0;
    for (const TestAnfrage& a : dienst.server->Anfragen()) {
        const bool dort = a.Pfad() == "/umgeleitet";
        umgeleitet += dort;
        EXPECT_EQ(a.Kopf("authorization").empty(), dort) << a.pfad;
    }
    EXPECT_EQ(umgeleitet, 6);
    dienst.StörungSetzen(nullptr);

    // A key that names no plain file stops the run before any request, with one message.
    liste.SetzeZelle(1, "ZugangKey", "../fremd.key");
    dienst.server->AnfragenLeeren();
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: [")) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(dienst.GetMapAnfragen(), 0);
    vorlage = vorher;
}

// A target folder every user may write into: while the run works, a co-user plants links at
// the names of a tile's picture and world file, leading to files outside. Both are
// replaced, never followed: the files outside keep their bytes. The files of a tile saved
// before with a colleague's mode (0664) keep that mode.
TEST_F(KachelLauf, GepflanzteLinksImGemeinsamenZielordner)
{
    ASSERT_TRUE(QFile::setPermissions(ziel, QFileDevice::Permissions(0x7777)));
    const QString zweiter = QString(Bild(2)).chopped(4);
    const auto geteilteRechte = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther;
    for (const char* endung : {".png", ".pgw"}) {
        Anlegen(zweiter + endung, "alt");
        ASSERT_TRUE(QFile::setPermissions(zweiter + endung, geteilteRechte));
    }
    const QString stamm = QString(Bild(1)).chopped(4), bild = stamm + ".png", welt = stamm + ".pgw";
    const QString draußenBild = ordner.path() + "/draussen_bild", draußenWelt = ordner.path() + "/draussen_welt";
    Anlegen(draußenBild, "fremd");
    Anlegen(draußenWelt, "fremd");
    std::atomic<bool> gepflanzt = false;
    dienst.StörungSetzen([&](const TestAnfrage&, TestVerbindung&) {
        if (!gepflanzt.exchange(true)) {
            QFile::link(draußenBild, bild);
            QFile::link(draußenWelt, welt);
        }
        return false;
    });
    fenster->cmdMapAnfrage_Click();
    ASSERT_TRUE(gepflanzt);
    EXPECT_EQ(Dienst().LetzterText(), "Alle WMS-Anfragen wurden korrekt abgespeichert!   ");
    EXPECT_EQ(Bytes(draußenBild), "fremd");
    EXPECT_EQ(Bytes(draußenWelt), "fremd");
    for (const QString& p : {bild, welt}) {
        EXPECT_TRUE(QFileInfo(p).isFile() && !QFileInfo(p).isSymLink()) << p.toStdString();
        EXPECT_GT(QFileInfo(p).size(), 20) << p.toStdString();
    }
    for (const char* endung : {".png", ".pgw"}) {
        EXPECT_GT(QFileInfo(zweiter + endung).size(), 20) << endung;
        EXPECT_EQ(QFile::permissions(zweiter + endung) & 0x0777, 0x0664) << endung;
    }
}

TEST_F(KachelLauf, ZielordnerNichtBeschreibbar)
{
    // A folder below a plain file can take no files, whoever runs the test.
    Anlegen(ordner.path() + "/blockiert", "Datei");
    Dienst().texte.push_back(ordner.path() + "/blockiert");
    fenster->BtnMapsLoadZielPfad_Click();
    dienst.server->AnfragenLeeren();
    Dienst().einträge.clear();
    fenster->cmdMapAnfrage_Click();
    ASSERT_EQ(Dienst().einträge.size(), 2u);   // the question, then one message
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: [Im Zielordner")) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(dienst.GetMapAnfragen(), 0);
    EXPECT_TRUE(Dateien().isEmpty());
    EXPECT_TRUE(fenster->cmdMapAnfrage->isEnabled());
}

}  // namespace
