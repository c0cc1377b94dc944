// The point database against sqlite3 in one run:
// - importing 1,000,000 point lines (250,000 numbers, four rows each) against sqlite3's
//   .import into a staging table, one INSERT ... SELECT filling the 21 fields and three
//   CREATE INDEX (target ours/peer <= 1.5), and our peak memory at 10^6 lines against
//   250,000 lines (target <= 1.2);
// - 1,000 searches (find, history with both updates) against sqlite3 running the same
//   indexed statements from a script (target <= 3);
// - listing the 10^6 rows against sqlite3 printing the same query (target <= 2).
#include "bench_hilfe.h"
#include "pointdb/punktdb.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void Punktdatei(const QString& pfad, int zeilen)
{
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    bench::Zufall z;
    QByteArray puffer;
    const int nummern = zeilen / 4;
    for (int i = 0; i < zeilen; ++i) {
        const int nr = 100000 + (i % nummern);
        char zeile[128];
        const int n = std::snprintf(zeile, sizeof zeile, "%d HP 33%06u.%03u 58%05u.%03u %u.%03u\r\n", nr,
                                    300000 + z.Nächste() % 200000, z.Nächste() % 1000, z.Nächste() % 100000,
                                    z.Nächste() % 1000, 30 + z.Nächste() % 70, z.Nächste() % 1000);
        puffer.append(zeile, n);
        // Collects about 1 MiB per write; the write after the loop takes the rest.
        if (puffer.size() > (1 << 20)) {
            f.write(puffer);
            puffer.clear();
        }
    }
    f.write(puffer);
}

// The clock covers the start of sqlite3 as well as the script. Output goes to the null device
// unless a file is given, so printing to a terminal does not count against it. A failure gives -1,
// which makes the printed ratio negative.
double Peer(const QString& db, const QString& skript, const QString& ausgabe = QProcess::nullDevice())
{
    QProcess p;
    p.setProgram(QStringLiteral("sqlite3"));
    p.setArguments({db});
    p.setStandardInputFile(skript);
    p.setStandardOutputFile(ausgabe);
    QElapsedTimer t;
    t.start();
    p.start();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

void Schreiben(const QString& pfad, const QString& text)
{
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
}

// The peak memory of an import in a process of its own.
long ImportSpitze(const QString& ich, const QString& datei, const QString& ordner)
{
    // The child prints one number, or nothing when its import fails, which toLong turns into 0;
    // the ratio in main is guarded against that divisor.
    QProcess p;
    p.start(ich, {QStringLiteral("--import"), datei, ordner});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arg = app.arguments();
    // The child side of ImportSpitze. VmHWM is the highest resident size so far, so no other work
    // may run in this process before it is read.
    if (arg.size() == 4 && arg[1] == QLatin1String("--import")) {
        PunktZustand z;
        if (!QGIS_einlesen(z, arg[2], true, arg[3] + QLatin1Char('/')).ok)
            return 1;
        std::printf("%ld\n", bench::KiB("VmHWM:"));
        ArbeitskopienAufräumen(z);
        return 0;
    }
    Testordner tmp;
    const QString o = tmp.path() + QLatin1Char('/');
    const QString groß = o + QStringLiteral("million.pkt"), klein = o + QStringLiteral("viertel.pkt");
    Punktdatei(groß, 1000000);
    Punktdatei(klein, 250000);

    // Import.
    PunktZustand z;
    // z is kept to the end: the searches and the list work on the database file it names, so the
    // clean-up comes last.
    QElapsedTimer t;
    t.start();
    const PunktErgebnis e = QGIS_einlesen(z, groß, true, o);
    const double ours = double(t.nsecsElapsed()) / 1e9;
    if (!e.ok) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(e.meldung));
        return 1;
    }
    const QString peerDb = o + QStringLiteral("peer.sqlite");
    // sqlite3 first loads the raw lines into roh, split at blanks and CRLF into a to e, and then
    // fills the 21 fields with the indexes already in place. The '%20s' of printf looks like a
    // place marker to arg as well, but arg replaces the lowest number alone, here %1; a second arg
    // would eat it.
    Schreiben(o + QStringLiteral("import.sql"), QStringLiteral(
        "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;\n"
        "CREATE TABLE roh(a,b,c,d,e);\n"
        ".mode csv\n.separator \" \" \"\\r\\n\"\n.import '%1' roh\n"
        "CREATE TABLE QGIS(rev_pnr TEXT, jahr DATETIME, folge TEXT, linientyp TEXT, linienname TEXT, pnr TEXT,"
        " rw TEXT, hw TEXT, dhhn92 TEXT, diff TEXT, messtyp TEXT, zustand TEXT, the_geom TEXT, zeitstempel DATETIME,"
        " vat TEXT, diff_Hoehe TEXT, y_utm TEXT, x_utm TEXT, lfdNr_rev_pnr INTEGER, NrDummy TEXT, link BOOLEAN);\n"
        "CREATE INDEX rev_pnr ON QGIS(rev_pnr); CREATE INDEX y_utm ON QGIS(y_utm); CREATE INDEX x_utm ON QGIS(x_utm);\n"
        "BEGIN;\n"
        "INSERT INTO QGIS SELECT a, date('now'), NULL, '', '', '', '', '', e, NULL, '', '', '', date('now'), b,"
        " '0.0000', c, d, 1, printf('%20s', a), NULL FROM roh;\n"
        "COMMIT;\n").arg(groß));
    const double peer = Peer(peerDb, o + QStringLiteral("import.sql"));
    std::printf("import 1e6 lines: ours %.2f s, sqlite3 %.2f s, ratio %.2f (target <= 1.5)\n", ours, peer, ours / peer);

    const QString ich = QCoreApplication::applicationFilePath();
    const long spitzeGroß = ImportSpitze(ich, groß, tmp.path()), spitzeKlein = ImportSpitze(ich, klein, tmp.path());
    std::printf("peak memory: 1e6 lines %ld KiB, 250000 lines %ld KiB, ratio %.2f (target <= 1.2)\n", spitzeGroß,
                spitzeKlein, spitzeKlein > 0 ? double(spitzeGroß) / spitzeKlein : 0.0);

    // Searches: find, history, both updates, for 1,000 numbers.
    const QString db = z.QGISDatenbankDatei;
    QString skript;
    t.restart();
    for (int i = 0; i < 1000; ++i) {
        // Steps of 211 spread the numbers over the table; the last is 100000 + 999 * 211 = 310789,
        // still below 350000, so each one exists with four rows.
        const QString nr = QString::number(100000 + i * 211);
        PunktSuchen(db, nr);
        HöhenHistorie(db, nr);
        // char(1114111) is the highest code point, so the range up to it lets the index find the
        // values that begin with the number. The history stands twice because the updates between
        // change diff_Hoehe. Building this text falls within our clock.
        skript += QStringLiteral(
            "SELECT * FROM QGIS WHERE rev_pnr >= '%1' AND rev_pnr < '%1' || char(1114111) AND substr(rev_pnr,1,length('%1'))='%1' ORDER BY NrDummy, jahr;\n"
            "SELECT rev_pnr, jahr, dhhn92, diff_Hoehe, rw, hw FROM QGIS WHERE rev_pnr='%1' ORDER BY jahr DESC;\n"
            "BEGIN; UPDATE QGIS SET diff_Hoehe = dhhn92 - (SELECT dhhn92 FROM QGIS WHERE rev_pnr='%1' ORDER BY jahr DESC LIMIT 1) WHERE rev_pnr='%1';\n"
            "UPDATE QGIS SET diff_Hoehe = printf('%.4f', diff_Hoehe) WHERE rev_pnr='%1'; COMMIT;\n"
            "SELECT rev_pnr, jahr, dhhn92, diff_Hoehe, rw, hw FROM QGIS WHERE rev_pnr='%1' ORDER BY jahr DESC;\n").arg(nr);
    }
    const double oursSuche = double(t.nsecsElapsed()) / 1e9;
    Schreiben(o + QStringLiteral("suche.sql"), skript);
    // Runs on our own database after our searches, so both sides work on the same table and
    // indexes.
    const double peerSuche = Peer(db, o + QStringLiteral("suche.sql"));
    std::printf("1000 searches: ours %.2f s, sqlite3 %.2f s, ratio %.2f (target <= 3)\n", oursSuche, peerSuche,
                oursSuche / peerSuche);

    // The list of all rows.
    PunktListe liste;
    t.restart();
    QGIS_öffnen(db, QStringLiteral("QGIS"), false, &liste);
    const double oursListe = double(t.nsecsElapsed()) / 1e9;
    Schreiben(o + QStringLiteral("liste.sql"), QStringLiteral("SELECT * FROM \"QGIS\" ORDER BY rev_pnr, NrDummy, jahr;\n"));
    // Here the output goes to a file, so sqlite3's time includes writing the rows out, while ours
    // ends with the return of QGIS_öffnen.
    const double peerListe = Peer(db, o + QStringLiteral("liste.sql"), o + QStringLiteral("liste.txt"));
    std::printf("list of %zu rows: ours %.2f s, sqlite3 %.2f s, ratio %.2f (target <= 2)\n", liste.zeilen.size(),
                oursListe, peerListe, oursListe / peerListe);
    ArbeitskopienAufräumen(z);
    return 0;
}
