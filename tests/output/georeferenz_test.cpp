// The georeference beside an exported image: world file and raster reference texts, and
// the JPEG comment with its corners, checked against rdjpgcom, djpeg, exiftool and cs2cs.
#include "kartendruckhilfe.h"
#include "output/georeferenz.h"

#include <QFile>
#include <QRegularExpression>

#include "imaging/jpeg/clsjpegasm.h"
#include "support/testordner.h"

namespace {

Bildlage Lage(const char* xmin, const char* ymin, const char* xmax, const char* ymax, int w, int h)
{
    Bildlage l;
    l.xMin = U(xmin);
    l.yMin = U(ymin);
    l.xMax = U(xmax);
    l.yMax = U(ymax);
    l.breite = w;
    l.höhe = h;
    l.epsg = U("25833");
    return l;
}

TEST(Weltdatei, PixelgrößeAusAusdehnungUndMitteDesErstenPixels)
{
    struct Fall
    {
        Bildlage lage;
        const char* text;
    };
    const std::vector<Fall> fälle = {
        // 720 m over 1440 pixels: half a metre, the centre of the first pixel a quarter inside.
        {Lage("457000", "5754000", "457720", "5754360", 1440, 720),
         "0.5\r\n0\r\n0\r\n-0.5\r\n3457000.25\r\n5754359.75\r\n"},
        // A seven-digit easting keeps its own zone digit.
        {Lage("3457000", "5754000", "3457720", "5754360", 1440, 720),
         "0.5\r\n0\r\n0\r\n-0.5\r\n3457000.25\r\n5754359.75\r\n"},
        // A fractional pixel size: extent over pixels, not a rounded scale.
        {Lage("457000", "5754000", "457100", "5754030", 300, 90),
         "0.333333333333333\r\n0\r\n0\r\n-0.333333333333333\r\n3457000.16666667\r\n5754029.83333333\r\n"},
        // An easting of five digits gives an empty line 5.
        {Lage("57000", "5754000", "57720", "5754360", 1440, 720), "0.5\r\n0\r\n0\r\n-0.5\r\n\r\n5754359.75\r\n"},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(WeltdateiText(f.lage), U(f.text)) << f.lage.xMin.toStdString();
}

TEST(Rasterbezug, AchtZeilenMitHöheUndBreiteWenigerZwei)
{
    const Bildlage l = Lage("457000", "5754000", "457720", "5754360", 1440, 720);
    const QString kopf = U("*\r\n* GRAFBAT - D A T E I  GEOgraf\r\n*\r\n* erstellt mit Katavo\r\nTyp: GRAFBAT V2\r\nEB: 0\r\n"
                           "PB1: 1,99,3457000,5754000,3457720,5754000,360,99\r\n");
    EXPECT_EQ(RasterbezugText(l, U("/daten/Karte Nord.PNG"), true),
              kopf + U("RA1: \"Karte Nord.PNG\", 0, 1, 3457000, 5754000, 3457720, 5754360, 0.0,718,1438,0.0,10,0,0,0\r\n"));
    EXPECT_EQ(RasterbezugText(l, U("karte.png"), false),
              kopf + U("RA1: \"karte.png\", 0, 0, 3457000, 5754000, 3457720, 5754360, 0.0,718,1438,0.0,0,0,0,0\r\n"));
}

// A JPEG of w × h pixels with the given comments (added by wrjpgcom), and its world file.
struct JPEGFall
{
    Testordner ordner;
    QString jpg, jgw, ziel;
    JPEGFall(int w, int h, const QStringList& kommentare, const QString& welt)
    {
        jpg = ordner.path() + U("/bild.jpg");
        jgw = ordner.path() + U("/bild.jgw");
        ziel = jpg + U(".worldfile");
        EXPECT_TRUE(Quadrantenbild(w, h).save(jpg, "JPEG", 90));
        for (const QString& k : kommentare) {
            const PeerErgebnis r = Peer(U("wrjpgcom"), {U("-comment"), k, jpg});
            Anlegen(jpg, r.aus);
        }
        Anlegen(jgw, welt.toLatin1());
    }
};

QStringList Kommentare(const QString& datei)
{
    const PeerErgebnis r = Peer(U("rdjpgcom"), {datei});
    EXPECT_EQ(r.code, 0);
    // rdjpgcom shows the zero byte that closes each comment written by the program.
    QStringList z = QString::fromLatin1(r.aus).split(u'\n', Qt::SkipEmptyParts);
    for (QString& k : z)
        if (k.endsWith(U("\\000")))
            k.chop(4);
    return z;
}

// Latitude and longitude of a grid point by PROJ.
std::pair<double, double> Proj(const QString& epsg, double x, double y)
{
    QProcess p;
    p.start(U("cs2cs"), {U("-f"), U("%.10f"), U("EPSG:") + epsg, U("EPSG:4326")});
    p.waitForStarted();
    // The Gauss-Krüger codes name the northing first.
    const bool nordZuerst = epsg.startsWith(U("3146"));
    p.write(QByteArray::number(nordZuerst ? y : x, 'f', 4) + ' ' + QByteArray::number(nordZuerst ? x : y, 'f', 4) + '\n');
    p.closeWriteChannel();
    p.waitForFinished();
    const QStringList t = QString::fromLatin1(p.readAllStandardOutput()).split(QRegularExpression(U("\\s+")), Qt::SkipEmptyParts);
    EXPECT_GE(t.size(), 2);
    return t.size() >= 2 ? std::pair{t[0].toDouble(), t[1].toDouble()} : std::pair{0.0, 0.0};
}

TEST(JPEGGeoKommentar, EckenNachPROJUndDieEigenenKommentareDavor)
{
    // 1440 × 720 pixels of half a metre, the upper-left pixel's centre at (3457000.25, 5754359.75).
    JPEGFall f(1440, 720, {U("erster Kommentar"), U("zweiter Kommentar")},
               U("0.5\r\n0\r\n0\r\n-0.5\r\n3457000.25\r\n5754359.75\r\n"));
    QString bericht;
    ASSERT_TRUE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("25833"), &bericht)) << bericht.toStdString();
    EXPECT_TRUE(bericht.contains(U("---Comments in this file---\r\n1 -   erster Kommentar\r\n2 -   zweiter Kommentar\r\n")));
    EXPECT_TRUE(bericht.endsWith(U("New JPEG file is written!\r\n\r\n")));

    const QStringList k = Kommentare(f.ziel);
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ(k[0], U("erster Kommentar"));
    EXPECT_EQ(k[1], U("zweiter Kommentar"));
    ASSERT_TRUE(k[2].startsWith(U("GEO-Information,")) && k[2].endsWith(U(",0.000000"))) << k[2].toStdString();
    // The corners P1 upper right, P2 upper left, P3 lower right, P4 lower left: the outer
    // edges of the picture, 720 m wide and 360 m high.
    const QStringList teile = k[2].mid(16).split(u',');
    ASSERT_EQ(teile.size(), 5);
    const double ecken[4][2] = {{3457720, 5754360}, {3457000, 5754360}, {3457720, 5754000}, {3457000, 5754000}};
    for (int i = 0; i < 4; ++i) {
        const auto [b, l] = Proj(U("25833"), ecken[i][0] - 3000000, ecken[i][1]);
        const QStringList bl = teile[i].split(u':');
        ASSERT_EQ(bl.size(), 2);
        EXPECT_NEAR(bl[0].toDouble(), b, 1e-7) << i;
        EXPECT_NEAR(bl[1].toDouble(), l, 1e-7) << i;
    }

    // The copy decodes as its source and passes exiftool's check.
    EXPECT_EQ(Peer(U("djpeg"), {f.ziel}).aus, Peer(U("djpeg"), {f.jpg}).aus);
    const PeerErgebnis v = Peer(U("exiftool"), {U("-validate"), U("-warning"), U("-a"), f.ziel});
    EXPECT_TRUE(v.aus.contains("Validate") && v.aus.contains("OK")) << v.aus.toStdString();
}

TEST(JPEGGeoKommentar, GaussKrügerNachDemEPSGCodeDerKarte)
{
    // A Gauss-Krüger strip-4 map (EPSG 31468): the easting's first digit is the strip, not a UTM zone.
    JPEGFall f(400, 200, {}, U("1\r\n0\r\n0\r\n-1\r\n4590000.5\r\n5820199.5\r\n"));
    QString bericht;
    ASSERT_TRUE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("31468"), &bericht)) << bericht.toStdString();
    const QStringList k = Kommentare(f.ziel);
    ASSERT_EQ(k.size(), 1);
    const QStringList bl = k[0].mid(16).split(u',')[1].split(u':');   // P2, upper left
    const auto [b, l] = Proj(U("31468"), 4590000, 5820200);
    // PROJ's DHDN shift and the program's seven parameters agree to a few decimetres.
    EXPECT_NEAR(bl[0].toDouble(), b, 1e-5);
    EXPECT_NEAR(bl[1].toDouble(), l, 1e-5);
    EXPECT_GT(bl[1].toDouble(), 12.0);   // strip 4 lies at 12°, a UTM reading would not
}

TEST(JPEGGeoKommentar, VerweigerungenUndFehler)
{
    const QString welt = U("0.5\r\n0\r\n0\r\n-0.5\r\n3457000.25\r\n5754359.75\r\n");
    {   // A comment already present: the message, no copy.
        JPEGFall f(200, 100, {U("GEO-Information,1:2,3:4,5:6,7:8,0.000000")}, welt);
        Dienst().einträge.clear();
        QString bericht;
        EXPECT_FALSE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("25833"), &bericht));
        EXPECT_FALSE(QFile::exists(f.ziel));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text, U("GEO-Informationen im Bitmap schon vorhanden! Abbruch der Ausgabe!   "));
        EXPECT_EQ(Dienst().einträge[0].titel, U("World-File"));
    }
    {   // A rotation term: told once, the comment still written without rotation.
        JPEGFall f(200, 100, {}, U("0.5\r\n0.1\r\n0\r\n-0.7\r\n3457000.25\r\n5754359.75\r\n"));
        Dienst().einträge.clear();
        QString bericht;
        EXPECT_TRUE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("25833"), &bericht));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].text, U("Das Bitmap ist mit einer Drehung von 0.1 georeferenziert!\n"
                                                "Die Drehung wird auf NULL gesetzt!"));
        // Line 4 differs from line 1: the height comes from line 1 as well (100 × 0.5 m).
        const QStringList t = Kommentare(f.ziel)[0].mid(16).split(u',');
        const double oben = Proj(U("25833"), 457000, 5754360).first, unten = Proj(U("25833"), 457000, 5754310).first;
        EXPECT_NEAR(t[1].split(u':')[0].toDouble(), oben, 1e-7);
        EXPECT_NEAR(t[3].split(u':')[0].toDouble(), unten, 1e-7);
    }
    {   // Missing world file, a line that is no number: silent, nothing written.
        JPEGFall f(200, 100, {}, U("0.5\r\n0\r\n0\r\n-0.5\r\nLinks\r\n5754359.75\r\n"));
        Dienst().einträge.clear();
        QString bericht;
        EXPECT_FALSE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("25833"), &bericht));
        EXPECT_FALSE(JPEGGeoKommentar(f.jgw + U(".fehlt"), f.jpg, f.ziel, U("25833"), &bericht));
        EXPECT_FALSE(QFile::exists(f.ziel));
        EXPECT_TRUE(Dienst().einträge.empty());
    }
    {   // An EPSG code without a conversion: a note in the report, no comment.
        JPEGFall f(200, 100, {}, welt);
        QString bericht;
        EXPECT_FALSE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("4326"), &bericht));
        EXPECT_TRUE(bericht.contains(U("EPSG:4326"))) << bericht.toStdString();
        EXPECT_FALSE(QFile::exists(f.ziel));
    }
    {   // An unparsable JPEG: the failure report.
        JPEGFall f(200, 100, {}, welt);
        Anlegen(f.jpg, QByteArray(300, 'x'));
        QString bericht;
        EXPECT_FALSE(JPEGGeoKommentar(f.jgw, f.jpg, f.ziel, U("25833"), &bericht));
        EXPECT_TRUE(bericht.startsWith(U("\r\nError parsing this file: \r\n\r\n "))) << bericht.toStdString();
        EXPECT_TRUE(bericht.contains(QString(52, u'=') + U("\r\n ---> Report until error occurs:\r\n\r\n")));
        EXPECT_FALSE(QFile::exists(f.ziel));
    }
}

}  // namespace
