// The georeferenced image export: the four kinds, the dialog's answers, the files beside
// the image as gdalinfo reads them, and the failures that must write nothing.
#include "common/zitat.h"
#include "kartendruckhilfe.h"

#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/textdatei.h"
#include "support/testordner.h"

namespace {

QJsonObject Gdalinfo(const QString& datei)
{
    const PeerErgebnis r = Peer(U("gdalinfo"), {U("-json"), datei});
    EXPECT_EQ(r.code, 0) << r.fehler.toStdString();
    return QJsonDocument::fromJson(r.aus).object();
}

// Saves with the dialog answering `name` and the filter index `art`.
void Speichern(Kartenumgebung& u, const QString& name, int art)
{
    Dienst().texte.push_back(name);
    Dienst().filterIndizes.push_back(art);
    u.druck.MapSpeichernAls();
}

TEST(MapSpeichernAls, NurDiensteMitWeltdateiNachGdalinfo)
{
    // 720 × 360 points at bitmap factor 2: the services picture has 1440 × 720 pixels of
    // half a metre.
    Kartenumgebung u(720, 360);
    MapBitmapFaktor = U("2");
    const QString p = u.Pfad(U("Karte Süd.png"));
    Speichern(u, p, 1);
    ASSERT_TRUE(QFile::exists(p)) << u.Meldungstexte().join(u'|').toStdString();
    EXPECT_EQ(u.ausgabe.aufrufe, 1);
    EXPECT_TRUE(u.ausgabe.druckPNGWährend);
    EXPECT_FALSE(MapDruckPNG);
    EXPECT_EQ(u.ausgabe.letztePunkte, QSize(720, 360));
    EXPECT_EQ(QImageReader(p).size(), QSize(1440, 720));
    EXPECT_FALSE(QFile::exists(u.Pfad(U("#MapSpeichernAsBitmap#_") + EigenerProzess() + U(".png"))));   // moved to the image

    const QJsonObject g = Gdalinfo(p);
    const QJsonArray t = g[U("geoTransform")].toArray();
    ASSERT_EQ(t.size(), 6);
    EXPECT_DOUBLE_EQ(t[0].toDouble(), 3457000);   // upper-left corner: MapXMin with the zone digit
    EXPECT_DOUBLE_EQ(t[3].toDouble(), 5754360);   // MapYMax
    EXPECT_DOUBLE_EQ(t[1].toDouble(), 0.5);       // extent over pixels
    EXPECT_DOUBLE_EQ(t[5].toDouble(), -0.5);
    const QJsonArray lr = g[U("cornerCoordinates")].toObject()[U("lowerRight")].toArray();
    EXPECT_DOUBLE_EQ(lr[0].toDouble(), 3457720);
    EXPECT_DOUBLE_EQ(lr[1].toDouble(), 5754000);

    const QStringList out = DateiZeilenLesen(u.Pfad(U("Karte Süd.out")));
    ASSERT_GE(out.size(), 8);
    EXPECT_EQ(out[6], U("PB1: 1,99,3457000,5754000,3457720,5754000,360,99"));
    EXPECT_EQ(out[7], U("RA1: \"Karte Süd.png\", 0, 1, 3457000, 5754000, 3457720, 5754360, 0.0,718,1438,0.0,10,0,0,0"));
    EXPECT_EQ(MapZoomFensterModus, false);
    EXPECT_EQ(u.aufbauten, 1);   // the screen map rebuilt at the end
}

TEST(MapSpeichernAls, JPEGMitKommentarUndEndungErgänzt)
{
    Kartenumgebung u(400, 200);
    WMSEbene1Zeile = U("3");
    Speichern(u, u.Pfad(U("ohne_endung")), 2);
    const QString p = u.Pfad(U("ohne_endung.jpg"));
    ASSERT_TRUE(QFile::exists(p));
    EXPECT_TRUE(QFile::exists(u.Pfad(U("ohne_endung.jgw"))));
    EXPECT_FALSE(QFile::exists(p + U(".worldfile")));
    const PeerErgebnis c = Peer(U("rdjpgcom"), {p});
    EXPECT_TRUE(c.aus.startsWith("GEO-Information,")) << c.aus.toStdString();
    EXPECT_TRUE(u.druck.txtResult.contains(U("New JPEG file is written!")));
    const QJsonArray t = Gdalinfo(p)[U("geoTransform")].toArray();
    EXPECT_DOUBLE_EQ(t[0].toDouble(), 3457000);
    EXPECT_DOUBLE_EQ(t[1].toDouble(), 0.5);
    const QStringList out = DateiZeilenLesen(u.Pfad(U("ohne_endung.out")));
    ASSERT_GE(out.size(), 8);
    EXPECT_TRUE(out[7].endsWith(U(", 0.0,198,398,0.0,0,0,0,0"))) << out[7].toStdString();
    EXPECT_TRUE(out[7].startsWith(U("RA1: \"ohne_endung.jpg\", 0, 0, "))) << out[7].toStdString();
}

// A target on another file system (a USB stick, a share; here /dev/shm beside the working
// folder below /tmp): the picture cannot be renamed out of the working folder, it is copied
// in through a temporary file beside the target. Both kinds that build in the working
// folder arrive whole, with their world files, and leave nothing behind.
TEST(MapSpeichernAls, ZielAufAnderemDateisystem)
{
    Kartenumgebung u(400, 200);
    Testordner stick(U("/dev/shm/katavo-stick-XXXXXX"));
    ASSERT_TRUE(stick.isValid()) << "/dev/shm is needed as a second file system";
    struct stat a {}, b {};
    ASSERT_EQ(stat(QFile::encodeName(u.Pfad(U(""))).constData(), &a), 0);
    ASSERT_EQ(stat(QFile::encodeName(stick.path()).constData(), &b), 0);
    ASSERT_NE(a.st_dev, b.st_dev) << "working folder and /dev/shm lie on one file system";
    for (const auto& [name, art, welt] : {std::tuple{"Karte.png", 1, "Karte.pgw"}, std::tuple{"Karte.jpg", 2, "Karte.jgw"}}) {
        const QString p = stick.path() + U("/") + U(name);
        Speichern(u, p, art);
        ASSERT_TRUE(QFile::exists(p)) << name << u.Meldungstexte().join(u'|').toStdString();
        EXPECT_EQ(QImageReader(p).size(), QSize(400, 200)) << name;
        EXPECT_TRUE(QFile::exists(stick.path() + U("/") + U(welt))) << name;
    }
    EXPECT_TRUE(Peer(U("rdjpgcom"), {stick.path() + U("/Karte.jpg")}).aus.startsWith("GEO-Information,"));
    // Image and world file of each kind and the raster reference "Karte.out" they share;
    // nothing else on the stick.
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Karte.jgw", "Karte.jpg", "Karte.out", "Karte.pgw", "Karte.png"}));
    EXPECT_TRUE(QDir(u.Pfad(U(""))).entryList({U("#*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MapSpeichernAls, BildschirmabzugOhnePlotboxRahmen)
{
    Kartenumgebung u(1000, 900);
    u.druck.comboMapFormat = U("A4 quer");
    u.druck.comboMapFormat_Click();
    ASSERT_TRUE(MapPlotbox);
    const QImage mitRahmen = u.leinwand.Karte().Image().Bild().copy();
    const QString p = u.Pfad(U("abzug.png"));
    Speichern(u, p, 3);
    const QImage bild(p);
    ASSERT_FALSE(bild.isNull());
    EXPECT_EQ(bild.size(), QSize(1000, 900));
    // No red frame in the capture; the map window shows it again afterwards.
    const int x1 = int(std::lround((1000 - 939) / 2.0)), ymitte = 450;
    EXPECT_NE(bild.pixel(x1 - 1, ymitte), qRgb(255, 0, 0));
    EXPECT_EQ(mitRahmen.pixel(x1 - 1, ymitte), qRgb(255, 0, 0));
    EXPECT_EQ(u.leinwand.Karte().Image().Bild().pixel(x1 - 1, ymitte), qRgb(255, 0, 0));
    EXPECT_EQ(u.druck.comboMapFormat, U("A4 quer"));
    EXPECT_EQ(u.ausgabe.aufrufe, 0);
    // The screen's own extent: 0.25 m a pixel.
    EXPECT_DOUBLE_EQ(Gdalinfo(p)[U("geoTransform")].toArray()[1].toDouble(), 0.25);
}

TEST(MapSpeichernAls, AbbruchNeinUndFehlerSchreibenNichts)
{
    Kartenumgebung u(300, 200);
    {   // Cancelled dialog.
        Speichern(u, QString(), 1);
        EXPECT_EQ(u.ausgabe.aufrufe, 0);
        EXPECT_FALSE(MapZoomFensterModus);
        EXPECT_EQ(u.aufbauten, 0);
    }
    const QString p = u.Pfad(U("alt.png"));
    Anlegen(p, "altes Bild");
    {   // "ersetzen?" answered No.
        Dienst().antworten.push_back(Antwort::Nein);
        Speichern(u, p, 1);
        EXPECT_EQ(Bytes(p), QByteArray("altes Bild"));
        EXPECT_EQ(u.ausgabe.aufrufe, 0);
        EXPECT_EQ(u.Meldungstexte().last(), U("Datei ") + PfadText(p) + U(" ersetzen?   "));
        EXPECT_EQ(u.aufbauten, 0);
    }
    {   // Held by another open of the file: the message, nothing written.
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        Dienst().antworten.push_back(Antwort::Ja);
        Speichern(u, p, 1);
        ::close(fd);
        EXPECT_EQ(Bytes(p), QByteArray("altes Bild"));
        EXPECT_EQ(u.ausgabe.aufrufe, 0);
        EXPECT_EQ(u.Meldungstexte().last(), U("Eingabedatei ") + PfadText(p) + U(" hat den Zugriff verweigert oder ist in Bearbeitung!?   "));
        EXPECT_EQ(Dienst().einträge.back().titel, U("Datei in Bearbeitung!?"));
        EXPECT_FALSE(MapZoomFensterModus);
    }
    {   // The picture fails: the old file stays, no world file, no raster reference.
        u.ausgabe.gelingt = false;
        Dienst().antworten.push_back(Antwort::Ja);
        Speichern(u, p, 1);
        EXPECT_EQ(Bytes(p), QByteArray("altes Bild"));
        EXPECT_FALSE(QFile::exists(u.Pfad(U("alt.pgw"))));
        EXPECT_FALSE(QFile::exists(u.Pfad(U("alt.out"))));
        EXPECT_TRUE(u.Meldungstexte().last().startsWith(U("Fehler: Das Bild "))) << u.Meldungstexte().last().toStdString();
        EXPECT_FALSE(MapZoomFensterModus);
    }
    {   // Yes: the old file is replaced by the new picture.
        u.ausgabe.gelingt = true;
        Dienst().antworten.push_back(Antwort::Ja);
        Speichern(u, p, 1);
        EXPECT_EQ(QImageReader(p).size(), QSize(300, 200));
        EXPECT_TRUE(QFile::exists(u.Pfad(U("alt.pgw"))));
    }
}

}  // namespace

namespace {

TEST(MapSpeichernAls, EigenesAusgabebildBeiMaßstabszahl1000)
{
    // Map factor 1000 and bitmap factor 2: a pixel covers 2.54 / 7200 × 1000 / 2 m.
    Kartenumgebung u(720, 360);
    u.druck.ausgabe = nullptr;
    u.e.MapStartMaßstab = U("1000");
    MapMaßstabKorrektur = 0;
    MapMitteRechtswert = 457000;
    MapMitteHochwert = 5754000;
    MapBitmapFaktor = U("2");
    const QString p = u.Pfad(U("dienste.png"));
    Speichern(u, p, 1);
    ASSERT_TRUE(QFile::exists(p)) << u.Meldungstexte().join(u'|').toStdString();
    EXPECT_EQ(QImageReader(p).size(), QSize(1440, 720));
    const QStringList welt = DateiZeilenLesen(u.Pfad(U("dienste.pgw")));
    ASSERT_GE(welt.size(), 6);
    EXPECT_EQ(welt[0], U("0.176388888888889"));
    EXPECT_EQ(welt[3], U("-0.176388888888889"));
    const QJsonArray t = Gdalinfo(p)[U("geoTransform")].toArray();
    EXPECT_NEAR(t[0].toDouble(), 3457000 - 127, 1e-6);   // the centre less half the ground width
    EXPECT_NEAR(t[3].toDouble(), 5754000 + 63.5, 1e-6);

    // With a paper format the picture is the plot box, at the same ground per pixel.
    u.druck.comboMapFormat = U("A4 hoch");
    u.druck.comboMapFormat_Click();
    Dienst().antworten.push_back(Antwort::Ja);
    Speichern(u, p, 1);
    EXPECT_EQ(QImageReader(p).size(), QSize(1234, 1718));
    // The build states its extent to the millimetre: the pixel size follows that extent.
    EXPECT_NEAR(Val(DateiZeilenLesen(u.Pfad(U("dienste.pgw")))[0]), 0.176388888888889, 1e-6);
    MapBitmapFaktor = U("1");
}

}  // namespace
