// The DXF export of a county-scale GRAFBAT file against `ogr2ogr -f DXF` of a GeoPackage
// holding the same entities. The program writes the GRAFBAT file (1 M points each with an
// attribute line, 1.5 M lines of which 5 % arcs, 200 k texts, 250 k outlines, half of them
// buildings with hatching, every tenth with an arc; KATAVO_BENCH_FAKTOR scales the counts)
// and a CSV file of the same entities (points, line strings with the arcs as chords, text
// points, polygons), which ogr2ogr turns into the GeoPackage beforehand (not timed). Then,
// each in a child process of its own, our export and `ogr2ogr -f DXF` run, and the export
// once more at a quarter of the size. Prints times, peak memory and the two ratios:
// ogr2ogr/ours (target >= 1.3) and peak memory full/quarter (target <= 1.2).
// KATAVO_BENCH_ORDNER names the folder for the generated files (default: the temp folder);
// with KATAVO_BENCH_BEHALTEN set they stay there.
#include "common/global.h"
#include "exchange/dxf/dxfexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_hilfe.h"
#include "support/testordner.h"

namespace {

using bench::Kind;
using bench::Lauf;

// Exits the program when the file cannot be opened, so callers use the result without a check. The
// caller has to close the stream.
FILE* Öffnen(const QString& pfad)
{
    FILE* f = std::fopen(QFile::encodeName(pfad).constData(), "wb");
    if (!f) {
        std::perror(qPrintable(pfad));
        std::exit(1);
    }
    // The buffer has to be set before anything is written to the stream. With 1 MiB of it, the
    // millions of short fprintf calls reach the disk in large blocks.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    return f;
}

// Y steps along a row of 1000 places and X moves on to the next row, with a small shift that
// repeats every seven numbers. For i = 1234, Y is 400000 + 234 * 7.31 = 401710.54 and X is 5800000
// + 9.17 + 2 * 0.113 = 5800009.396. Y comes without the leading 33, which callers add as text or
// as 33e6.
double Y(long i) { return 400000.0 + double(i % 1000) * 7.31; }
double X(long i) { return 5800000.0 + double(i / 1000) * 9.17 + double(i % 7) * 0.113; }

// Writes each entity to both files in the same pass, so the two inputs agree in number and place.
// Nothing is random, so the same factor gives the same files on each run.
void Erzeugen(const QString& ordner, double faktor)
{
    const long punkte = long(1000000 * faktor), linien = long(1500000 * faktor), texte = long(200000 * faktor),
               umringe = long(250000 * faktor);
    FILE* g = Öffnen(ordner + QStringLiteral("/daten.out"));
    FILE* c = Öffnen(ordner + QStringLiteral("/daten.csv"));
    std::fputs("*\r\n* GRAFBAT - D A T E I  GEOgraf\r\n* erstellt mit: katavo bench\r\nTyp: GRAFBAT V4\r\n"
               "DDEF: 1,Punkt,,,ABM,,,,PA,,,,GST,,,,GWT,,,,LZK,,,,Bem,,,\r\nDART: 1\r\n",
               g);
    std::fputs("WKT,Layer,Text\n", c);
    static const char* codes[] = {"52.8118", "52.119", "51.123", "52.151", "21.1"};
    for (long i = 1; i <= punkte; ++i) {
        const char* code = codes[i % 5];
        // Y stays between 400000 and 407302.69 and so has six digits before the point. The literal
        // 33 in front therefore gives the full value, 33400007.310 for i = 1.
        std::fprintf(g, "PK%ld: %ld,%s,33%.3f,%.3f,,0,0,,,,,,,,,,,,,,,,,\r\n", i, i, code, Y(i), X(i));
        std::fprintf(g, "DA: 1,\"1000\",\"DENW%ld\",\"\",\"1100\",\"100\",\" \"\r\n", i);
        std::fprintf(c, "\"POINT (33%.3f %.3f)\",%s,%ld\n", Y(i), X(i), code, i);
    }
    for (long i = 1; i <= linien; ++i) {
        const long a = (i * 7919) % punkte + 1, b = a % punkte + 1;
        const bool bogen = i % 20 == 0;
        const double y1 = 33e6 + Y(a), x1 = X(a), y2 = 33e6 + Y(b), x2 = X(b);
        const char* code = i % 3 ? "1.233" : "11.1013";
        if (bogen) {
            std::fprintf(g, "LI%ld: PK=%ld,PK=%ld,%s,%.4f,%s,,0,0,,,,000000\r\n", i, a, b, code, 25.5 + double(i % 100),
                         i % 40 ? "1.000" : "-1.000");
            // The arc becomes three segments whose inner points lie at the thirds of the chord,
            // moved by 0.1 in x. The offset is fixed and does not follow the radius; it only gives
            // the peer a bent line of four vertices.
            std::fprintf(c, "\"LINESTRING (%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f)\",%s,\n", y1, x1, (2 * y1 + y2) / 3,
                         (2 * x1 + x2) / 3 + 0.1, (y1 + 2 * y2) / 3, (x1 + 2 * x2) / 3 + 0.1, y2, x2, code);
        } else {
            std::fprintf(g, "LI%ld: PK=%ld,PK=%ld,%s,,,,0,0,,,,000000\r\n", i, a, b, code);
            std::fprintf(c, "\"LINESTRING (%.3f %.3f,%.3f %.3f)\",%s,\n", y1, x1, y2, x2, code);
        }
    }
    for (long i = 1; i <= texte; ++i) {
        const double y = 33e6 + Y(i * 3), x = X(i * 3);
        const bool bruch = i % 2;
        std::fputs("* Text AX_Flurstueck\r\n", g);
        // The second coordinate pair equals the first except for every fourth text, where its x
        // lies 5 further on.
        std::fprintf(g, "TE%ld: ,%s,%.3f,%.3f,%.3f,%.3f,%ld,0,0,4,0,,0,,,,,,\r\n", i, bruch ? "1.233" : "81.5101", y, x, y,
                     x + (i % 4 ? 0 : 5), i % 400);
        // Odd numbers give a fraction such as 1_2 for i = 1, even ones a word with a Latin-1 byte.
        // That literal is split after the escape because the following e is a hex digit and would
        // be read as part of it.
        if (bruch)
            std::fprintf(g, "  TX1: %ld_%ld\r\n", i % 5000, i % 7 + 1);
        else
            std::fprintf(g, "  TX1: Stra\xdf" "e %ld\r\n", i % 5000);
        std::fprintf(c, "\"POINT (%.3f %.3f)\",TE,%ld\n", y, x, i);
    }
    for (long i = 1; i <= umringe; ++i) {
        // The offset of 1 keeps the corner off the point grid. The width b runs from 10 to 14,
        // while the depth h stays 8.
        const double y = 33e6 + Y(i * 4) + 1, x = X(i * 4) + 1, b = 10 + double(i % 5), h = 8;
        const bool gebäude = i % 2;
        std::fprintf(g, "* Schraffur\r\nSCH%ld: %s,0,1,%s,1,000000\r\n", i, gebäude ? "11.1013" : "1.233",
                     gebäude ? "50" : "0");
        std::fprintf(g, "  POS%ld: %.3f,%.3f\r\n  POS%ld: %.3f,%.3f\r\n", i, y, x, i, y + b, x);
        // The extra row stands between the second and third corner and holds h where the others
        // hold x. Multiples of ten are even, so arcs occur only on outlines with code 1.233, not
        // on buildings.
        if (i % 10 == 0)
            std::fprintf(g, "  POS%ld: 1e+101,%.3f\r\n", i, h);
        // The last position repeats the first one, which closes the ring.
        std::fprintf(g, "  POS%ld: %.3f,%.3f\r\n  POS%ld: %.3f,%.3f\r\n  POS%ld: %.3f,%.3f\r\n", i, y + b, x + h, i, y,
                     x + h, i, y, x);
        std::fprintf(c, "\"POLYGON ((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f))\",%s,\n", y, x, y + b, x, y + b,
                     x + h, y, x + h, y, x, gebäude ? "11.1013" : "1.233");
    }
    std::fputs("*\r\n* Export: Ende\r\n", g);
    // Closing flushes the stream buffers. It has to happen before a child process reads the files.
    std::fclose(g);
    std::fclose(c);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arg = QCoreApplication::arguments();
    // The child's branch has to come before the generating part, otherwise each child would build
    // the data again and start children of its own.
    if (arg.size() == 5 && arg[1] == QLatin1String("--export")) {
        tempArbeitsverzeichnis = arg[4] + QLatin1Char('/');
        BatchStill = true;
        DXFOptionen o;
        o.mitPunktnummer = true;
        QString fehler;
        if (!DXFExport(arg[2], arg[3], o, nullptr, nullptr, &fehler)) {
            std::fprintf(stderr, "%s\n", qPrintable(fehler));
            return 1;
        }
        return 0;
    }
    const double faktor =
        qEnvironmentVariableIsSet("KATAVO_BENCH_FAKTOR") ? qEnvironmentVariable("KATAVO_BENCH_FAKTOR").toDouble() : 1.0;
    Testordner dir(qEnvironmentVariableIsSet("KATAVO_BENCH_ORDNER")
                          ? qEnvironmentVariable("KATAVO_BENCH_ORDNER") + QStringLiteral("/dxf-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/dxf-XXXXXX"));
    if (qEnvironmentVariableIsSet("KATAVO_BENCH_BEHALTEN"))
        dir.setAutoRemove(false);
    // The two sizes need separate folders because they use the same file names, and each export
    // also takes its folder as working directory.
    const QString voll = dir.filePath(QStringLiteral("voll")), viertel = dir.filePath(QStringLiteral("viertel"));
    QDir().mkpath(voll);
    QDir().mkpath(viertel);
    QElapsedTimer uhr;
    uhr.start();
    Erzeugen(voll, faktor);
    Erzeugen(viertel, faktor / 4);
    // ogr2ogr expects the target before the source. The layer type GEOMETRY lets points, lines and
    // polygons share one table, and KEEP_GEOM_COLUMNS=NO keeps the WKT text from being stored a
    // second time as an attribute.
    const Lauf gpkg = Kind(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GPKG"), voll + QStringLiteral("/daten.gpkg"),
                                                       voll + QStringLiteral("/daten.csv"), QStringLiteral("-nln"),
                                                       QStringLiteral("entities"), QStringLiteral("-nlt"), QStringLiteral("GEOMETRY"), QStringLiteral("-oo"), QStringLiteral("KEEP_GEOM_COLUMNS=NO")});
    if (gpkg.code != 0) {
        std::fprintf(stderr, "ogr2ogr CSV -> GPKG ist fehlgeschlagen (%d)\n", gpkg.code);
        return 1;
    }
    // The time printed here covers both generated sizes and the GeoPackage conversion.
    std::printf("GRAFBAT-Datei: %.1f MB, GeoPackage %.1f MB (erzeugt in %.1f s)\n",
                QFileInfo(voll + QStringLiteral("/daten.out")).size() / 1e6,
                QFileInfo(voll + QStringLiteral("/daten.gpkg")).size() / 1e6, uhr.nsecsElapsed() / 1e9);

    const QString selbst = QCoreApplication::applicationFilePath();
    const Lauf wir = Kind(selbst, {QStringLiteral("--export"), voll + QStringLiteral("/daten.out"), voll + QStringLiteral("/wir.dxf"), voll});
    const Lauf ogr = Kind(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("DXF"), voll + QStringLiteral("/ogr.dxf"),
                                                      voll + QStringLiteral("/daten.gpkg")});
    const Lauf klein = Kind(selbst, {QStringLiteral("--export"), viertel + QStringLiteral("/daten.out"),
                                     viertel + QStringLiteral("/wir.dxf"), viertel});
    // Checked before any figure is printed, since a run that broke off early would yield a
    // meaningless ratio.
    if (wir.code != 0 || ogr.code != 0 || klein.code != 0) {
        std::fprintf(stderr, "Ein Lauf ist fehlgeschlagen (Export %d, ogr2ogr %d, Export 1/4 %d)\n", wir.code, ogr.code, klein.code);
        return 1;
    }
    std::printf("Export: %.2f s, %ld MB Spitze, DXF %.1f MB\n", wir.sekunden, wir.maxRssKb / 1024,
                QFileInfo(voll + QStringLiteral("/wir.dxf")).size() / 1e6);
    std::printf("ogr2ogr -f DXF: %.2f s, %ld MB Spitze, DXF %.1f MB\n", ogr.sekunden, ogr.maxRssKb / 1024,
                QFileInfo(voll + QStringLiteral("/ogr.dxf")).size() / 1e6);
    std::printf("Export 1/4: %.2f s, %ld MB Spitze\n", klein.sekunden, klein.maxRssKb / 1024);
    // A value above 1 means that our export is faster: 13 s against 10 s gives 1.30.
    std::printf("Verhältnis Zeit ogr2ogr/Export: %.2f (Ziel >= 1.3)\n", ogr.sekunden / wir.sekunden);
    // Divides the KiB figures themselves, not the whole megabytes printed above, which are cut off
    // by integer division.
    std::printf("Verhältnis Spitze voll/(1/4): %.2f (Ziel <= 1.2)\n", double(wir.maxRssKb) / double(klein.maxRssKb));
    return 0;
}
