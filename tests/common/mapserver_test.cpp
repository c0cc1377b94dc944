// The loopback MapServer that the web map tests use: GetMap through the program's own
// HTTP client gives MapServer's picture, a wrong layer gives its ServiceException, and the
// capabilities name the test server as the service's address.
#include "common/http.h"
#include "support/mapserver.h"
#include "support/testordner.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Creates a one-colour GeoTIFF and a map file in a temporary folder, lets a TestServer pass
// requests to the MapServer CGI and queries it with HttpAnfrage. The raster, map file and
// configuration must exist before the first request, as each builds on the one before. Without
// mapserv the test is skipped.
TEST(MapServerVorne, GetMapExceptionAndCapabilities)
{
    if (!MapServerDa())
        GTEST_SKIP() << "mapserv fehlt (Paket cgi-mapserver)";
    Testordner d;
    const std::string o = d.path().toStdString();
    // One -burn value per band gives the colour 200, 50, 10. -a_ullr takes the upper left corner
    // first, so the larger northing 5800100 comes before 5800000; 10 pixels over 100 m make 10 m
    // each.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gdal_create"),
                                {"-q", "-of", "GTiff", "-outsize", "10", "10", "-bands", "3", "-burn", "200",
                                 "-burn", "50", "-burn", "10", "-a_srs", "EPSG:25833", "-a_ullr", "400000",
                                 "5800100", "400100", "5800000", d.path() + "/r.tif"}),
              0);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before MapServer reads it.
    std::ofstream(o + "/t.map") << "MAP\n NAME \"t\"\n EXTENT 400000 5800000 400100 5800100\n"
                                   " PROJECTION \"init=epsg:25833\" END\n"
                                   " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\"\n"
                                   "  \"wms_enable_request\" \"*\" END END\n"
                                   " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA " +
                                       MapText(o + "/r.tif") + "\n  PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(o + "/ms.conf", o + "/t.map");
    // The handler holds konfig by reference, so konfig has to be declared before the server and
    // thus outlive it.
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) { MapServerCgi(a, v, konfig); });
    const QString basis = QString::fromStdString(server.Basis()) + QStringLiteral("/wms?SERVICE=WMS&VERSION=1.1.1");

    // The box covers the whole raster at 20 by 20 pixels, so each source pixel fills 2 by 2 pixels
    // of the picture.
    const HttpAntwort bild = HttpAnfrage(basis + QStringLiteral("&REQUEST=GetMap&LAYERS=raster&STYLES=&SRS=EPSG:25833"
                                                                "&BBOX=400000,5800000,400100,5800100&WIDTH=20&HEIGHT=20"
                                                                "&FORMAT=image/png"));
    ASSERT_TRUE(bild.erfolg) << bild.fehler.toStdString();
    EXPECT_EQ(bild.inhaltsTyp, QStringLiteral("image/png"));
    const QImage i = QImage::fromData(bild.inhalt);
    // Stops here if the picture could not be decoded, because the pixel read below needs a valid
    // image. The raster has one colour throughout, so any inner pixel would do.
    ASSERT_EQ(i.size(), QSize(20, 20));
    EXPECT_EQ(QColor(i.pixel(5, 5)), QColor(200, 50, 10));

    // The map file defines only the layer "raster", so "nix" provokes the error, which is looked
    // for in the body.
    const HttpAntwort fehler = HttpAnfrage(basis + QStringLiteral("&REQUEST=GetMap&LAYERS=nix&STYLES=&SRS=EPSG:25833"
                                                                  "&BBOX=400000,5800000,400100,5800100&WIDTH=20"
                                                                  "&HEIGHT=20&FORMAT=image/png"));
    EXPECT_TRUE(fehler.inhalt.contains("ServiceException"));

    const HttpAntwort fähig = HttpAnfrage(basis + QStringLiteral("&REQUEST=GetCapabilities"));
    ASSERT_TRUE(fähig.erfolg);
    // The map file itself contains no service address.
    EXPECT_TRUE(fähig.inhalt.contains(QByteArray::fromStdString(server.Basis())));
    EXPECT_TRUE(fähig.inhalt.contains("<Name>raster</Name>"));
    EXPECT_GE(server.Anfragen().size(), 3u);
    EXPECT_EQ(server.Anfragen().front().methode, "GET");
}

}  // namespace
