// The area computation on a generated working database of about 100,000 parcels, 60,000
// land-use areas (blocks, long roads and rivers) and 30,000 soil-estimation areas, against
// GDAL: ST_Area(ST_Intersection(...)) of the same rings in a GeoPackage, parcels joined to
// the areas through its R-tree, written as CSV. Both run in turns (KATAVO_BENCH_RUNDEN,
// default 3) as their own processes under /usr/bin/time; the best time and the peak memory
// of each are compared. Targets: GDAL time / our time >= 1, our memory <= 3 x GDAL's.
// KATAVO_BENCH_GROESSE scales the counts (1 = the sizes above).
#include "common/global.h"
#include "common/meldung.h"
#include "database/dao.h"
#include "database/nasdb.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The program generates one set of rings and writes each of them twice, into a working database
// for our computation and into CSV files that ogr2ogr turns into a GeoPackage for the peer. Called
// without arguments it generates, then starts itself with --lauf on a fresh copy of the database
// and ogr2ogr on the GeoPackage, in turns. The child reports its own computing time on stdout,
// while the peak memory of both comes from /usr/bin/time. E0 and N0 are the south-west corner from
// which all shapes are placed.
constexpr double E0 = 400000, N0 = 5712000;

struct Zufall
{
    // The fixed start value makes the data the same in every run. All draws share this one state,
    // so an added or removed call shifts every shape that follows it.
    std::uint64_t s = 4711;
    double Gleich(double a, double b)
    {
        // The multiplication wraps modulo 2^64, which is well defined for unsigned numbers. The
        // upper 53 bits divided by 2^53 give a fraction from 0 to just below 1, as fine as a
        // double can hold.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return a + (b - a) * static_cast<double>(s >> 11) / 9007199254740992.0;
    }
};

// Three decimals for both outputs, so that the database and the peer receive the same digits and
// intersect the same shapes.
QString Z(double v) { return QString::number(v, 'f', 3); }

// A ring as coordinate text and as WKT.
struct Ring
{
    // The ring must be closed, its first point repeated at the end, because neither output adds
    // that point and WKT requires it. Viereck and Band both see to it.
    std::vector<std::pair<double, double>> p;
    QString Text() const
    {
        // The points follow each other with blanks only: (1,2),(3,4) becomes "1.000 2.000 3.000
        // 4.000". Wkt puts a comma between the points instead.
        QStringList t;
        for (const auto& [e, n] : p)
            t << Z(e) + QLatin1Char(' ') + Z(n);
        return t.join(QLatin1Char(' '));
    }
    QString Wkt() const
    {
        QStringList t;
        for (const auto& [e, n] : p)
            t << Z(e) + QLatin1Char(' ') + Z(n);
        return QStringLiteral("POLYGON((") + t.join(QStringLiteral(",")) + QStringLiteral("))");
    }
};

// The top edge has an extra point in its middle, raised by knick, which changes the area by b *
// knick / 2. With b = h = 30 and knick = 1 it is 915 instead of 900; with 0 the point lies on the
// straight edge.
Ring Viereck(double e, double n, double b, double h, double knick = 0)
{
    Ring r;
    r.p = {{e, n}, {e + b, n}, {e + b, n + h}, {e + b / 2, n + h + knick}, {e, n + h}, {e, n}};
    return r;
}

// A winding band from west to east (a river) of the given width.
Ring Band(Zufall& z, double e, double n, double länge, double breite)
{
    // The axis has a point every 50 m, both ends included: 3000 m give 61 points and a ring of 2 *
    // 61 + 1 = 123. The sine bends it by up to 20 m, the random part by up to 2 m more.
    std::vector<std::pair<double, double>> achse;
    for (double x = 0; x <= länge; x += 50)
        achse.emplace_back(e + x, n + 20 * std::sin(x / 300.0) + z.Gleich(-2, 2));
    Ring r;
    // The southern bank runs along the axis and the northern one back, so the outline goes round
    // the band instead of crossing it. The width is measured north to south, and the values are
    // rounded to the three decimals that Z writes.
    for (const auto& [x, y] : achse)
        r.p.emplace_back(std::round(x * 1000) / 1000, std::round((y - breite / 2) * 1000) / 1000);
    for (auto it = achse.rbegin(); it != achse.rend(); ++it)
        r.p.emplace_back(std::round(it->first * 1000) / 1000, std::round((it->second + breite / 2) * 1000) / 1000);
    r.p.push_back(r.p.front());
    return r;
}

// Fills the database at db_pfad and p.csv and f.csv in ordner with the same rings. größe scales
// the number of shapes, not their dimensions.
void Erzeugen(const QString& db_pfad, const QString& ordner, double größe)
{
    Datenbank db;
    DAO_CreateDB(db, db_pfad, Quellordner("/config/ALKIS_Knoten.dat"));
    db = Datenbank::Öffnen(db_pfad);
    db.Arbeitsmodus();
    // One transaction for all rows; otherwise each insert would be committed to disk by itself,
    // far too slow for some 190,000 of them.
    db.Ausführen(QStringLiteral("BEGIN"));
    QFile pCsv(ordner + QStringLiteral("/p.csv")), fCsv(ordner + QStringLiteral("/f.csv"));
    pCsv.open(QIODevice::WriteOnly);
    fCsv.open(QIODevice::WriteOnly);
    pCsv.write("fkz,wkt\n");
    fCsv.write("klasse,wkt\n");
    Zufall z;

    // The root goes on both sides so that the count grows in step with größe: 1 gives 400 x 250 =
    // 100,000 parcels on 12,000 m x 7,500 m, 0.25 gives 200 x 125 = 25,000.
    const int spalten = static_cast<int>(400 * std::sqrt(größe)), zeilen = static_cast<int>(250 * std::sqrt(größe));
    const double breite = spalten * 30.0, höhe = zeilen * 30.0;
    Anweisung flst = db.Vorbereiten(QStringLiteral(
        "INSERT INTO \"AX_Flurstueck\" (\"id\", \"flurstueckskennzeichen\", \"amtlicheFlaeche\", \"gml:exterior\", "
        "\"gml:interior\", \"gml:Arc\") VALUES (?1, ?2, ?3, ?4, '', '')"));
    int nr = 0;
    for (int i = 0; i < spalten; ++i)
        for (int j = 0; j < zeilen; ++j) {
            // The random bend reaches into the parcel to the north or leaves a gap before it, by
            // at most 15 m², since that parcel's lower edge stays straight.
            const Ring r = Viereck(E0 + 30 * i, N0 + 30 * j, 30, 30, std::round(z.Gleich(-1, 1) * 1000) / 1000);
            // The statement is prepared once and has to be reset before new values can be bound
            // for the next row.
            flst.Zurücksetzen();
            flst.Binden(1, QStringLiteral("F%1").arg(++nr));
            // Padded with zeros to 20 digits, and written the same way to the CSV, so that a
            // parcel has the same key on both sides.
            flst.Binden(2, QStringLiteral("%1").arg(nr, 20, 10, QLatin1Char('0')));
            // The official area stays 900 although the bend changes the computed one, so the two
            // differ for most parcels.
            flst.Binden(3, QStringLiteral("900"));
            flst.Binden(4, r.Text());
            flst.Ausführen();
            pCsv.write((QStringLiteral("%1,\"").arg(nr, 20, 10, QLatin1Char('0')) + r.Wkt() + QStringLiteral("\"\n")).toUtf8());
        }

    // Writes one area to its class table and to f.csv. The counter nr goes on from the parcels, so
    // no number occurs twice. The statement is prepared anew on each call because table and column
    // names cannot be bound as parameters.
    auto fläche = [&](const QString& klasse, const Ring& r, const QString& attr, const QString& wert) {
        Anweisung a = db.Vorbereiten(QStringLiteral("INSERT INTO ") + Bezeichner(klasse) + QStringLiteral(" (\"id\", ") +
                                     Bezeichner(attr) + QStringLiteral(", \"gml:exterior\", \"gml:interior\", \"gml:Arc\") "
                                                                       "VALUES (?1, ?2, ?3, '', '')"));
        a.Binden(1, QStringLiteral("A%1").arg(++nr));
        a.Binden(2, wert);
        a.Binden(3, r.Text());
        a.Ausführen();
        fCsv.write((klasse + QStringLiteral(",\"") + r.Wkt() + QStringLiteral("\"\n")).toUtf8());
    };
    // Land-use blocks on a 40 m grid shifted against the parcels, in two classes.
    const QStringList klassen = {"AX_Landwirtschaft", "AX_Wald"};
    // k runs on over all columns and alternates the two classes. At size 1 there are 300 x 188
    // blocks, 56,400, and each overlaps its northern neighbour by 40 m² because of the bend of 2
    // m.
    int k = 0;
    for (double e = E0 + 7; e < E0 + breite; e += 40)
        for (double n = N0 + 11; n < N0 + höhe; n += 40, ++k) {
            fläche(klassen[k % 2], Viereck(e, n, 40, 40, 2), QStringLiteral("vegetationsmerkmal"), QStringLiteral("1300"));
        }
    // Long roads (north-south, 1.5 km) and rivers (west-east, winding).
    for (int s = 0; s < static_cast<int>(2000 * größe); ++s) {
        // The range ends 1500 m below the northern edge so that a road stays within the parcels.
        // That needs a grid higher than 1500 m, thus a size above 0.04.
        const double e = E0 + z.Gleich(0, breite - 10), n = N0 + z.Gleich(0, höhe - 1500);
        Ring r = Viereck(std::round(e), std::round(n), 8, 1500);
        fläche(QStringLiteral("AX_Strassenverkehr"), r, QStringLiteral("funktion"), QStringLiteral("2311"));
    }
    for (int s = 0; s < static_cast<int>(400 * größe); ++s) {
        // A river needs 3000 m of width. Below a size of 0.0625 the grid is narrower, the upper
        // bound turns negative and the rivers start west of the parcels.
        const double e = E0 + z.Gleich(0, breite - 3000), n = N0 + z.Gleich(100, höhe - 100);
        fläche(QStringLiteral("AX_Fliessgewaesser"), Band(z, std::round(e), std::round(n), 3000, 12),
               QStringLiteral("funktion"), QStringLiteral("8200"));
    }
    // Soil estimation on a 55 m grid.
    for (double e = E0 + 3; e < E0 + breite; e += 55)
        for (double n = N0 + 5; n < N0 + höhe; n += 55)
            fläche(QStringLiteral("AX_Bodenschaetzung"), Viereck(e, n, 55, 55), QStringLiteral("kulturart"),
                   QStringLiteral("1000"));
    // Commit and close come before the return, since main then copies the database file and
    // ogr2ogr reads the CSV files; all of them must be complete on disk by then.
    db.Ausführen(QStringLiteral("COMMIT"));
    db.Schließen();
    pCsv.close();
    fCsv.close();
}

// One run of ours on a copy (child process): prints its seconds.
int Lauf(const QString& pfad)
{
    // The service takes over the object through the unique_ptr, so d must not be deleted here.
    AufzeichnenderMeldungsDienst* d = new AufzeichnenderMeldungsDienst;
    MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst>(d));
    ALKISDatenbank = Datenbank::Öffnen(pfad);
    ALKISDatenbank.Arbeitsmodus();
    // The working folder is the one that holds the copy, with the slash at the end.
    tempArbeitsverzeichnis = QFileInfo(pfad).absolutePath() + QLatin1Char('/');
    ProgrammOrdner = Quellordner();
    // These switches and the globals after them are the input of the computation besides the
    // database, so they have to be set before Flächenverschneidung is called.
    auto& f = ZusammenstellungFenster();
    f.chkMitNaBerechnung = 1;
    f.chkMitFlächenAnpassung = 1;   // the area check and adjustment belong to the run
    f.chkSVGlöschen = 1;
    f.chkWriteAlkisProtokolldatei = 1;
    ALKISNaBerechnen = true;
    PrüffelderAnlegen = true;
    EPSG.clear();
    // The catalogue is read before the clock starts, and so are the program start and the opening
    // of the database; only the computation counts as our time.
    const QString kat = [] {
        QFile k(Quellordner("/config/ALKIS_Nutzungsart.dat"));
        k.open(QIODevice::ReadOnly);
        return QString::fromLatin1(k.readAll());
    }();
    QElapsedTimer uhr;
    uhr.start();
    Flächenverschneidung(0.005, kat);
    // The parent takes the last line of stdout as the time, so nothing may be printed after it.
    std::printf("%.3f\n", uhr.elapsed() / 1000.0);
    ALKISDatenbank.Schließen();
    return 0;
}

struct Messung
{
    double sekunden = 0;
    long kb = 0;
};

// Runs a command under /usr/bin/time and waits for its end without a limit. With eigeneZeit the
// seconds are those the child printed; otherwise they are the wall clock, process start included,
// as for ogr2ogr.
Messung Zeitmessen(const QStringList& argumente, bool eigeneZeit)
{
    QProcess p;
    QElapsedTimer uhr;
    uhr.start();
    // %M is the peak resident memory in kilobytes. time writes it to stderr, after whatever the
    // command itself has written there.
    p.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("KB %M")} + argumente);
    p.waitForFinished(-1);
    Messung m;
    m.sekunden = uhr.elapsed() / 1000.0;
    const QString fehler = QString::fromUtf8(p.readAllStandardError());
    // The prefix picks the figure out from the command's own messages. If no such line comes, kb
    // stays 0.
    for (const QString& z : fehler.split(QLatin1Char('\n')))
        if (z.startsWith(QStringLiteral("KB ")))
            m.kb = z.mid(3).toLong();
    // Earlier output of the child is skipped by taking the last line; a line that is no number
    // reads as 0.
    if (eigeneZeit)
        m.sekunden = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().toDouble();
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The child role is checked first, so that a measuring run does not generate data again.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--lauf"))
        return Lauf(QString::fromLocal8Bit(argv[2]));
    // Only the data, for profiling one run: --erzeugen <folder> <size>.
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--erzeugen")) {
        Erzeugen(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/vorlage.sqlite"), QString::fromLocal8Bit(argv[2]),
                 QString::fromLocal8Bit(argv[3]).toDouble());
        return 0;
    }

    // The defaults apply only when a variable is unset; a set value that is no number reads as 0.
    const int runden = qEnvironmentVariableIsSet("KATAVO_BENCH_RUNDEN") ? qEnvironmentVariableIntValue("KATAVO_BENCH_RUNDEN") : 3;
    const double größe = qEnvironmentVariableIsSet("KATAVO_BENCH_GROESSE")
                             ? qEnvironmentVariable("KATAVO_BENCH_GROESSE").toDouble()
                             : 1.0;
    Testordner dir;
    const QString vorlage = dir.path() + QStringLiteral("/vorlage.sqlite");
    std::printf("generating...\n");
    // Without the flush the line could stay in the buffer through the long generation when the
    // output goes to a file or pipe.
    std::fflush(stdout);
    Erzeugen(vorlage, dir.path(), größe);
    const QString gpkg = dir.path() + QStringLiteral("/peer.gpkg");
    // The option makes the CSV driver read the column wkt as geometry. This call creates the
    // GeoPackage with the table p; the next one adds f with -update and therefore has to come
    // second.
    QProcess::execute(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GPKG"), gpkg, dir.path() + QStringLiteral("/p.csv"),
                                                  QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=wkt"),
                                                  QStringLiteral("-nln"), QStringLiteral("p")});
    QProcess::execute(QStringLiteral("ogr2ogr"), {QStringLiteral("-update"), gpkg, dir.path() + QStringLiteral("/f.csv"),
                                                  QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=wkt"),
                                                  QStringLiteral("-nln"), QStringLiteral("f")});
    // The R-tree compares only bounding boxes, so pairs whose boxes meet while the shapes do not
    // overlap still give a row. The names rtree_f_geom, geom and fid are those the GeoPackage
    // driver assigns by default, and they depend on the table name f.
    const QString sql = QStringLiteral(
        "SELECT p.fkz, f.klasse, ST_Area(ST_Intersection(p.geom, f.geom)) AS a FROM p "
        "JOIN rtree_f_geom r ON r.minx <= ST_MaxX(p.geom) AND r.maxx >= ST_MinX(p.geom) "
        "AND r.miny <= ST_MaxY(p.geom) AND r.maxy >= ST_MinY(p.geom) JOIN f ON f.fid = r.id");

    // The times start high and the memory at 0, since the best time is a minimum and the peak a
    // maximum.
    Messung besteWir{1e300, 0}, besteGdal{1e300, 0};
    for (int i = 0; i < runden; ++i) {
        const QString kopie = dir.path() + QStringLiteral("/lauf.sqlite");
        // QFile::copy does not overwrite, so the old copy has to go first. Each round then starts
        // from the untouched template, whatever the previous run wrote into its copy.
        QFile::remove(kopie);
        QFile::copy(vorlage, kopie);
        // The computation runs in a process of its own because peak memory is counted per process
        // and would otherwise include the generation.
        const Messung wir = Zeitmessen({QCoreApplication::applicationFilePath(), QStringLiteral("--lauf"), kopie}, true);
        const QString aus = dir.path() + QStringLiteral("/peer.csv");
        QFile::remove(aus);
        const Messung gdal = Zeitmessen({QStringLiteral("ogr2ogr"), QStringLiteral("-f"), QStringLiteral("CSV"), aus, gpkg,
                                         QStringLiteral("-sql"), sql},
                                        false);
        std::printf("turn %d: ours %.2f s (%ld MB), GDAL %.2f s (%ld MB)\n", i + 1, wir.sekunden, wir.kb / 1024, gdal.sekunden,
                    gdal.kb / 1024);
        std::fflush(stdout);
        // The fastest turn counts for the time but the largest one for the memory, on both sides
        // alike.
        besteWir.sekunden = std::min(besteWir.sekunden, wir.sekunden);
        besteWir.kb = std::max(besteWir.kb, wir.kb);
        besteGdal.sekunden = std::min(besteGdal.sekunden, gdal.sekunden);
        besteGdal.kb = std::max(besteGdal.kb, gdal.kb);
    }
    // The peer's time is the numerator here, so larger is better: 12 s against our 8 s gives 1.50.
    std::printf("best: ours %.2f s, GDAL %.2f s; GDAL/ours = %.2f (target >= 1)\n", besteWir.sekunden, besteGdal.sekunden,
                besteGdal.sekunden / besteWir.sekunden);
    // Here ours is the numerator and smaller is better. The lower bound of 1 avoids a division by
    // zero when no memory figure was read for GDAL.
    std::printf("peak memory: ours %ld MB, GDAL %ld MB; ours/GDAL = %.2f (target <= 3)\n", besteWir.kb / 1024,
                besteGdal.kb / 1024, static_cast<double>(besteWir.kb) / std::max(1L, besteGdal.kb));
    return 0;
}
