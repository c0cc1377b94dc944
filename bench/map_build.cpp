// The web levels of a map build: three levels of 2000 × 1500 pixels from MapServer on
// loopback, once with an empty cache (download, check, corrections, blending) and once
// with the cache filled, against gdal_translate of the three GDAL WMS XMLs of the same
// requests in the same run. The server's own share (mapserv for the three requests) is
// shown apart.
#include "common/global.h"
#include "common/meldung.h"
#include "map/kartenzustand.h"
#include "map/web/webkarte.h"
#include "support/mapserver.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace {

// The program builds a small WMS of its own, a generated raster, a mapfile and mapserv behind a
// TestServer, and lets a WebKarte and gdal_translate fetch the same three pictures from it. Each
// round times four things in a fixed order: the peer, mapserv alone, the map with an emptied
// working folder and the map again with the files just fetched. The order matters, since the
// server step needs the requests formed just before it and the warm build needs what the cold one
// left behind. The smallest time of each kind over all rounds is reported.
constexpr int B = 2000, H = 1500;
// West, south, east, north: 800 m by 600 m, which at 2000 x 1500 pixels is 0.4 m per pixel in both
// directions. The same numbers stand in the gdal_translate call, the mapfile and the XMLs below
// and have to be changed together.
const char* Bbox = "412000,5812000,412800,5812600";

double Sekunden(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    if (!MapServerDa()) {
        std::printf("mapserv fehlt (Paket cgi-mapserver)\n");
        return 1;
    }
    Testordner dir;
    const QString o = dir.path();
    // A raster with detail, so that the pictures do not compress to nothing.
    QImage roh(1600, 1200, QImage::Format_RGB32);
    // The fixed seed gives the same raster in every run, so times can be compared between runs.
    // Red is a ramp that wraps at 256 plus noise from 0 to 39: at x = 100 it is 700 & 255 = 188
    // before the noise.
    QRandomGenerator z(7);
    for (int y = 0; y < roh.height(); ++y)
        for (int x = 0; x < roh.width(); ++x)
            roh.setPixel(x, y, qRgb((x * 7 + int(z.bounded(40))) & 255, (y * 5 + int(z.bounded(40))) & 255, ((x + y) * 3) & 255));
    roh.save(o + "/roh.png");
    // -a_ullr takes the upper left corner first, hence the larger northing before the smaller.
    // 1600 pixels over 800 m are 0.5 m each, so the server has to resample for the 0.4 m pictures.
    QProcess::execute("gdal_translate", {"-q", "-a_srs", "EPSG:25833", "-a_ullr", "412000", "5812600", "412800", "5812000",
                                         o + "/roh.png", o + "/r.tif"});
    // The stream is a temporary that closes at the end of the statement, so the mapfile is
    // complete on disk before a request can reach it. MAXSIZE has to stay at or above the 2000
    // pixels requested.
    std::ofstream(o.toStdString() + "/t.map")
        << "MAP\n NAME \"t\"\n EXTENT 412000 5812000 412800 5812600\n MAXSIZE 4096\n PROJECTION \"init=epsg:25833\" END\n"
           " OUTPUTFORMAT NAME \"png\" DRIVER \"AGG/PNG\" MIMETYPE \"image/png\" IMAGEMODE RGB EXTENSION \"png\" END\n"
           " OUTPUTFORMAT NAME \"jpeg\" DRIVER \"AGG/JPEG\" MIMETYPE \"image/jpeg\" IMAGEMODE RGB EXTENSION \"jpg\" END\n"
           " WEB METADATA \"wms_title\" \"t\" \"wms_srs\" \"EPSG:25833\" \"wms_enable_request\" \"*\" END END\n"
           " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA \""
        << o.toStdString() << "/r.tif\" PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(o.toStdString() + "/ms.conf", o.toStdString() + "/t.map");
    // The handler keeps konfig by reference, so konfig has to be declared before the server and
    // outlive it.
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) { MapServerCgi(a, v, konfig); });
    const QString url = QString::fromStdString(server.Basis()) + "/wms?SERVICE=WMS";

    WebDienstlisteSpeicher liste;
    // The peer's XMLs take their formats from the same array, so both sides fetch two PNG pictures
    // and one JPEG.
    const char* formate[3] = {"png", "png", "jpeg"};
    for (int i = 0; i < 3; ++i) {
        WebDienst d;
        d.name = QStringLiteral("E%1").arg(i + 1);
        d.url = url;
        d.layer = QStringLiteral("raster~R");
        d.layerAuswahl = QStringLiteral("true");
        d.format = QString::fromLatin1(formate[i]);
        liste.dienste.push_back(d);
    }
    const QString arbeit = o + "/arbeit/";
    QDir().mkpath(arbeit);
    WebKarte k;
    // The map holds only a pointer to the list, which must stay alive. Name and index of each
    // chosen level are set to the same entry, so that the two agree.
    k.dienste = &liste;
    k.arbeitsordner = arbeit;
    k.http.gesamtMs = 120000;
    for (int i = 0; i < 3; ++i) {
        k.wahl.name[i] = liste.dienste[size_t(i)].name;
        k.wahl.index[i] = i;
    }
    k.optionen.trans1 = k.optionen.trans2 = true;
    k.optionen.transp1 = 40;
    k.optionen.transp2 = 30;
    // k is given no window and no picture size of its own; they are set in these globals, before
    // the first request is formed.
    EPSG = QStringLiteral("25833");
    MapBBox = QString::fromLatin1(Bbox);
    MapAnfrageBreite = QString::number(B);
    MapAnfrageHöhe = QString::number(H);
    MapBitmapFaktor = QStringLiteral("1.0");

    // The peer: gdal_translate of each level's GDAL WMS XML, one after the other.
    QStringList xmls;
    for (int i = 0; i < 3; ++i) {
        const QString x = o + QStringLiteral("/wms%1.xml").arg(i + 1);
        // The block is as large as the whole window, so GDAL fetches each level with one request
        // instead of many tiles, as the map does. The temporary stream closes the file before
        // gdal_translate reads it.
        std::ofstream(x.toStdString())
            << "<GDAL_WMS><Service name=\"WMS\"><Version>1.1.1</Version><ServerUrl>" << url.toStdString()
            << "</ServerUrl><SRS>EPSG:25833</SRS><ImageFormat>image/" << formate[i]
            << "</ImageFormat><Layers>raster</Layers></Service><DataWindow><UpperLeftX>412000</UpperLeftX><UpperLeftY>5812600"
               "</UpperLeftY><LowerRightX>412800</LowerRightX><LowerRightY>5812000</LowerRightY><SizeX>"
            << B << "</SizeX><SizeY>" << H << "</SizeY></DataWindow><BandsCount>3</BandsCount><BlockSizeX>" << B
            << "</BlockSizeX><BlockSizeY>" << H << "</BlockSizeY></GDAL_WMS>";
        xmls << x;
    }
    double bestPeer = 1e9, bestKalt = 1e9, bestWarm = 1e9, bestServer = 1e9;
    // An unset variable, one that is no number and one that is not positive all lead to 3 rounds.
    const int runden = qEnvironmentVariableIntValue("KATAVO_BENCH_RUNDEN") > 0 ? qEnvironmentVariableIntValue("KATAVO_BENCH_RUNDEN") : 3;
    for (int r = 0; r < runden; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 3; ++i)
            QProcess::execute("gdal_translate", {"-q", "-of", "PNG", xmls[i], o + QStringLiteral("/peer%1.png").arg(i + 1)});
        // The peer's time includes starting three processes and writing three PNG files.
        bestPeer = std::min(bestPeer, Sekunden(t));

        // The server alone: mapserv for the three requests.
        k.AnfragenBilden();
        // The clock is restarted after the requests are formed, so only the three mapserv runs
        // count.
        t.restart();
        for (int i = 0; i < 3; ++i) {
            // Only the query string goes to mapserv: from ".../wms?SERVICE=WMS&..." the part
            // starting at SERVICE is passed on.
            const QString a = k.ebenen[size_t(i)].anfrage;
            MapServerAusführen(konfig, a.mid(a.indexOf('?') + 1).toStdString());
        }
        bestServer = std::min(bestServer, Sekunden(t));

        // Without this the second round would find the files of the first, and the cold build
        // would not load its three levels. The folder name ends in a slash, so the file name can
        // be appended directly.
        for (const QString& f : QDir(arbeit).entryList(QDir::Files))
            QFile::remove(arbeit + f);
        t.restart();
        const QImage kalt = k.Ebenenbild(B, H);
        bestKalt = std::min(bestKalt, Sekunden(t));
        // The number of downloads proves that the build was cold: all three levels must have been
        // fetched. A wrong count ends the program, since its time would measure something else.
        if (kalt.isNull() || k.abrufe != 3) {
            std::printf("Fehler: Kartenaufbau ohne Bild (%d Abrufe)\n", k.abrufe);
            return 1;
        }
        t.restart();
        k.Ebenenbild(B, H);
        bestWarm = std::min(bestWarm, Sekunden(t));
        // The counter has to read 0 after the second call, not 3, so it is taken as the count of
        // the latest build and not as a sum.
        if (k.abrufe != 0) {
            std::printf("Fehler: warmer Aufbau lud %d Ebenen\n", k.abrufe);
            return 1;
        }
    }
    std::printf("3 Ebenen %d x %d, beste von %d Runden\n", B, H, runden);
    std::printf("gdal_translate (3 GDAL-WMS-XML): %.3f s, davon Server (mapserv): %.3f s\n", bestPeer, bestServer);
    // Both times are minima and may come from different rounds. 1.2 s against a peer of 1.0 s
    // gives 1.20 and meets the target.
    std::printf("Kartenaufbau kalt:  %.3f s  Verhältnis %.2f (Ziel <= 1.3)\n", bestKalt, bestKalt / bestPeer);
    std::printf("Kartenaufbau warm:  %.3f s  Verhältnis %.2f (Ziel <= 0.4)\n", bestWarm, bestWarm / bestPeer);
    return 0;
}
