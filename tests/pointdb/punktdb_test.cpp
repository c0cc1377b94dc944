/*
 * Runs point files and SQL files through import into SQLite working copies, then through append,
 * search, deletion, document links, coordinate fill, copying and export. PunktZustand carries the
 * path of the current database from one call to the next, and a further import replaces that path,
 * so tests keep the old one in a local when they compare two databases. Results are read back with
 * the external programs sqlite3, ogrinfo and cs2cs, which must be installed, so that the code
 * under test does not confirm itself. The remaining tests cover the plain rules for numbers,
 * zones, names and map scale, and the line reader.
 */
#include "pointdb/punktdb.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDaten = Testdaten("/pointdb/");

// sqlite3 reads the database back; the answer's lines.
QStringList Sqlite(const QString& db, const QString& sql)
{
    // SkipEmptyParts drops blank output lines, so a row whose single selected column is empty
    // disappears from the answer, while a row of several columns keeps its separators. Error text
    // goes to another channel and is not returned: a failed statement looks like an empty answer.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), db, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own folder
// and a fresh PunktZustand. ordner() ends in a slash because file names are appended to it
// directly.
class PunktDb : public ::testing::Test
{
protected:
    Testordner tmp;
    PunktZustand z;
    QString ordner() const { return tmp.path() + QLatin1Char('/'); }
};

}  // namespace

TEST(PunktRegeln, Zahlformate)
{
    struct Fall { const char* wert; const char* muster; const char* erwartet; };
    // The pattern sets the decimals and whether a leading zero is shown: 0.5 gives .500 with
    // ".000" but 0.500 with "0.000". A decimal comma is read like a point, 0,0004 rounds to 0.000,
    // and text that is no number comes back unchanged.
    const Fall fälle[] = {
        {"0.5", ".000", ".500"},   {"391390.7", ".000", "391390.700"}, {"0.5", "0.000", "0.500"},
        {"100", "0.0000", "100.0000"}, {"-2,5", "0.000", "-2.500"}, {"0,0004", "0.000", "0.000"},
        {"abc", "0.000", "abc"},   {"", "0.000", ""},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(PunktZahlFormat(QString::fromUtf8(f.wert), QString::fromUtf8(f.muster)), QString::fromUtf8(f.erwartet))
            << f.wert << " " << f.muster;
    EXPECT_EQ(NrDummy(QStringLiteral("9")), QString(19, QLatin1Char(' ')) + QStringLiteral("9"));
    // Compared as plain text, "9" would sort after "12". Padding with blanks on the left to 20
    // characters makes the text order follow the numeric order.
    EXPECT_LT(NrDummy(QStringLiteral("9")), NrDummy(QStringLiteral("12")));
    EXPECT_EQ(NrDummy(QStringLiteral("1001")).size(), 20);
}

TEST(PunktRegeln, ZonenPrüfungUndSqlTeilung)
{
    // The results differ by case: 33391390.731 with its zone prefix gives 0, the same easting
    // without it gives 1, a value starting with 5 gives 2, and text without a number gives -1.
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("33391390.731")), 0);
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("391390.731")), 1);
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("5391482.398")), 2);
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("4391482.398")), 0);   // only the first digit counts
    // Beyond the 64-bit range the digits count as well.
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("5E20")), 2);
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("3339150000000000000000")), 0);
    EXPECT_EQ(ZonenPrüfung(QString()), -1);
    EXPECT_EQ(ZonenPrüfung(QStringLiteral("abc")), -1);

    // The comma between the quotes does not split the value. Blanks and the tab around a value are
    // removed, but the quotes themselves stay.
    const QStringList v = SqlWerteTeilen(QStringLiteral("'a', 'gut, gesichert' ,\t3"));
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[1], QStringLiteral("'gut, gesichert'"));
    EXPECT_EQ(v[2], QStringLiteral("3"));
}

TEST(PunktRegeln, UnterordnerUndDokumente)
{
    // With true, a last folder Yldren is exchanged for Zorvak, and a path already ending in Zorvak
    // stays as it is. With false, Yldren is appended to /daten.
    EXPECT_EQ(UnterordnerRegel(QStringLiteral("/daten/Yldren"), true), QStringLiteral("/daten/Zorvak"));
    EXPECT_EQ(UnterordnerRegel(QStringLiteral("/daten"), false), QStringLiteral("/daten/Yldren"));
    EXPECT_EQ(UnterordnerRegel(QStringLiteral("/daten/Zorvak"), true), QStringLiteral("/daten/Zorvak"));

    // The ending is matched regardless of case and must close the name, so 4712.PDF is found and
    // 4713.pdf.bak is not. The name comes back as the listing spells it.
    const QStringList listing = {QStringLiteral("4711.pdf"), QStringLiteral("4712.PDF"), QStringLiteral("4713.pdf.bak")};
    EXPECT_EQ(PunktDokument(listing, QStringLiteral("4712")), QStringLiteral("4712.PDF"));
    EXPECT_TRUE(PunktDokument(listing, QStringLiteral("4713")).isEmpty());
    EXPECT_TRUE(PunktDokument(listing, QStringLiteral("../4711")).isEmpty());
    EXPECT_TRUE(PunktDokumentPfad(kDaten + QStringLiteral("dokumente"), QStringLiteral("a/4711")).isEmpty());
    EXPECT_TRUE(PunktDokumentPfad(kDaten + QStringLiteral("dokumente"), QStringLiteral("4711")).endsWith(QLatin1String("/4711.pdf")));
}

TEST_F(PunktDb, PunktdateiEinlesenGleichFürAlleZeilenenden)
{
    // Point file rows get the current day in both jahr and zeitstempel.
    const QString heute = QDate::currentDate().toString(Qt::ISODate);
    for (const char* name : {"punkte_crlf.pkt", "punkte_lf.pkt", "punkte_cr.pkt"}) {
        const QString datei = kDaten + QString::fromLatin1(name);
        const QByteArray vorher = Inhalt(datei);
        // The third argument tells the formats apart: true for point files, false for the .sql
        // file further below. The import creates its database in the given folder and leaves the
        // path in z.QGISDatenbankDatei.
        const PunktErgebnis e = QGIS_einlesen(z, datei, true, ordner());
        ASSERT_TRUE(e.ok) << name << e.meldung.toStdString();
        EXPECT_EQ(e.zeilen, 7) << name;
        EXPECT_EQ(Inhalt(datei), vorher) << "the input file is never rewritten";
        const QString db = z.QGISDatenbankDatei;
        // NrDummy is 4712 behind 16 blanks. The text ends in a separator because rw is empty for a
        // point file, and the single arg() fills both %1 places with the date.
        EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT rev_pnr,vat,y_utm,x_utm,dhhn92,NrDummy,lfdNr_rev_pnr,diff_Hoehe,jahr,zeitstempel,rw FROM QGIS WHERE rev_pnr='4712'")),
                  QStringList{QStringLiteral("4712|HP|33391528.945|5817963.455|35.004|                4712|1|0.0000|%1|%1|").arg(heute)});
        EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT vat FROM QGIS WHERE rev_pnr='5002'")), QStringList{QStringLiteral("Höhe")});
    }
    // 20 fields, the three indexes; listing adds link as field 21.
    const QString db = z.QGISDatenbankDatei;
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('QGIS')")), QStringList{QStringLiteral("20")});
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name")),
              (QStringList{QStringLiteral("rev_pnr"), QStringLiteral("x_utm"), QStringLiteral("y_utm")}));
    // QGIS_öffnen changes the database as well as listing it: the link column queried below did
    // not exist when the 20 fields were counted.
    PunktListe l;
    ASSERT_TRUE(QGIS_öffnen(db, QStringLiteral("QGIS"), true, &l).ok);
    EXPECT_EQ(l.felder, PunktFelder());
    EXPECT_EQ(l.zeilen.size(), 7u);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT type FROM pragma_table_info('QGIS') WHERE name IN ('jahr','lfdNr_rev_pnr','link') ORDER BY cid")),
              (QStringList{QStringLiteral("DATETIME"), QStringLiteral("INTEGER"), QStringLiteral("BOOLEAN")}));
    // Three imports, three distinct working copies; cleanup removes only ours.
    EXPECT_EQ(z.eigeneArbeitskopien.size(), 3);
    QFile fremd(ordner() + QStringLiteral("_tmp_DAODB_QGIS_fremd.sqlite"));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.close();
    ArbeitskopienAufräumen(z);
    EXPECT_FALSE(QFile::exists(db));
    EXPECT_TRUE(fremd.exists());

    // A new working copy's name is reserved at once, also twice within one second: an empty
    // file of the user's alone whose name carries this process, so that no other instance
    // can take it and the start tells it from another instance's copies.
    const QString a = NeueArbeitskopie(z, ordner()), b = NeueArbeitskopie(z, ordner());
    EXPECT_NE(a, b);
    // The 14 digits are followed by the process mark. The optional number at the end keeps two
    // names apart when they are made within one second.
    const QRegularExpression form(QStringLiteral("^_tmp_DAODB_QGIS_[0-9]{14}_") + EigenerProzess() +
                                  QStringLiteral("(_[0-9]+)?\\.sqlite$"));
    for (const QString& n : {a, b}) {
        EXPECT_TRUE(form.match(QFileInfo(n).fileName()).hasMatch()) << n.toStdString();
        EXPECT_TRUE(QFileInfo(n).isFile()) << n.toStdString();
        EXPECT_EQ(QFileInfo(n).size(), 0);
        // The owner's read and write bits are masked out, and what remains must be empty: no
        // execute right, and nothing for group or others.
        EXPECT_EQ(QFileInfo(n).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                  QFileDevice::Permissions());
    }
    ArbeitskopienAufräumen(z);
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b));
}

TEST_F(PunktDb, ZonenfehlerUndFehlerhafteZeilen)
{
    // gespeichert is the number of rows expected in the database after the failed import; -1 means
    // that they are not counted. A new import keeps the rows read before the faulty line, so
    // ohne_zone.pkt leaves one row behind.
    struct Fall { const char* datei; const char* titel; const char* anfang; int gespeichert; };
    const Fall fälle[] = {
        {"ohne_zone.pkt", "Veltrano", "Das Meridiankennzeichen der 2.Y-Koordinate fehlt!\nEs können nur ETRS89", 1},
        {"gk5.pkt", "Veltrano", "Es können nur ETRS89 Koordinaten eingelesen werden!   \nAbbruch!   ", 0},
        {"nur_nummer.pkt", "Katavo", "Fehler: ", 1},
        {"fehlt.pkt", "Katavo", "Fehler: ", -1},
    };
    for (const Fall& f : fälle) {
        // Without clearing the path, a failure before a new database is set would leave the
        // previous case's path here, and the count would be taken from the wrong file.
        z.QGISDatenbankDatei.clear();
        const PunktErgebnis e = QGIS_einlesen(z, kDaten + QString::fromLatin1(f.datei), true, ordner());
        EXPECT_FALSE(e.ok) << f.datei;
        EXPECT_EQ(e.titel, QString::fromUtf8(f.titel)) << f.datei;
        EXPECT_TRUE(e.meldung.startsWith(QString::fromUtf8(f.anfang))) << f.datei << " " << e.meldung.toStdString();
        if (f.gespeichert >= 0) {
            EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS")),
                      QStringList{QString::number(f.gespeichert)}) << f.datei;
        }
    }
    const PunktErgebnis nur = QGIS_einlesen(z, kDaten + QStringLiteral("nur_nummer.pkt"), true, ordner());
    EXPECT_TRUE(nur.meldung.endsWith(QStringLiteral("Zeile Punktdatei: 2, Abbruch!   "))) << nur.meldung.toStdString();
    // Tabs do not separate columns: the run-together column has no easting.
    EXPECT_FALSE(QGIS_einlesen(z, kDaten + QStringLiteral("tabs.pkt"), true, ordner()).ok);
}

TEST_F(PunktDb, SqlEinlesenNummeriertUndTeiltAusserhalbHochkommas)
{
    const PunktErgebnis e = QGIS_einlesen(z, kDaten + QStringLiteral("punkte.sql"), false, ordner());
    ASSERT_TRUE(e.ok) << e.meldung.toStdString();
    const QString db = z.QGISDatenbankDatei;
    const QString heute = QDate::currentDate().toString(Qt::ISODate);
    // Ordered by rowid, the rows appear as inserted: 2017, 2019, 2018. Their numbers 1, 3, 2 show
    // that lfdNr_rev_pnr follows the date within a point and not the order of insertion.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT jahr, lfdNr_rev_pnr FROM QGIS WHERE rev_pnr='4711' ORDER BY rowid")),
              (QStringList{QStringLiteral("2017-06-01|1"), QStringLiteral("2019-06-01|3"), QStringLiteral("2018-06-01|2")}));
    // A row without a date of its own gets the current day. rw is stored without a leading zero
    // and hw with one, so the same half metre reads .500 and 0.500. y_utm stays empty for SQL
    // rows.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT jahr,rw,hw,dhhn92,y_utm FROM QGIS WHERE rev_pnr='4712'")),
              QStringList{heute + QStringLiteral("|.500|0.500|35.0004|")});
    // zustand keeps its inner comma and loses its quotes, whereas vat and linientyp are stored
    // with their quotes.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT rw,zustand,the_geom,vat,messtyp,linientyp FROM QGIS WHERE rev_pnr='4713'")),
              QStringList{QStringLiteral("391400.000|gut, gesichert|391400 5817800|'AP'|2|'N'")});
    // The line without VALUES( is a row with empty texts.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE rev_pnr='' AND jahr='%1' AND diff_Hoehe='0.0000'").arg(heute)),
              QStringList{QStringLiteral("1")});

    // 31 February does not exist, so the import is refused and the message quotes the date.
    const PunktErgebnis falsch = QGIS_einlesen(z, kDaten + QStringLiteral("ungueltig.sql"), false, ordner());
    EXPECT_FALSE(falsch.ok);
    EXPECT_TRUE(falsch.meldung.contains(QStringLiteral("31.02.2019")));
}

TEST_F(PunktDb, AnhängenHistorieLöschen)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte.sql"), false, ordner()).ok);
    const QString db = z.QGISDatenbankDatei;
    // The history lists the newest year first. The call also writes diff_Hoehe into the table,
    // measured against the newest height, whose own difference is 0.0000.
    PunktListe h = HöhenHistorie(db, QStringLiteral("4711"));
    ASSERT_EQ(h.zeilen.size(), 3u);
    EXPECT_EQ(h.zeilen[0][1], QStringLiteral("2019-06-01"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT diff_Hoehe FROM QGIS WHERE rev_pnr='4711' ORDER BY jahr")),
              (QStringList{QStringLiteral("0.0100"), QStringLiteral("0.0050"), QStringLiteral("0.0000")}));
    // The new row of 2020 becomes the reference when the history is called again: 2019 goes from
    // 0.0000 to 0.0100, and both older differences rise by the same 0.0100. INSERT prints nothing,
    // so the SELECT 1 behind it supplies the output line that the assertion counts.
    ASSERT_EQ(Sqlite(db, QStringLiteral("INSERT INTO QGIS (rev_pnr,jahr,dhhn92) VALUES ('4711','2020-01-01','99.9900'); SELECT 1")).size(), 1);
    HöhenHistorie(db, QStringLiteral("4711"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT diff_Hoehe FROM QGIS WHERE rev_pnr='4711' ORDER BY jahr")),
              (QStringList{QStringLiteral("0.0200"), QStringLiteral("0.0150"), QStringLiteral("0.0100"), QStringLiteral("0.0000")}));

    // Appending a point file keeps the rows; a failing file adds nothing.
    const PunktErgebnis a = QGIS_anhängen(z, kDaten + QStringLiteral("punkte_lf.pkt"), db);
    ASSERT_TRUE(a.ok) << a.meldung.toStdString();
    EXPECT_EQ(a.meldung, QStringLiteral("Es wurden 7 Datensätze angehängt!   "));
    // The SQL file gave six rows, the INSERT above one and the point file seven, which makes 14.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS")), QStringList{QStringLiteral("14")});
    // A new import of this file keeps the row before the faulty line, but appending is all or
    // nothing, so the count stays at 14.
    EXPECT_FALSE(QGIS_anhängen(z, kDaten + QStringLiteral("ohne_zone.pkt"), db).ok);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS")), QStringList{QStringLiteral("14")});

    // Literal prefix search: "%" is no pattern.
    EXPECT_EQ(PunktSuchen(db, QStringLiteral("471")).zeilen.size(), 9u);
    EXPECT_TRUE(PunktSuchen(db, QStringLiteral("%")).zeilen.empty());

    // In the all-rows view only the selected year goes; otherwise every year of the point.
    EXPECT_EQ(PunkteLöschen(db, QStringLiteral("QGIS"), {{QStringLiteral("4711"), QStringLiteral("2018-06-01")}}, true), 1);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE rev_pnr='4711'")), QStringList{QStringLiteral("4")});
    std::vector<std::pair<int, int>> fortschritt;
    // The point is named twice. The first pair removes all four rows and the second finds none, so
    // the return value counts deleted rows and not pairs. Progress is reported once per pair with
    // an index starting at 0.
    EXPECT_EQ(PunkteLöschen(db, QStringLiteral("QGIS"), {{QStringLiteral("4711"), {}}, {QStringLiteral("4711"), {}}}, false,
                            [&](int k, int n) { fortschritt.emplace_back(k, n); }),
              4);
    EXPECT_EQ(fortschritt, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));

    // An emptied table lists empty, silently.
    ASSERT_TRUE(Sqlite(db, QStringLiteral("DELETE FROM QGIS; SELECT 1")).size() == 1);
    PunktListe l;
    // An empty table counts as success, whereas a table that does not exist is reported as a
    // failure below.
    EXPECT_TRUE(QGIS_öffnen(db, QStringLiteral("QGIS"), true, &l).ok);
    EXPECT_TRUE(l.zeilen.empty());
    EXPECT_FALSE(QGIS_öffnen(db, QStringLiteral("Fehlt"), true, &l).ok);
}

TEST_F(PunktDb, LinksSpeichernExport)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte_crlf.pkt"), true, ordner()).ok);
    const QString db = z.QGISDatenbankDatei;
    z.QGISBeschreibungPfad = kDaten + QStringLiteral("dokumente");
    const PunktErgebnis e = QGIS_LinksPrüfen(z, db, QStringLiteral("QGIS"));
    ASSERT_TRUE(e.ok) << e.meldung.toStdString();
    // Two of the seven rows find a document; zeilen gives the five that are left without one.
    EXPECT_EQ(e.zeilen, 5);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT rev_pnr FROM QGIS WHERE link ORDER BY rev_pnr")),
              (QStringList{QStringLiteral("4711"), QStringLiteral("4712")}));
    // A flag once set stays while its document is gone; only the others are looked at again.
    Testordner leer;
    z.QGISBeschreibungPfad = leer.path();
    std::vector<std::pair<int, int>> fortschritt;
    const PunktErgebnis nochmal = QGIS_LinksPrüfen(z, db, QStringLiteral("QGIS"),
                                                   [&](int r, int n) { fortschritt.emplace_back(r, n); });
    EXPECT_EQ(nochmal.zeilen, 5);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE link")), QStringList{QStringLiteral("2")});
    // Five rows were looked at and a single progress call came, for the last of them.
    EXPECT_EQ(fortschritt, (std::vector<std::pair<int, int>>{{5, 5}}));
    // The mode clears the flags for one call and is switched off again by that call. The document
    // folder is still the empty one, so no flag is set anew and the count drops to 0.
    z.QGISLinksLöschenModus = true;
    ASSERT_TRUE(QGIS_LinksPrüfen(z, db, QStringLiteral("QGIS")).ok);
    EXPECT_FALSE(z.QGISLinksLöschenModus);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE link")), QStringList{QStringLiteral("0")});

    // Copy: VACUUM INTO; a failure is reported.
    const QString kopie = ordner() + QStringLiteral("kopie.sqlite");
    const PunktErgebnis kopiert = DatenbankKopieren(db, kopie);
    ASSERT_TRUE(kopiert.ok) << kopiert.meldung.toStdString();
    EXPECT_EQ(Sqlite(kopie, QStringLiteral("SELECT count(*) FROM QGIS")), QStringList{QStringLiteral("7")});
    EXPECT_FALSE(DatenbankKopieren(db, ordner() + QStringLiteral("fehlt/kopie.sqlite")).ok);

    // .in: five fields by name, no header; it imports again to the same rows.
    const QString in = ordner() + QStringLiteral("export.in");
    ASSERT_TRUE(InExport(db, QStringLiteral("QGIS"), in).ok);
    // Fields are parted by one blank and lines end in CR LF. The import depends on the blanks,
    // since tabs do not separate columns.
    EXPECT_TRUE(Inhalt(in).startsWith("9 TP 33391324.828 5817945.722 34.100\r\n"));
    // This import moves z.QGISDatenbankDatei to a new working copy while db still names the first
    // database, so the two can be compared. Both sides are sorted by rev_pnr first, which makes
    // the joined texts independent of row order.
    ASSERT_TRUE(QGIS_einlesen(z, in, true, ordner()).ok);
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT group_concat(rev_pnr||y_utm||x_utm||dhhn92) FROM (SELECT * FROM QGIS ORDER BY rev_pnr)")),
              Sqlite(db, QStringLiteral("SELECT group_concat(rev_pnr||y_utm||x_utm||dhhn92) FROM (SELECT * FROM QGIS ORDER BY rev_pnr)")));

    // .xlsx read by ogrinfo.
    const QString xlsx = ordner() + QStringLiteral("punkte.xlsx");
    ASSERT_TRUE(ExcelExport(db, QStringLiteral("QGIS"), xlsx).ok);
    QProcess p;
    // ogrinfo addresses a sheet as a layer by its name, so the query also needs the sheet to be
    // called WorkSheet1.
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), xlsx, QStringLiteral("WorkSheet1")});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 7"))) << info.toStdString();
}

TEST(PunktEinpassung, Massstab)
{
    // 254 m by 100 m on 720 x 720 points.
    Einpassung e = EinpassungBerechnen({{33391000, 5817000}, {33391254, 5817100}, {0, 0}}, 720, 720);
    EXPECT_EQ(e.maßstab, 1500);
    EXPECT_EQ(e.rechts, 33391127);
    EXPECT_EQ(e.hoch, 5817050);
    // A first record without coordinates does not stop the fit; one point gives 1000.
    e = EinpassungBerechnen({{0, 0}, {33391000, 5817000}}, 720, 720);
    ASSERT_TRUE(e.gültig);
    EXPECT_EQ(e.maßstab, 1000);
    EXPECT_EQ(e.rechts, 33391000);
    // When no record has coordinates there is nothing to fit, and callers have to look at gültig
    // before using the values.
    EXPECT_FALSE(EinpassungBerechnen({{0, 0}}, 720, 720).gültig);
    // A single line position gets the scale 25000, unlike the 1000 for a single point above.
    EXPECT_EQ(LinienEinpassen(33391000.4, 5817000.6).maßstab, 25000);
}

TEST(PunktEinpassung, FortschrittJe10000Datensaetze)
{
    Testordner tmp;
    const QString pfad = tmp.path() + QStringLiteral("/viele.sqlite");
    {
        Datenbank db = Datenbank::Erstellen(pfad);
        PunkttabelleAnlegen(db);
        // The recursive query counts i from 1 to 25000. The remainders spread the points over
        // eastings 33391000 to 33391253 and northings 5817000 to 5817099.
        db.Ausführen(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
            "INSERT INTO \"QGIS\" (rev_pnr, y_utm, x_utm) SELECT i, 33391000 + i % 254, 5817000 + i % 100 FROM n"));
    }
    std::vector<std::pair<int, int>> gehört;
    const Einpassung e = PunktwolkeEinpassen(pfad, 720, 720, [&](int n, int w) { gehört.emplace_back(n, w); });
    EXPECT_TRUE(e.gültig);
    // The middle of the extent is 33391126.5, which is rounded up.
    EXPECT_EQ(e.rechts, 33391127);   // 33391000 to 33391253
    // Progress comes at records 0, 10000 and 20000 with the total first. There is no closing call
    // at 25000.
    const std::vector<std::pair<int, int>> soll{{25000, 0}, {25000, 10000}, {25000, 20000}};
    EXPECT_EQ(gehört, soll);
}

TEST(PunktBefehle, BeschäftigtWehrtZweitenBefehlAb)
{
    PunktZustand z;
    bool innen = false;
    // The inner call is made from within the outer action, while z is marked busy. It must return
    // false without running its own action, and the mark must be gone once the outer call returns.
    EXPECT_TRUE(PunktBefehl(z, [&] { innen = !PunktBefehl(z, [] {}); }));
    EXPECT_TRUE(innen);
    EXPECT_FALSE(z.beschäftigt);
}

TEST_F(PunktDb, ZeilenendenUeberBlockgrenzen)
{
    // A CR LF split by the block end must not make a blank line, a lone CR ends a line.
    QByteArray roh(1 << 20, 'x');
    roh[(1 << 20) - 1] = '\r';
    roh += "\nzwei\rdrei\r\n\xe4";
    QFile f(ordner() + QStringLiteral("grenze.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(roh);
    f.close();
    // This local z hides the fixture's PunktZustand of the same name.
    QStringList z;
    ASSERT_TRUE(TextdateiZeilen(f.fileName(), &z, nullptr));
    ASSERT_EQ(z.size(), 4);
    EXPECT_EQ(z[0].size(), (1 << 20) - 1);
    EXPECT_EQ(z[1], QStringLiteral("zwei"));
    // The byte 0xE4 alone is not valid UTF-8 and is read as Latin-1. It also shows that a last
    // line without a line end is delivered.
    EXPECT_EQ(z[3], QStringLiteral("ä"));
}

// Lines longer than a block keep every byte and end where they end: the line end is looked
// for only in the bytes a block adds to the unfinished line (so that such a line is read
// once), whatever block its end falls in.
TEST_F(PunktDb, LangeZeilenUeberVieleBloecke)
{
    // The x line spans three blocks' worth of bytes and the y line two and a half plus 7. With
    // "eins\n" in front, the line ends do not fall on block borders.
    const QByteArray roh = "eins\n" + QByteArray(3 << 20, 'x') + "\r\nzwei\r" + QByteArray((5 << 19) + 7, 'y') +
                           "\ndrei";
    QFile f(ordner() + QStringLiteral("lang.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(roh);
    f.close();
    QStringList z;
    ASSERT_TRUE(TextdateiZeilen(f.fileName(), &z, nullptr));
    ASSERT_EQ(z.size(), 5);
    EXPECT_EQ(z[0], QStringLiteral("eins"));
    EXPECT_EQ(z[1], QString(3 << 20, QLatin1Char('x')));
    EXPECT_EQ(z[2], QStringLiteral("zwei"));
    EXPECT_EQ(z[3], QString((5 << 19) + 7, QLatin1Char('y')));
    EXPECT_EQ(z[4], QStringLiteral("drei"));
}

namespace {

// cs2cs turns "zone+easting northing" back into latitude and longitude.
std::pair<double, double> Geographisch(const QString& yUtm, const QString& xUtm)
{
    // The first two digits of the easting are the UTM zone: 33 gives EPSG:25833, and the rest is
    // the easting within that zone. EPSG:4326 puts latitude first, hence the order of the returned
    // pair.
    const QString zone = yUtm.left(2);
    QProcess p;
    p.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.9f"),
                                      QStringLiteral("EPSG:258") + zone, QStringLiteral("EPSG:4326")});
    p.waitForStarted();
    p.write((yUtm.mid(2) + QLatin1Char(' ') + xUtm + QLatin1Char('\n')).toUtf8());
    // cs2cs reads until its input ends, so without closing the channel it would not finish and the
    // wait would run into its 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    const QStringList t = QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // value() yields an empty text for a missing field, which becomes 0. If cs2cs gives no output,
    // the comparison fails instead of reading past the list.
    return {t.value(0).toDouble(), t.value(1).toDouble()};
}

// The generated positions: number -> (lat, lon).
std::map<QString, std::pair<double, double>> Positionen()
{
    std::map<QString, std::pair<double, double>> m;
    QStringList z;
    // The result is not checked here: an unreadable file leaves the map empty, and LageWieErzeugt
    // then stops at its first point. Each line must hold number, latitude and longitude parted by
    // single blanks, because the fields are taken by index.
    TextdateiZeilen(kDaten + QStringLiteral("positionen.txt"), &z, nullptr);
    for (const QString& l : z) {
        const QStringList t = l.split(QLatin1Char(' '));
        m[t[0]] = {t[1].toDouble(), t[2].toDouble()};
    }
    return m;
}

// DISTINCT counts repeated rows once, so erwartet is the number of different positions and not of
// rows. The ASSERT macros require a void function, and a failure in them leaves this helper but
// not the calling test.
void LageWieErzeugt(const QString& db, int erwartet)
{
    const auto pos = Positionen();
    const QStringList zeilen = Sqlite(db, QStringLiteral("SELECT DISTINCT rev_pnr, y_utm, x_utm FROM QGIS WHERE y_utm <> ''"));
    ASSERT_EQ(zeilen.size(), erwartet);
    for (const QString& z : zeilen) {
        const QStringList t = z.split(QLatin1Char('|'));
        const auto [lat, lon] = Geographisch(t[1], t[2]);
        ASSERT_TRUE(pos.count(t[0])) << t[0].toStdString();
        // 1 mm is about 1e-8 degrees.
        EXPECT_NEAR(lat, pos.at(t[0]).first, 2e-8) << t[0].toStdString();
        EXPECT_NEAR(lon, pos.at(t[0]).second, 2e-8) << t[0].toStdString();
    }
}

}  // namespace

TEST_F(PunktDb, LagenNachImportAnhängenExportUndEtrs89Füllung)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte_crlf.pkt"), true, ordner()).ok);
    LageWieErzeugt(z.QGISDatenbankDatei, 7);
    ASSERT_TRUE(QGIS_anhängen(z, kDaten + QStringLiteral("punkte_cr.pkt"), z.QGISDatenbankDatei).ok);
    // The table now has 14 rows but still seven distinct ones, which requires both files to yield
    // the same coordinate text for each point.
    LageWieErzeugt(z.QGISDatenbankDatei, 7);
    const QString in = ordner() + QStringLiteral("rund.in");
    ASSERT_TRUE(InExport(z.QGISDatenbankDatei, QStringLiteral("QGIS"), in).ok);
    ASSERT_TRUE(QGIS_einlesen(z, in, true, ordner()).ok);
    LageWieErzeugt(z.QGISDatenbankDatei, 7);

    // SQL rows have no UTM coordinates until the ETRS89 fill.
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte.sql"), false, ordner()).ok);
    const PunktErgebnis f = Etrs89Füllen(z.QGISDatenbankDatei, kDaten + QStringLiteral("etrs89.txt"));
    ASSERT_TRUE(f.ok) << f.meldung.toStdString();
    LageWieErzeugt(z.QGISDatenbankDatei, 3);
    // Five rows are filled for three points because 4711 occurs three times. The sixth row has no
    // point number and stays empty.
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS WHERE y_utm <> ''")), QStringList{QStringLiteral("5")});
    // A non-numeric easting stops the fill and changes nothing.
    EXPECT_FALSE(Etrs89Füllen(z.QGISDatenbankDatei, kDaten + QStringLiteral("linien_kopf.linie")).ok);
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS WHERE y_utm <> ''")), QStringList{QStringLiteral("5")});
}

TEST_F(PunktDb, DatenbankLadenBautNrDummyNeu)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte_lf.pkt"), true, ordner()).ok);
    const QString db = z.QGISDatenbankDatei;
    // The column is emptied by hand, so the padded number read below can come just from the
    // rebuild during loading.
    Sqlite(db, QStringLiteral("UPDATE QGIS SET NrDummy = ''"));
    PunktZustand neu;
    ASSERT_TRUE(PunktdatenbankLaden(neu, db, ordner()).ok);
    // Loading uses the chosen file itself and no working copy, and the rebuilt column is written
    // into that file.
    EXPECT_EQ(neu.QGISDatenbankDatei, db);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT NrDummy FROM QGIS WHERE rev_pnr='9'")),
              QStringList{QString(19, QLatin1Char(' ')) + QStringLiteral("9")});
    // A database without a listed table is refused and the loaded one stays.
    const QString fremd = ordner() + QStringLiteral("fremd.sqlite");
    Sqlite(fremd, QStringLiteral("CREATE TABLE MSysObjects(a)"));
    EXPECT_FALSE(PunktdatenbankLaden(neu, fremd, ordner()).ok);
    EXPECT_EQ(neu.QGISDatenbankDatei, db);
}

TEST_F(PunktDb, Etrs89FuellungNachDenFeldernDerPunktdatei)
{
    // SQL rows carry no UTM coordinates: every change below comes from the fill.
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte.sql"), false, ordner()).ok);
    std::vector<std::pair<int, int>> fortschritt;
    const PunktErgebnis e = Etrs89Füllen(z.QGISDatenbankDatei, kDaten + QStringLiteral("etrs89_faelle.pkt"),
                                         [&](int zeile, int anzahl) { fortschritt.emplace_back(zeile, anzahl); });
    // Line 2 repeats the point of line 1 and is passed over; 4711 again on line 6 wins.
    // Line 3: easting with a comma, line 4: no northing; 9999 has no row.
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei,
                     QStringLiteral("SELECT DISTINCT rev_pnr, y_utm, x_utm FROM QGIS ORDER BY rev_pnr")),
              (QStringList{QStringLiteral("||"), QStringLiteral("4711|33391390.999|5817855.999"), QStringLiteral("4712||5817963.455"),
                           QStringLiteral("4713|33391457.376|")}));
    EXPECT_EQ(fortschritt, (std::vector<std::pair<int, int>>{{1, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    // The partly taken lines are reported; the rest of the file stays applied.
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.zeilen, 2);
    EXPECT_TRUE(e.meldung.contains(QStringLiteral("(Zeile 3, 4)"))) << e.meldung.toStdString();
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS")), QStringList{QStringLiteral("6")});
}

// The report names up to 20 skipped lines; from the 21st on it ends in "...".
TEST_F(PunktDb, Etrs89MeldungNenntZwanzigZeilen)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte.sql"), false, ordner()).ok);
    const QString vorne = QStringLiteral("ETRS89-Koordinaten: ");
    const QString mitte = QStringLiteral(" Zeile(n) ohne Rechts- oder Hochwert als Zahl wurden nicht oder nur teilweise "
                                         "übernommen (Zeile 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
    // Both messages list the same 20 line numbers. The count in front still gives the full total,
    // so with 21 lines it reads 21 while the list ends in the dots.
    const std::pair<int, QString> fälle[] = {
        {20, vorne + QStringLiteral("20") + mitte + QStringLiteral(")!   ")},
        {21, vorne + QStringLiteral("21") + mitte + QStringLiteral(", ...)!   ")},
    };
    for (const auto& [zeilen, meldung] : fälle) {
        // Each line a point of its own whose easting holds a comma.
        const QString datei = tmp.filePath(QStringLiteral("komma_%1.pkt").arg(zeilen));
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The numbers 4001 to 4021 have no row in this database, yet the lines are counted: the
        // report judges the lines of the file, whether or not a point matches.
        for (int i = 1; i <= zeilen; ++i)
            f.write(QStringLiteral("%1 HP 33391000,5 5817000.0 34.0\r\n").arg(4000 + i).toUtf8());
        f.close();
        const PunktErgebnis e = Etrs89Füllen(z.QGISDatenbankDatei, datei);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.zeilen, zeilen);
        EXPECT_EQ(e.meldung, meldung) << zeilen;
    }
}

TEST_F(PunktDb, GespeicherteKopieErsetztDasZielErstNachDemUmbenennen)
{
    ASSERT_TRUE(QGIS_einlesen(z, kDaten + QStringLiteral("punkte_crlf.pkt"), true, ordner()).ok);
    const QString ziel = ordner() + QStringLiteral("kopie.sqlite");
    // The target starts as a different database with a table alt, so its content tells later
    // whether the old or the new file is in place.
    Sqlite(ziel, QStringLiteral("CREATE TABLE alt(a); INSERT INTO alt VALUES (1)"));
    // Work files carry the target's name with something appended. The folder is listed anew on
    // each call, hidden files included.
    auto übrig = [&] { return QDir(ordner()).entryList({QStringLiteral("kopie.sqlite.*")}, QDir::Files | QDir::Hidden); };

    // The rename fails: the old database is whole and no work file is left.
    int versuche = 0;
    // The third argument stands in for the rename step. Returning false makes it fail after the
    // copy has been written, and versuche shows that it is not tried a second time.
    const PunktErgebnis fehl = DatenbankKopieren(z.QGISDatenbankDatei, ziel, [&](const QString&, const QString&) {
        ++versuche;
        return false;
    });
    EXPECT_FALSE(fehl.ok);
    EXPECT_EQ(fehl.titel, QStringLiteral("Speichern"));
    EXPECT_EQ(versuche, 1);
    EXPECT_EQ(Sqlite(ziel, QStringLiteral("SELECT a FROM alt")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(übrig().isEmpty()) << übrig().join(QLatin1Char(' ')).toStdString();

    // The real rename replaces it in one step and keeps the target's rights.
    QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(DatenbankKopieren(z.QGISDatenbankDatei, ziel).ok);
    EXPECT_EQ(Sqlite(ziel, QStringLiteral("SELECT count(*) FROM QGIS")), QStringList{QStringLiteral("7")});
    // alt must be gone: the target is replaced as a whole, and the new table is not added to the
    // old database.
    EXPECT_TRUE(Sqlite(ziel, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'alt'")).isEmpty());
    const QFile::Permissions rechte = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                      QFile::ExeOther;
    // Qt reports the owner's rights twice, as Owner and as User bits. The mask leaves out the
    // Owner bits, so the comparison needs the User bits alone.
    EXPECT_EQ(QFileInfo(ziel).permissions() & rechte, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_TRUE(übrig().isEmpty());
}

TEST(PunktdatenbankNamen, EndungDesDatenbankfilters)
{
    // A name that already has a database ending stays as it is, also in capitals like ALT.MDB.
    // Otherwise the last suffix is exchanged, so punkte.neu.in becomes punkte.neu.sqlite, and the
    // dot in the folder /d.x is not taken for a suffix.
    const std::pair<const char*, const char*> fälle[] = {
        {"/d/punkte.sqlite", "/d/punkte.sqlite"}, {"/d/ALT.MDB", "/d/ALT.MDB"},
        {"/d/punkte.pkt", "/d/punkte.sqlite"},    {"/d.x/punkte", "/d.x/punkte.sqlite"},
        {"/d/punkte.neu.in", "/d/punkte.neu.sqlite"},
    };
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(PunktdatenbankName(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;
}
