// The map's parcel drawing against gdal_rasterize: a county of parcels (default 100,000
// parcels of 20 vertices, three owner rows each) as rows of the main grid, and untimed as a
// GeoPackage for GDAL.
//  (a) hand-over of all selected rows and a build at county extent on 1920 x 1080, filled
//      and hatched, against gdal_rasterize burning the parcels into a GeoTIFF of that size:
//      target at most 2x; with parcel numbers at most 3x.
//  (b) a rebuild at 1:1000: target at most a tenth of (a)'s build.
//  (c) the first view of a county as a user meets it: the first hand-over (which fills the
//      grid's store into fresh memory) and the first build after it (which reads the ring
//      texts; later builds reuse them), against gdal_rasterize's first run: target at most
//      2x. The same with the best hand-over is printed before it. The last line gives the
//      first view's figure; above the target the exit code is 3.
// The map is set up as the window leaves it (titled, open, past its start): a build that
// paints no parcel pixel ends the benchmark with exit code 2, for a build that did no work
// times nothing.
// Usage: bench_karte_zeichnen [parcels] [runs] [picture folder]   (the best run of each side
// counts; with a folder, each build's picture of the last run is saved there as PNG)
#include "bench_hilfe.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "map/fenster/uebergabe.h"
#include "map/karte/kartenaufbau.h"
#include "map/kartenzustand.h"
#include "mainwindow/werkzeugbefehle.h"
#include "support/testordner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double Sekunden(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

bool Peer(const QString& programm, const QStringList& argumente) { return bench::Sekunden(programm, argumente) >= 0; }

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int anzahl = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int läufe = argc > 2 ? std::atoi(argv[2]) : 2;
    const QString bilder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    Testordner dir;

    // Parcels on a square grid of 40 m cells, each a 20-gon inside its cell.
    const int seite = int(std::ceil(std::sqrt(double(anzahl))));
    const double e0 = 400000, n0 = 5700000, zelle = 40;
    DataGrid grid, dummy;
    for (const char* s : {"Flurstückskennzeichen", "UmringFlurstück", "Flurstück", "Rechtswert", "Hochwert",
                          "InteriorFlurstück", "EPSG", "Name"})
        grid.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
    for (const char* s : {"A", "B", "C", "D", "E"})
        dummy.SpalteHinzufügen(s, s, 600);
    QFile csv(dir.filePath("flurstuecke.csv"));
    csv.open(QIODevice::WriteOnly);
    csv.write("id,WKT\n");
    for (int i = 0; i < anzahl; ++i) {
        const double ce = e0 + (i % seite) * zelle + zelle / 2, cn = n0 + (i / seite) * zelle + zelle / 2;
        QString ring, wkt;
        for (int k = 0; k <= 20; ++k) {
            const double w = 2 * M_PI * (k % 20) / 20, r = zelle * (0.35 + 0.1 * ((k * 7 + i) % 3));
            const QString e = QString::number(ce + r * std::cos(w), 'f', 3), n = QString::number(cn + r * std::sin(w), 'f', 3);
            ring += (k ? QStringLiteral(" ") : QString()) + QStringLiteral("33") + e + QLatin1Char(' ') + n;
            wkt += (k ? QStringLiteral(",") : QString()) + e + QLatin1Char(' ') + n;
        }
        csv.write(QStringLiteral("%1,\"POLYGON((%2))\"\n").arg(i).arg(wkt).toUtf8());
        const QString fkz = QStringLiteral("12%1").arg(i, 18, 10, QLatin1Char('0'));
        for (int b = 0; b < 3; ++b) {
            const int z = grid.ZeileHinzufügen(fkz + QLatin1Char('\t') + ring + QStringLiteral("\t") + QString::number(i % 997 + 1) +
                                               QStringLiteral("/2\t") + QString::number(ce, 'f', 2) + QLatin1Char('\t') +
                                               QString::number(cn, 'f', 2) + QStringLiteral("\t\t25833\tEigentümer ") +
                                               QString::number(b));
            grid.SetzeAusgewählt(z, true);
        }
    }
    csv.close();
    const QString gpkg = dir.filePath("flurstuecke.gpkg");
    if (!Peer("ogr2ogr", {"-q", "-f", "GPKG", gpkg, csv.fileName(), "-nln", "flurstuecke", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                          "-oo", "KEEP_GEOM_COLUMNS=NO"}))
        return 1;

    // The map: 1920 x 1080 at the county's extent.
    const int B = 1920, H = 1080;
    const double breite = seite * zelle, höhe = std::ceil(double(anzahl) / seite) * zelle;
    const double maßstab = std::max(breite / (B * 2.54 / 7200), höhe / (H * 2.54 / 7200)) * 1.02;
    MapFensterTitel = QStringLiteral("Gemarkung: Musterkreis");
    MapGeöffnet = true;
    MapErsterStart1 = MapErsterStart2 = false;
    Kartenleinwand leinwand(B, H);
    KartenEingaben e;
    e.WMSEbene1 = QStringLiteral("BB-ALKIS");
    Kartenaufbau aufbau(leinwand, e);
    aufbau.Übergabe = &dummy;
    MapMitteRechtswert = e0 + breite / 2;
    MapMitteHochwert = n0 + höhe / 2;
    EPSG = QStringLiteral("25833");
    MapBitmapFaktor = QStringLiteral("1.0");
    auto maßstabSetzen = [&](double m) { MapMaßstabKorrektur = m - 750; };

    // Every build must have painted parcels over the white map; the pictures of the last run
    // are kept for comparison between versions.
    auto prüfen = [&](const char* name, int lauf) {
        const QImage& bild = leinwand.Karte().Leinwand();
        const long gemalt = bench::GemaltePixel(bild, qRgb(255, 255, 255));
        if (gemalt == 0) {
            std::printf("FAILED: the build \"%s\" painted no parcel pixel: it measured nothing\n", name);
            return false;
        }
        if (!bilder.isEmpty() && lauf == läufe - 1)
            bild.save(QStringLiteral("%1/%2.png").arg(bilder, QString::fromLatin1(name)));
        return true;
    };

    ÜbergabeUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    double ersterAufbau = 0, ersteÜbergabe = 0, übergabe = 1e30, aufbauGefüllt = 1e30, aufbauNummer = 1e30, aufbau1000 = 1e30, gdal = 1e30, ersterGdal = 0;
    for (int l = 0; l < läufe; ++l) {
        QElapsedTimer t;
        t.start();
        AuswahlÜbergeben(u);
        übergabe = std::min(übergabe, Sekunden(t));
        if (l == 0)
            ersteÜbergabe = Sekunden(t);

        MapMitFüllung = true;
        MapMitSchraffur = true;
        MapMitFlstNummer = false;
        maßstabSetzen(maßstab);
        t.restart();
        aufbau.MapLoad();
        aufbauGefüllt = std::min(aufbauGefüllt, Sekunden(t));
        if (l == 0)
            ersterAufbau = Sekunden(t);
        if (!prüfen("gefuellt", l))
            return 2;

        MapMitFlstNummer = true;
        t.restart();
        aufbau.MapLoad();
        aufbauNummer = std::min(aufbauNummer, Sekunden(t));
        MapMitFlstNummer = false;
        if (!prüfen("nummeriert", l))
            return 2;

        maßstabSetzen(750);
        t.restart();
        aufbau.MapLoad();
        aufbau1000 = std::min(aufbau1000, Sekunden(t));
        if (!prüfen("massstab1000", l))
            return 2;

        const double ps = maßstab * 2.54 / 7200;
        const double xmin = MapMitteRechtswert - B / 2.0 * ps, ymax = MapMitteHochwert + H / 2.0 * ps;
        t.restart();
        if (!Peer("gdal_rasterize", {"-q", "-l", "flurstuecke", "-burn", "255", "-ot", "Byte", "-of", "GTiff", "-te",
                                     QString::number(xmin, 'f', 3), QString::number(ymax - H * ps, 'f', 3),
                                     QString::number(xmin + B * ps, 'f', 3), QString::number(ymax, 'f', 3), "-ts",
                                     QString::number(B), QString::number(H), gpkg, dir.filePath(QStringLiteral("gdal%1.tif").arg(l))}))
            return 1;
        gdal = std::min(gdal, Sekunden(t));
        if (l == 0)
            ersterGdal = Sekunden(t);
    }
    if (aufbau.Aufbauten() != 3 * läufe) {
        std::printf("FAILED: %d of %d builds completed\n", aufbau.Aufbauten(), 3 * läufe);
        return 2;
    }
    std::printf("parcels %d, grid rows %d, hand-over rows %d\n", anzahl, grid.ZeilenAnzahl(), dummy.ZeilenAnzahl());
    std::printf("hand-over %.3f s, build filled+hatched %.3f s, numbered %.3f s, rebuild 1:1000 %.3f s; gdal_rasterize %.3f s\n",
                übergabe, aufbauGefüllt, aufbauNummer, aufbau1000, gdal);
    std::printf("(a) hand-over + build / gdal_rasterize: %.2f (target <= 2)\n", (übergabe + aufbauGefüllt) / gdal);
    std::printf("(a) hand-over + numbered build / gdal_rasterize: %.2f (target <= 3)\n", (übergabe + aufbauNummer) / gdal);
    std::printf("(b) rebuild at 1:1000 / (a) build: %.3f (target <= 0.1)\n", aufbau1000 / aufbauGefüllt);
    std::printf("first build after the hand-over (rings read then) %.3f s; with the best hand-over / best gdal_rasterize %.2f\n",
                ersterAufbau, (übergabe + ersterAufbau) / gdal);
    const double ersteAnsicht = (ersteÜbergabe + ersterAufbau) / ersterGdal;
    std::printf("(c) first view: first hand-over %.3f s + first build %.3f s / first gdal_rasterize %.3f s: %.2f (target <= 2)\n",
                ersteÜbergabe, ersterAufbau, ersterGdal, ersteAnsicht);
    return ersteAnsicht <= 2 ? 0 : 3;
}
