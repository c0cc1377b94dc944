// The GRAFBAT reader and its staging database: the fixture leser_randfaelle.out holds the
// reader's edge cases with CR LF, LF and lone CR line ends in one file (Windows-1252).
#include "common/zitat.h"
#include "common/global.h"
#include "database/dao.h"
#include "exchange/ggvis.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Fixture(const char* name) { return Testdaten("/exchange/") + QString::fromUtf8(name); }

// The rows of a query, fields joined by "|", rows in rowid order.
QStringList Zeilen(const QString& db, const QString& sql)
{
    Datenbank d = Datenbank::Öffnen(db, true);
    Anweisung a = d.Vorbereiten(sql);
    QStringList z;
    while (a.Schritt()) {
        QStringList f;
        for (int i = 0; i < a.Spalten(); ++i)
            f << (a.IstNull(i) ? QStringLiteral("<null>") : a.Text(i));
        z << f.join(QLatin1Char('|'));
    }
    d.Schließen();
    return z;
}

QStringList Felder(const QString& db, const QString& tabelle)
{
    return Zeilen(db, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(tabelle));
}

}  // namespace

TEST(GGVis, RandfaelleDesLesers)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("tmp_dao_GGVis.sqlite"));
    Dienst().einträge.clear();
    ASSERT_EQ(GGVis(Fixture("leser_randfaelle.out"), db), QString());

    EXPECT_EQ(Felder(db, U("GGPK")).join(U(",")), U("PK,Nr,EbeneArt,Y,X,YXH,H"));
    EXPECT_EQ(Felder(db, U("GGLI")).join(U(",")), U("LI,PK1,PK2,EbeneArt,Radius,Richtung,PK1yx,PK2yx,PK1y,PK1x,PK2y,PK2x"));
    EXPECT_EQ(Felder(db, U("GGTE")).join(U(",")), U("TE,TXPos,EbeneArt,Y,X,YX,TX"));
    EXPECT_EQ(Felder(db, U("GGSCH")).join(U(",")), U("SCH,SCHPos,EbeneArt,Abstand,Winkel,Typ,Y,X,YX"));
    EXPECT_EQ(Zeilen(db, U("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")),
              (QStringList{U("GGLI.LI"), U("GGPK.NR"), U("GGPK.PK")}));

    EXPECT_EQ(Zeilen(db, U("SELECT * FROM GGPK")),
              (QStringList{U("12|1001|0052.8118|33412345.678|5812345.123|33412345.678;5812345.123;|"),
                           U("14|1002|0052.8118|33412350.000|5812350.000|33412350.000;5812350.000;47.11|47.11"),
                           U("15|1003|0.1|33412360.000|5812360.000|33412360.000;5812360.000;|")}));
    // Both "PK=" forms, three fields, empty bodies skipped; the last marker ("Katavo")
    // means element numbers; a missing start leaves both ends open.
    EXPECT_EQ(Zeilen(db, U("SELECT LI, PK1, PK2, EbeneArt, Radius, Richtung, PK1y, PK1x, PK1yx, PK2y, PK2x, PK2yx FROM GGLI")),
              (QStringList{
                  U("1|12|14|0001.0233|25.5|-1.000|33412345.678|5812345.123|33412345.678;5812345.123;|33412350.000|"
                    "5812350.000|33412350.000;5812350.000;47.11"),
                  U("2|12|14|0001.0233|25.5|-1.000|33412345.678|5812345.123|33412345.678;5812345.123;|33412350.000|"
                    "5812350.000|33412350.000;5812350.000;47.11"),
                  U("3|15|12|1.233|||33412360.000|5812360.000|33412360.000;5812360.000;|33412345.678|5812345.123|"
                    "33412345.678;5812345.123;"),
                  U("6|99|14|1.233|||<null>|<null>|<null>|<null>|<null>|<null>"),
                  U("7|14|98|1.233|||33412350.000|5812350.000|33412350.000;5812350.000;47.11|<null>|<null>|<null>"),
              }));
    // The text keeps what follows a second ":"; TX after a point, unindented and after a
    // comment store nothing.
    EXPECT_EQ(Zeilen(db, U("SELECT * FROM GGTE")),
              (QStringList{U("1|1|0.1|412345.67|5812345.89|412345.67;5812345.89|Flurstück 12/3"),
                           U("1|2|0.1|412345.67|5812345.89|412345.67;5812345.89|Grenze: alt: 1990")}));
    EXPECT_EQ(Zeilen(db, U("SELECT * FROM GGSCH")),
              (QStringList{U("1|1|1.233|2.5|50|11|33412345.678|5812345.123|33412345.678;5812345.123"),
                           U("1|2|1.233|2.5|50|11|kein POS||kein POS;")}));
    // One box for all hatch lines without "POS".
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, U("SCH-Fehler: Keine POS zu SCH vorhanden! (1 Zeilen)"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The staging tables and indexes as the map reads them: every field text compared
// case-blind, as the database layer declares a text field, and the three indexes of the
// end-point lookup under the layer's names.
TEST(GGVis, TabellenUndIndizesDesStagings)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("tmp_dao_GGVis.sqlite"));
    ASSERT_EQ(GGVis(Fixture("leser_randfaelle.out"), db), QString());
    auto tabelle = [](const char* name, std::initializer_list<const char*> felder) {
        QStringList f;
        for (const char* n : felder)
            f << QStringLiteral("\"%1\" VARCHAR(255) COLLATE NOCASE").arg(QString::fromLatin1(n));
        return QStringLiteral("%1|CREATE TABLE \"%1\" (%2)").arg(QString::fromLatin1(name), f.join(U(", ")));
    };
    EXPECT_EQ(Zeilen(db, U("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid")),
              (QStringList{tabelle("GGPK", {"PK", "Nr", "EbeneArt", "Y", "X", "YXH", "H"}),
                           tabelle("GGLI", {"LI", "PK1", "PK2", "EbeneArt", "Radius", "Richtung", "PK1yx", "PK2yx",
                                            "PK1y", "PK1x", "PK2y", "PK2x"}),
                           tabelle("GGTE", {"TE", "TXPos", "EbeneArt", "Y", "X", "YX", "TX"}),
                           tabelle("GGSCH", {"SCH", "SCHPos", "EbeneArt", "Abstand", "Winkel", "Typ", "Y", "X", "YX"})}));
    EXPECT_EQ(Zeilen(db, U("SELECT sql FROM sqlite_master WHERE type = 'index' ORDER BY name")),
              (QStringList{U("CREATE INDEX \"GGLI.LI\" ON \"GGLI\" (\"LI\")"), U("CREATE INDEX \"GGPK.NR\" ON \"GGPK\" (\"Nr\")"),
                           U("CREATE INDEX \"GGPK.PK\" ON \"GGPK\" (\"PK\")")}));
}

TEST(GGVis, BezugsartAusDenMarken)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("s.sqlite"));
    const QByteArray rumpf = "PK1: 1001,0.1,10,20,\r\nPK2: 1002,0.1,30,40,\r\nLI1: PK=1001,PK=1002,0.1\r\n";
    struct Fall { QByteArray kopf; const char* pk1y; };
    const Fall fälle[] = {
        {"", "<null>"},                                                        // element numbers
        {"* erstellt mit GeografOutWriter\r\n", "10"},                         // point numbers
        {"* erstellt mit GeografAlkWriter\r\n", "10"},
        {"* erstellt mit: Katavo\r\n* erstellt mit: KafPlot A\xB3\r\n", "10"}, // the last marker wins
        {"* erstellt mit: KafPlot A\xB3\r\n* erstellt mit: Katavo\r\n", "<null>"},
    };
    for (const Fall& f : fälle) {
        const QString datei = dir.filePath(QStringLiteral("m.out"));
        Anlegen(datei, f.kopf + rumpf);
        ASSERT_EQ(GGVis(datei, db), QString());
        EXPECT_EQ(Zeilen(db, U("SELECT PK1y FROM GGLI")), QStringList{U(f.pk1y)}) << f.kopf.constData();
    }
}

TEST(GGVis, ZweitesLesenErsetztUndAndereBleibenOffen)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("s.sqlite"));
    Datenbank andere = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
    ASSERT_EQ(GGVis(Fixture("leser_randfaelle.out"), db), QString());
    const QString zweite = dir.filePath(QStringLiteral("z.out"));
    Anlegen(zweite, "PK7: 1,0.1,1,2,\nTE1: ,0.1,5,6\n  TX1: a\n");   // points and texts only
    ASSERT_EQ(GGVis(zweite, db), QString());
    EXPECT_EQ(Zeilen(db, U("SELECT PK FROM GGPK")), QStringList{U("7")});
    EXPECT_TRUE(Zeilen(db, U("SELECT * FROM GGLI")).isEmpty());
    EXPECT_EQ(Zeilen(db, U("SELECT TX FROM GGTE")), QStringList{U("a")});
    EXPECT_TRUE(andere.IstOffen());
    andere.Schließen();
}

TEST(GGVis, FehlerUndFremdeDateien)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("s.sqlite"));
    // the missing file named escaped: its "&" and a terminal's controls
    const QString fehlt = dir.filePath(QStringLiteral("fehlt&\x1b[2J.out"));
    const QString fehler = GGVis(fehlt, db);
    EXPECT_TRUE(fehler.contains(U("'") + PfadText(fehlt) + U("'"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(U("fehlt&amp;&#x1B;[2J.out"))) << fehler.toStdString();

    // Not GRAFBAT, no line end at the end, a very long line, every byte value: passed over,
    // the file itself unchanged.
    QByteArray fremd = "<?xml version=\"1.0\"?>\n" + QByteArray(200000, 'x') + "\nPK1: 1,0.1,";
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            fremd.append(char(b));
    const QString datei = dir.filePath(QStringLiteral("fremd.out"));
    Anlegen(datei, fremd);
    ASSERT_EQ(GGVis(datei, db), QString());
    EXPECT_EQ(Bytes(datei), fremd);
    EXPECT_EQ(Zeilen(db, U("SELECT count(*) FROM GGPK")), QStringList{U("1")});

    // A staging path that cannot be made gives the description.
    EXPECT_FALSE(GGVis(datei, dir.filePath(QStringLiteral("kein/ordner/s.sqlite"))).isEmpty());
}

TEST(GGVis, StagingDateiJeInstanz)
{
    // The working directory, the fixed name and this process's id from the system.
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = U("/arbeit/k/");
    EXPECT_EQ(GGVisStagingPfad(), U("/arbeit/k/tmp_dao_GGVis_%1.sqlite").arg(qint64(::getpid())));
    tempArbeitsverzeichnis = vorher;
}

TEST(GGVis, FehlertextDerWerkzeugleiste)
{
    EXPECT_EQ(GGVisFehlertext(U("x")), U("Fehler: [x]Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "));
}
