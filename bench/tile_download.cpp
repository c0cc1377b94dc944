// Tile batch download: 1,000 tiles of 256 pixels (40 × 25 at 1:960) from MapServer on
// loopback, fetched by the tile window's download run (with world files, raster list and
// restore file), against gdal_translate of a GDAL WMS description tile by tile (same boxes,
// size and format, -co WORLDFILE=YES). Prints both times and the ratio (target >= 5), and
// checks that every pair of world files agrees but for the zone digit in front of line 5.
//
//   bench_tile_download [tiles in a row] [rows]     (default 40 25)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/datagrid.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_geometrie.h"
#include "output/kachel_hilfe.h"
#include "support/mapserver.h"
#include "support/testordner.h"
#include "support/testserver.h"

namespace {

// Reads a world file as its non-empty lines. A file that can't be opened gives an empty list,
// which the size test in the comparison at the end of main turns into a mismatch.
QStringList Weltzeilen(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Takes LF as well as CR LF endings. Without SkipEmptyParts the line end after the sixth value
    // would add a seventh, empty entry.
    return QString::fromLatin1(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Records messages, so that a failed download run can print the last one.
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    // atoi gives 0 for text that is no number; max raises that, and negative values, to one tile.
    const int nx = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int ny = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;
    if (!MapServerDa()) {
        std::fprintf(stderr, "mapserv fehlt (Paket cgi-mapserver)\n");
        return 1;
    }
    Testordner d;
    const QString o = d.path();
    // Tile edge in metres on the ground. The 256 and 960 here must match the texts put into the
    // window's fields and the peer's SizeX and SizeY.
    const double T = KachelKanteMeter(256, 960);
    const double x1 = 400000, y1 = 5800000;
    // Half a tile short in each direction, so that rounding up to whole tiles gives exactly nx by
    // ny: 39.5 edges need 40 columns, while a full 40 could tip over to 41 through floating-point
    // error.
    const double breite = (nx - 0.5) * T, höhe = (ny - 0.5) * T;
    // The source raster: 1 m pixels over the whole job, in four colours by quarter.
    const int px = int(std::ceil(nx * T)) + 10, py = int(std::ceil(ny * T)) + 10;
    // -a_ullr takes the upper left corner before the lower right, hence y1 + py first. The extent
    // is px by py metres for as many pixels, which makes each pixel 1 m.
    if (QProcess::execute("gdal_create",
                          {"-q", "-of", "GTiff", "-outsize", QString::number(px), QString::number(py), "-bands", "3",
                           "-burn", "120", "-burn", "160", "-burn", "90", "-a_srs", "EPSG:25833", "-a_ullr",
                           QString::number(x1), QString::number(y1 + py), QString::number(x1 + px), QString::number(y1),
                           o + "/quelle.tif"}) != 0) {
        std::fprintf(stderr, "gdal_create fehlgeschlagen\n");
        return 1;
    }
    const std::string p = o.toStdString();
    std::ofstream(p + "/k.map") << "MAP\n NAME \"k\"\n EXTENT " << x1 << " " << y1 << " " << x1 + px << " " << y1 + py
                                << "\n PROJECTION \"init=epsg:25833\" END\n"
                                   " WEB METADATA \"wms_title\" \"k\" \"wms_srs\" \"EPSG:25833\"\n"
                                   "  \"wms_enable_request\" \"*\" END END\n"
                                   " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA \""
                                << p << "/quelle.tif\"\n  PROJECTION \"init=epsg:25833\" END END\nEND\n";
    const std::string konfig = MapServerKonfigSchreiben(p + "/ms.conf", p + "/k.map");
    // The handler holds konfig by reference; konfig is declared first and so outlives the server.
    // Both contestants fetch from this one server.
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) { MapServerCgi(a, v, konfig); }, 3600);
    const QString url = QString::fromStdString(server.Basis()) + "/wms";

    // Ours: the tile window over a map of the benchmark's own.
    tempArbeitsverzeichnis = o + "/arbeit/";
    QDir().mkpath(tempArbeitsverzeichnis);
    const QString unser = o + "/katavo/";
    QDir().mkpath(unser);
    DienstlisteAnlegen(url, 1, "false,true,false");
    KartenzustandSetzen();
    MapXMin = ZahlText(x1);
    MapYMin = ZahlText(y1);
    MapXMax = ZahlText(x1 + breite);
    MapYMax = ZahlText(y1 + höhe);
    MapMeterJePunkt = 5000;
    TestKarte karte;
    FormMapsLoad fenster(karte);
    fenster.Form_Load();
    fenster.sevFormat1->setChecked(true);
    fenster.sevFormat_Click(1);
    fenster.chkProtokoll->setChecked(false);
    KachelZielOrdner = unser;
    fenster.txtMaßstabMapFrei->setText("960");
    fenster.txtMapBreiteHöhePix->setText("256");
    fenster.cmdMapBerechne_Click();
    DataGrid& g = *fenster.GridMapsLoad;
    // Everything after this walks the grid's rows, so a different tile count would time another
    // job than the one asked for.
    if (g.ZeilenAnzahl() != nx * ny) {
        std::fprintf(stderr, "%d Kacheln statt %d\n", g.ZeilenAnzahl(), nx * ny);
        return 1;
    }
    QElapsedTimer uhr;
    uhr.start();
    // Only the download is timed, not the tile calculation before it. The clock and the Status
    // column are read straight afterwards, so the run has to be finished when this call returns.
    fenster.cmdMapAnfrage_Click();
    const double unsere = uhr.nsecsElapsed() / 1e9;
    int gespeichert = 0;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        gespeichert += g.Zelle(z, "Status") == "erledigt";
    // A run that left tiles out would look too fast, so no ratio is printed for it.
    if (gespeichert != g.ZeilenAnzahl()) {
        std::fprintf(stderr, "nur %d von %d Kacheln gespeichert: %s\n", gespeichert, g.ZeilenAnzahl(),
                     qPrintable(dynamic_cast<AufzeichnenderMeldungsDienst&>(Meldungen()).LetzterText()));
        return 1;
    }

    // The peer: one GDAL WMS description and one gdal_translate per tile.
    const QString gdal = o + "/gdal/";
    QDir().mkpath(gdal);
    // The peer's time includes writing each description and starting one process per tile.
    uhr.restart();
    int peerFehler = 0;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        const QString xml = gdal + QString::number(z) + ".xml";
        // The grid's Y is the easting and its X the northing, so the upper left corner combines
        // Ylu with Xro. The temporary stream closes at the end of the statement, so the file is
        // complete before gdal_translate opens it.
        std::ofstream(xml.toStdString())
            << "<GDAL_WMS><Service name=\"WMS\"><Version>1.1.1</Version><ServerUrl>" << url.toStdString()
            << "?</ServerUrl><SRS>EPSG:25833</SRS><ImageFormat>image/png</ImageFormat><Layers>raster</Layers>"
               "<Styles></Styles><Transparent>FALSE</Transparent></Service><DataWindow><UpperLeftX>"
            << g.Zelle(z, "Ylu").toStdString() << "</UpperLeftX><UpperLeftY>" << g.Zelle(z, "Xro").toStdString()
            << "</UpperLeftY><LowerRightX>" << g.Zelle(z, "Yro").toStdString() << "</LowerRightX><LowerRightY>"
            << g.Zelle(z, "Xlu").toStdString()
            << "</LowerRightY><SizeX>256</SizeX><SizeY>256</SizeY></DataWindow><BandsCount>3</BandsCount>"
               "<BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY></GDAL_WMS>\n";
        // A failed tile is counted and the loop goes on. If it leaves no world file, it also
        // counts as differing below.
        if (QProcess::execute("gdal_translate", {"-q", "-of", "PNG", "-co", "WORLDFILE=YES", xml,
                                                 gdal + QString::number(z) + ".png"}) != 0)
            ++peerFehler;
    }
    const double peer = uhr.nsecsElapsed() / 1e9;

    // Both world files agree but for the zone digit.
    int abweichend = 0;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        const QString bild = KachelBildPfad(g.Zelle(z, "Pfad"), g.Zelle(z, "Name"), ".png");
        const QStringList a = Weltzeilen(KachelWeltPfad(bild, ".png", ".pgw"));
        const QStringList b = Weltzeilen(gdal + QString::number(z) + ".wld");
        // Without the test for six lines, two missing files would compare as equal, both being
        // empty.
        bool gleich = a.size() == 6 && b.size() == 6;
        for (int i = 0; gleich && i < 6; ++i) {
            const double wa = Val(a[i]) - (i == 4 ? 3000000 : 0), wb = Val(b[i]);
            gleich = std::fabs(wa - wb) < 1e-6;
        }
        abweichend += !gleich;
    }
    std::printf("tile_download: %d tiles of 256 px from MapServer on loopback\n", g.ZeilenAnzahl());
    std::printf("download run %.2f s (%.1f ms per tile), gdal_translate per tile %.2f s (%.1f ms per tile)%s\n", unsere,
                unsere * 1000 / g.ZeilenAnzahl(), peer, peer * 1000 / g.ZeilenAnzahl(),
                peerFehler ? qPrintable(QString(", %1 peer failures").arg(peerFehler)) : "");
    std::printf("world files differing but for the zone digit: %d of %d\n", abweichend, g.ZeilenAnzahl());
    std::printf("gdal_translate / download run: %.2f (target >= 5)\n", peer / unsere);
    // The exit code reflects tile failures and world files only; a ratio below 5 is printed but
    // still returns 0.
    return abweichend == 0 && peerFehler == 0 ? 0 : 1;
}
