// Reading a GRAFBAT file into the staging database against the sqlite3 shell. The program
// writes a file in the layout of the NAS export (1 M points with attribute lines, 1.5 M
// lines of which 5 % arcs, 200 k texts, 150 k hatches of 8 positions; KATAVO_BENCH_FAKTOR
// scales the counts) and the same rows as CSV files. Then, each in a child process of its
// own, GGVis reads the file, and the sqlite3 shell imports the CSV files into tables of the
// same layout, builds the same indexes and resolves the line ends with one UPDATE ... FROM.
// Prints both times and peak memory sizes and the ratio of the times (target <= 1.5), and
// the peak memory of the reader at 1/8 of the size against the full size (target <= 1.25).
// The default counts give a file of about 300 MB; KATAVO_BENCH_FAKTOR=3.4 about 1 GB.
// KATAVO_BENCH_ORDNER names the folder for the generated files (default: the temp folder).
#include "common/zahl.h"
#include "database/dao.h"
#include "exchange/ggvis.h"
#include "exchange/grafbat_datei.h"
#include "exchange/grafbat_zeilen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// Fixed notation with three decimals and a point, whatever the locale, so the file and the CSV
// carry identical text.
QString Zahl(double v) { return QString::number(v, 'f', 3); }

// Writes the GRAFBAT file and the CSV files of the same rows.
void Erzeugen(const QString& ordner, double faktor)
{
    // Fractions are cut off. Each hatch has eight positions, so 150,000 hatches give 1.2 million
    // rows in sch.csv.
    const qint64 punkte = qint64(1000000 * faktor), linien = qint64(1500000 * faktor), texte = qint64(200000 * faktor),
                 schraffuren = qint64(150000 * faktor);
    GrafbatDatei out;
    if (!out.Öffnen(ordner + QStringLiteral("/daten.out"))) {
        std::fprintf(stderr, "%s\n", qPrintable(out.Fehler()));
        std::exit(1);
    }
    // The names are the ones the import script reads. The files are closed when the function
    // returns, which is before main starts the shell.
    QFile pk(ordner + QStringLiteral("/pk.csv")), li(ordner + QStringLiteral("/li.csv")),
        te(ordner + QStringLiteral("/te.csv")), sch(ordner + QStringLiteral("/sch.csv"));
    for (QFile* f : {&pk, &li, &te, &sch})
        if (!f->open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "%s\n", qPrintable(f->errorString()));
            std::exit(1);
        }
    QByteArray puffer;
    // Puts each field in quotation marks without doubling marks inside it, so a field must not
    // contain any. An empty field is written as an empty pair of marks and arrives in the table as
    // empty text, not as NULL.
    auto csv = [&](QFile& f, const QStringList& felder) {
        puffer.clear();
        for (qsizetype i = 0; i < felder.size(); ++i) {
            if (i)
                puffer += ',';
            puffer += '"' + felder[i].toUtf8() + '"';
        }
        puffer += '\n';
        f.write(puffer);
    };
    // The head, sheet, system and attribute definition records come before the first data record.
    out.Zeilen(GrafbatKopfNAS(QStringLiteral("Katavo V1.0 (1)"), QStringLiteral("13.12.2026"), QStringLiteral("08:00:00")));
    out.Zeile(GrafbatBLATT(QStringLiteral("zvautneu.art"), QStringLiteral("zvautal.sym"), QStringLiteral("plotter.ins"),
                           QStringLiteral("ZVAUTneu.mde"), 500, true, QStringLiteral("g_color.ins")));
    out.Zeile(GrafbatSYSTEM(QStringLiteral("BB:ETRS89_UTM33,proj=utm,zone=33,ellps=GRS80,units=m,no_defs")));
    out.Zeile(GrafbatDDEFPunkt());
    out.Zeile(GrafbatDARTPunkt());
    const QString punktCode = QStringLiteral("0052.8118");
    // Rows of 100,000 places. For i = 100001, y is 33400000.731 and x is 5800000 + 13.17 + 6 *
    // 0.113 = 5800013.848. The part after the 33 stays below 473100 and so always has six digits.
    auto y = [](qint64 i) { return QStringLiteral("33") + Zahl(400000.0 + double(i % 100000) * 0.731); };
    auto x = [](qint64 i) { return Zahl(5800000.0 + double(i / 100000) * 13.17 + double(i % 7) * 0.113); };
    for (qint64 i = 1; i <= punkte; ++i) {
        const QString n = QString::number(i), yy = y(i), xx = x(i);
        // Seven leading fields and 17 empty ones make up a record of 24 fields.
        QStringList f = {n, punktCode, yy, xx, QString(), QStringLiteral("0"), QStringLiteral("0")};
        for (int k = 0; k < 17; ++k)
            f << QString();
        out.Zeile(GrafbatSatz(QStringLiteral("PK"), i, f));
        out.Zeile(GrafbatDA(1, {QStringLiteral("1000"), QStringLiteral("DENW36AL") + n, QString(), QStringLiteral("1100"),
                                QStringLiteral("100"), QStringLiteral(" ")}));
        // The order is that of the columns of GGPK. The sixth field joins y and x with a semicolon
        // after each and leaves the height after the last one empty; the UPDATE later copies it to
        // the line ends.
        csv(pk, {n, n, punktCode, yy, xx, yy + QLatin1Char(';') + xx + QLatin1Char(';'), QString()});
    }
    for (qint64 i = 1; i <= linien; ++i) {
        const qint64 a = (i * 7919) % punkte + 1, b = (i * 104729) % punkte + 1;
        const bool bogen = i % 20 == 0;
        // Only every twentieth line passes a radius and a direction. The radii run from 25.5 to
        // 105.5 in steps of 20, and the direction changes from one arc to the next.
        out.Zeile(bogen ? GrafbatLinie(i, a, b, QStringLiteral("0001.0233"), 25.5 + double(i % 100), i % 40 ? 1 : -1)
                        : GrafbatLinie(i, a, b, QStringLiteral("0001.0233")));
        // Six fields, as li_import expects them. Straight lines leave radius and direction empty.
        csv(li, {QString::number(i), QString::number(a), QString::number(b), QStringLiteral("0001.0233"),
                 bogen ? ZahlText(25.5 + double(i % 100)) : QString(),
                 bogen ? (i % 40 ? QStringLiteral("1.000") : QStringLiteral("-1.000")) : QString()});
    }
    for (qint64 i = 1; i <= texte; ++i) {
        // Text 5007 reads Flurstück 7/2 and sits at the place of number 15021.
        const QString yy = y(i * 3), xx = x(i * 3), t = QStringLiteral("Flurstück %1/%2").arg(i % 5000).arg(i % 7);
        out.Zeile(QStringLiteral("* Text AX_Flurstueck"));
        out.Zeile(GrafbatSatz(QStringLiteral("TE"), i,
                              {QString(), QStringLiteral("0001.0300"), yy, xx, yy, xx, QStringLiteral("100"),
                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("0"), QString(),
                               QStringLiteral("0"), QString(), QString(), QString(), QString(), QString(), QString()}));
        out.Zeile(GrafbatTX(1, t));
        // The second field is the position of the text line. It is 1 throughout, as each text has
        // a single TX record.
        csv(te, {QString::number(i), QStringLiteral("1"), QStringLiteral("0001.0300"), yy, xx, yy + QLatin1Char(';') + xx, t});
    }
    for (qint64 i = 1; i <= schraffuren; ++i) {
        out.Zeile(QStringLiteral("* Schraffur AX_Gebaeude"));
        out.Zeile(GrafbatSchraffur(i, QStringLiteral("0001.1300"), QStringLiteral("2"), QStringLiteral("50"), QStringLiteral("11")));
        for (int k = 1; k <= 8; ++k) {
            // Hatch i uses the places i * 8 + 1 to i * 8 + 8, so hatch 1 takes 9 to 16 and hatch 2
            // goes on at 17. No two hatches share a place number.
            const QString yy = y(i * 8 + k), xx = x(i * 8 + k);
            out.Zeile(GrafbatPOS(i, yy, xx));
            // One CSV row per position, each repeating the attributes of the hatch, since GGSCH
            // has no separate table for them.
            csv(sch, {QString::number(i), QString::number(k), QStringLiteral("0001.1300"), QStringLiteral("2"),
                      QStringLiteral("50"), QStringLiteral("11"), yy, xx, yy + QLatin1Char(';') + xx});
        }
    }
    out.Zeile(QStringLiteral("*"));
    // The file has to be completed before a child reads it. A failure ends the program, so no
    // timing is taken on a partial file.
    if (!out.Abschließen()) {
        std::fprintf(stderr, "%s\n", qPrintable(out.Fehler()));
        std::exit(1);
    }
}

// Writes the script for the peer. Its order matters: tables first, then the import, then the
// indexes, then the UPDATE. Indexes built after the import are not maintained row by row, and the
// UPDATE needs the one on GGPK.PK to find the points without scanning the table for each line.
void SkriptSchreiben(const QString& ordner)
{
    // All columns are text with the NOCASE collation. The indexes inherit it, so the comparison of
    // PK with PK1 and PK2 can use them.
    auto tabelle = [](const char* name, const char* felder) {
        QStringList s;
        for (const QString& f : QString::fromLatin1(felder).split(QLatin1Char(',')))
            s << QStringLiteral("\"%1\" VARCHAR(255) COLLATE NOCASE").arg(f);
        return QStringLiteral("CREATE TABLE \"%1\" (%2);\n").arg(QString::fromLatin1(name), s.join(QStringLiteral(", ")));
    };
    // These settings spare the shell waiting for the disk and keep the rollback journal in memory.
    // A negative cache size counts in KiB, so -65536 means 64 MiB.
    QString s = QStringLiteral("PRAGMA synchronous = OFF;\nPRAGMA journal_mode = MEMORY;\nPRAGMA cache_size = -65536;\n");
    // The import assigns fields by position, so the column order here has to match the order in
    // which Erzeugen writes them.
    s += tabelle("GGPK", "PK,Nr,EbeneArt,Y,X,YXH,H");
    s += tabelle("GGLI", "LI,PK1,PK2,EbeneArt,Radius,Richtung,PK1yx,PK2yx,PK1y,PK1x,PK2y,PK2x");
    s += tabelle("GGTE", "TE,TXPos,EbeneArt,Y,X,YX,TX");
    s += tabelle("GGSCH", "SCH,SCHPos,EbeneArt,Abstand,Winkel,Typ,Y,X,YX");
    // The CSV of the lines has the six read fields; a view takes them into the wider table.
    s += QStringLiteral("CREATE VIEW li_import AS SELECT LI, PK1, PK2, EbeneArt, Radius, Richtung FROM GGLI;\n");
    // A view cannot take rows by itself; the trigger passes each imported row on to GGLI. The six
    // end columns are not named and stay NULL until the UPDATE fills them.
    s += QStringLiteral("CREATE TRIGGER li_ins INSTEAD OF INSERT ON li_import BEGIN INSERT INTO GGLI (LI, PK1, PK2, "
                        "EbeneArt, Radius, Richtung) VALUES (NEW.LI, NEW.PK1, NEW.PK2, NEW.EbeneArt, NEW.Radius, "
                        "NEW.Richtung); END;\n");
    // The targets exist already, so the shell takes the first line of each file as data. The CSV
    // files therefore have no heading line.
    s += QStringLiteral(".mode csv\n.import %1/pk.csv GGPK\n.import %1/li.csv li_import\n.import %1/te.csv GGTE\n"
                        ".import %1/sch.csv GGSCH\n").arg(ordner);
    s += QStringLiteral("CREATE INDEX \"GGPK.PK\" ON GGPK (PK);\nCREATE INDEX \"GGPK.NR\" ON GGPK (Nr);\n"
                        "CREATE INDEX \"GGLI.LI\" ON GGLI (LI);\n");
    // Joins both ends at once, so a line is filled only if both of its points are found. Otherwise
    // all six columns stay NULL and the line counts as open in Zählung.
    s += QStringLiteral("UPDATE GGLI SET PK1y = a.Y, PK1x = a.X, PK1yx = a.YXH, PK2y = b.Y, PK2x = b.X, PK2yx = b.YXH "
                        "FROM GGPK AS a, GGPK AS b WHERE a.PK = GGLI.PK1 AND b.PK = GGLI.PK2;\n");
    QFile f(ordner + QStringLiteral("/import.sql"));
    if (!f.open(QIODevice::WriteOnly) || f.write(s.toUtf8()) < 0)
        std::exit(1);
}

}  // namespace

namespace {

// Opens and closes the database for each query, so Zählung does this five times. It runs after the
// measured children and does not affect their times.
qint64 Wert(const QString& db, const char* sql)
{
    Datenbank d = Datenbank::Öffnen(db, true);
    const qint64 n = d.Einzelwert(QString::fromLatin1(sql)).Ganzzahl();
    d.Schließen();
    return n;
}

// Runs the same queries on either database, so both need the same table and column names. Equal
// output shows that the reader and the shell loaded the same number of rows and resolved the same
// number of ends.
QString Zählung(const QString& db)
{
    return QStringLiteral("GGPK %1, GGLI %2, GGTE %3, GGSCH %4, offene Enden %5")
        .arg(Wert(db, "SELECT count(*) FROM GGPK"))
        .arg(Wert(db, "SELECT count(*) FROM GGLI"))
        .arg(Wert(db, "SELECT count(*) FROM GGTE"))
        .arg(Wert(db, "SELECT count(*) FROM GGSCH"))
        .arg(Wert(db, "SELECT count(*) FROM GGLI WHERE PK1yx IS NULL OR PK2yx IS NULL"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arg = QCoreApplication::arguments();
    // Child mode, left before any data is generated. GGVis reports success by an empty text, which
    // is turned into an exit code for the parent.
    if (arg.size() == 4 && arg[1] == QLatin1String("--lesen")) {
        const QString fehler = GGVis(arg[2], arg[3]);
        if (!fehler.isEmpty()) {
            std::fprintf(stderr, "Fehler: [%s]\n", qPrintable(fehler));
            return 1;
        }
        return 0;
    }
    const double faktor = qEnvironmentVariableIsSet("KATAVO_BENCH_FAKTOR")
                              ? qEnvironmentVariable("KATAVO_BENCH_FAKTOR").toDouble()
                              : 1.0;
    Testordner dir(qEnvironmentVariableIsSet("KATAVO_BENCH_ORDNER")
                          ? qEnvironmentVariable("KATAVO_BENCH_ORDNER") + QStringLiteral("/grafbat-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/grafbat-XXXXXX"));
    // Both sizes use the same file names and so need a folder each.
    const QString voll = dir.filePath(QStringLiteral("voll")), achtel = dir.filePath(QStringLiteral("achtel"));
    QDir().mkpath(voll);
    QDir().mkpath(achtel);
    QElapsedTimer uhr;
    uhr.start();
    Erzeugen(voll, faktor);
    Erzeugen(achtel, faktor / 8);
    // Only the full size gets a script, because the shell runs at that size only.
    SkriptSchreiben(voll);
    std::printf("GRAFBAT-Datei: %.1f MB (erzeugt in %.1f s)\n", QFileInfo(voll + QStringLiteral("/daten.out")).size() / 1e6,
                uhr.nsecsElapsed() / 1e9);

    const QString selbst = QCoreApplication::applicationFilePath();
    const Lauf wir = Kind(selbst, {QStringLiteral("--lesen"), voll + QStringLiteral("/daten.out"), voll + QStringLiteral("/ggvis.sqlite")});
    // The shell gets just the database name as an argument and so takes its commands from standard
    // input, for which the path of the script is passed along.
    const Lauf shell = Kind(QStringLiteral("sqlite3"), {voll + QStringLiteral("/shell.sqlite")}, voll + QStringLiteral("/import.sql"));
    const Lauf klein = Kind(selbst, {QStringLiteral("--lesen"), achtel + QStringLiteral("/daten.out"), achtel + QStringLiteral("/ggvis.sqlite")});
    // Comes before the counts and ratios, which need finished databases and complete times.
    if (wir.code != 0 || shell.code != 0 || klein.code != 0) {
        std::fprintf(stderr, "Ein Lauf ist fehlgeschlagen (GGVis %d, sqlite3 %d, GGVis 1/8 %d)\n", wir.code, shell.code, klein.code);
        return 1;
    }
    std::printf("GGVis:   %s\n", qPrintable(Zählung(voll + QStringLiteral("/ggvis.sqlite"))));
    std::printf("sqlite3: %s\n", qPrintable(Zählung(voll + QStringLiteral("/shell.sqlite"))));
    std::printf("GGVis %.2f s, %ld MB Spitze; sqlite3 .import + UPDATE FROM %.2f s, %ld MB Spitze\n", wir.sekunden,
                wir.maxRssKb / 1024, shell.sekunden, shell.maxRssKb / 1024);
    std::printf("GGVis 1/8: %.2f s, %ld MB Spitze\n", klein.sekunden, klein.maxRssKb / 1024);
    // A value above 1 means that GGVis is slower: 6 s against 4 s gives 1.50, just within the
    // target.
    std::printf("Verhältnis Zeit GGVis/sqlite3: %.2f (Ziel <= 1.5)\n", wir.sekunden / shell.sekunden);
    // Eight times the data may raise the peak by a quarter at most, for example from 40 MB to 50
    // MB. A reader holding the whole file in memory would exceed that.
    std::printf("Verhältnis Spitze voll/(1/8): %.2f (Ziel <= 1.25)\n", double(wir.maxRssKb) / double(klein.maxRssKb));
    return 0;
}
