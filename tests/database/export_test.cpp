// The Excel export (read back by GDAL) and the compaction in place.
#include "database/export.h"
#include "common/atomar_beobachter.h"
#include "common/global.h"
#include "common/zitat.h"
#include "hilfe.h"
#include "support/frist.h"
#include "support/gebietsschema.h"
#include "support/namenstausch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Ogrinfo(const QString& datei)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), datei});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

TEST_F(DbTest, ExcelExportReadsBackWithItsRows)
{
    Datenbank db = Neu(QStringLiteral("e.sqlite"));
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("Tab"), QStringLiteral("Name"), dbText));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("Tab"), QStringLiteral("Wert"), dbDouble, 0));
    db.Ausführen(QStringLiteral("INSERT INTO Tab VALUES ('Müller', 1.5), ('Flur 7', NULL), ('', 3)"));
    db.Schließen();
    const QString mappe = Pfad(QStringLiteral("aus.xlsx"));
    QFile alt(mappe);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alte Mappe");
    alt.close();

    ASSERT_TRUE(DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QStringLiteral("Tab"), mappe, QStringLiteral("WorkSheet1"),
                                QString(), QStringLiteral("8.0"), true))
        << Dienst().LetzterText().toStdString();
    const QString aus = Ogrinfo(mappe);
    EXPECT_TRUE(aus.contains(QStringLiteral("Layer name: WorkSheet1"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Name (String) = Müller"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Wert (Real) = 1.5"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Name (String) = Flur 7"))) << aus.toStdString();
    EXPECT_EQ(aus.count(QStringLiteral("OGRFeature(WorkSheet1)")), 3);
    EXPECT_TRUE(QDir(ordner.path()).entryList({QStringLiteral("tmp_dao_*")}).isEmpty());

    // Without overwrite an existing workbook is refused and stays as it was.
    const QByteArray vorher = [&] { QFile f(mappe); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_FALSE(DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QStringLiteral("Tab"), mappe, QStringLiteral("WorkSheet1"),
                                 QString(), QStringLiteral("8.0"), false));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("Fehler beim Export der Tabelle nach Excel\r\n")));
    QFile f(mappe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vorher);

    // A missing table or database, a sheet name Excel refuses: message, false, no workbook;
    // the words the user gave are shown escaped, their controls and their own "&".
    const struct
    {
        const char *tabelle, *blatt, *gezeigt;
    } fälle[] = {
        {"Fehlt", "WorkSheet1", "\r\n3078 Die Tabelle 'Fehlt' wurde nicht gefunden."},
        {"F&\x1b]0;x\a", "WorkSheet1", "\r\n3078 Die Tabelle 'F&amp;&#x1B;]0;x&#x7;' wurde nicht gefunden."},
        {"Tab", "B/\x1b[2J&", "\r\n3125 'B/&#x1B;[2J&amp;' ist kein zulässiger Name."},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.tabelle);
        Dienst().einträge.clear();
        EXPECT_FALSE(DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QString::fromUtf8(f.tabelle), Pfad(QStringLiteral("n.xlsx")),
                                     QString::fromUtf8(f.blatt), QString(), QStringLiteral("8.0"), true));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QString::fromUtf8(f.gezeigt))) << Dienst().LetzterText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(Pfad(QStringLiteral("n.xlsx"))));
    }
    Dienst().einträge.clear();
    EXPECT_FALSE(DAO_ExportExcel(Pfad(QStringLiteral("fehlt.sqlite")), QStringLiteral("Tab"), Pfad(QStringLiteral("n.xlsx")),
                                 QStringLiteral("WorkSheet1"), QString(), QStringLiteral("8.0"), true));
    EXPECT_EQ(Dienst().einträge.size(), 1u);
}

// In a folder every user may write into, a co-user plants a link at the workbook's name.
// The workbook is built in the working folder and replaces the link itself; the file the
// link leads to keeps its bytes. A workbook replaced again keeps a colleague's mode (0664).
TEST_F(DbTest, ExcelExportNeverWritesThroughALink)
{
    Datenbank db = Neu(QStringLiteral("e.sqlite"));
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("Tab"), QStringLiteral("Name"), dbText));
    db.Ausführen(QStringLiteral("INSERT INTO Tab VALUES ('Müller')"));
    db.Schließen();
    const QString geteilt = Pfad(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString draußen = Pfad(QStringLiteral("draussen")), mappe = geteilt + QStringLiteral("/aus.xlsx");
    {
        QFile f(draußen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fremd");
    }
    ASSERT_TRUE(QFile::link(draußen, mappe));
    auto exportieren = [&] {
        return DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QStringLiteral("Tab"), mappe, QStringLiteral("WorkSheet1"),
                               QString(), QStringLiteral("8.0"), true);
    };
    ASSERT_TRUE(exportieren()) << Dienst().LetzterText().toStdString();
    EXPECT_FALSE(QFileInfo(mappe).isSymLink());
    EXPECT_TRUE(Ogrinfo(mappe).contains(QStringLiteral("= Müller"))) << Ogrinfo(mappe).toStdString();
    QFile f(draußen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("fremd"));
    const auto geteilteRechte = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(mappe, geteilteRechte));
    ASSERT_TRUE(exportieren());
    EXPECT_EQ(QFile::permissions(mappe) & 0x0777, 0x0664);
    EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("aus.xlsx")});
}

TEST_F(DbTest, CompactionInPlace)
{
    EXPECT_FALSE(DAO_Komprimieren(Pfad(QStringLiteral("fehlt.sqlite"))));
    EXPECT_TRUE(Dienst().einträge.empty());

    const QString pfad = Pfad(QStringLiteral("k.v2.sqlite"));
    {
        Datenbank db = Neu(QStringLiteral("k.v2.sqlite"));
        db.Ausführen(QStringLiteral("CREATE TABLE t (a TEXT); CREATE INDEX \"t.a\" ON t (a)"));
        Transaktion t(db);
        for (int i = 0; i < 2000; ++i)
            db.Ausführen(QStringLiteral("INSERT INTO t VALUES (?1)"), {Wert(QString(200, QLatin1Char('x')) + QString::number(i))});
        t.Bestätigen();
        db.Ausführen(QStringLiteral("DELETE FROM t WHERE rowid > 10"));
        // Held open by the program: refused, file untouched.
        EXPECT_FALSE(DAO_Komprimieren(pfad));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Fehler"));
        db.Schließen();
    }
    const qint64 vorher = QFileInfo(pfad).size();
    // A database shared with the group keeps its mode, and nothing else appears beside it.
    ASSERT_TRUE(QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QStringList daneben = QDir(QFileInfo(pfad).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_TRUE(DAO_Komprimieren(pfad)) << Dienst().LetzterText().toStdString();
    EXPECT_LT(QFileInfo(pfad).size(), vorher / 4);
    EXPECT_EQ(QFile::permissions(pfad) & 0x0777, 0x0640);
    EXPECT_FALSE(QFileInfo(pfad).isSymLink());
    EXPECT_EQ(QDir(QFileInfo(pfad).path()).entryList(QDir::Files | QDir::Hidden | QDir::System), daneben);
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT count(*) || ',' || (SELECT count(*) FROM sqlite_master WHERE type='index') FROM t")),
              QStringLiteral("10,1"));

    // A file that is no database: message with number, file untouched.
    const QString kaputt = Pfad(QStringLiteral("kaputt.sqlite"));
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    Dienst().einträge.clear();
    EXPECT_FALSE(DAO_Komprimieren(kaputt));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QStringLiteral(" (26)"))) << Dienst().einträge[0].text.toStdString();
    EXPECT_EQ(QFileInfo(kaputt).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(Pfad(QStringLiteral("kaputt.$$$"))));
}

// SQLite's integrity check reports damage as rows and still ends without error. A database
// whose index disagrees with its table in one row (its schema altered behind SQLite's back)
// is refused: the file keeps its bytes, no work file stays, and the message names the
// database and the check's first line.
TEST_F(DbTest, CompactionRefusesADamagedDatabase)
{
    const QString pfad = Pfad(QStringLiteral("schaden.sqlite"));
    Sqlite3(pfad, QStringLiteral("CREATE TABLE t(x, y); CREATE INDEX i ON t(x); WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL "
                                 "SELECT k + 1 FROM n WHERE k < 2000) INSERT INTO t SELECT k, CASE k WHEN 7 THEN 700 ELSE "
                                 "k END FROM n; DELETE FROM t WHERE rowid > 10; PRAGMA writable_schema = ON; "
                                 "UPDATE sqlite_schema SET sql = 'CREATE INDEX i ON t(y)' WHERE name = 'i'"));
    ASSERT_EQ(Sqlite3(pfad, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("row 7 missing from index i"));
    const QByteArray vorher = Bytes(pfad);
    const QString arbeit = Pfad(QStringLiteral("arbeit"));
    ASSERT_TRUE(QDir().mkpath(arbeit));
    const QString bisher = std::exchange(tempArbeitsverzeichnis, arbeit + QLatin1Char('/'));
    struct Zurück
    {
        QString wert;
        ~Zurück() { tempArbeitsverzeichnis = wert; }
    } zurück{bisher};
    const QStringList daneben = QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);

    EXPECT_FALSE(DAO_Komprimieren(pfad));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Fehler"));
    EXPECT_EQ(Dienst().einträge[0].text, QStringLiteral("Die Datenbank '") + PfadText(pfad) +
                                             QStringLiteral("' ist beschädigt und bleibt, wie sie ist: row 7 missing "
                                                            "from index i (11)"));
    EXPECT_EQ(Bytes(pfad), vorher);
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), daneben);
    EXPECT_TRUE(QDir(arbeit).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// In a folder every user may write into, a co-user can plant at a database's name a link to
// a private database of the user, a second name of one, or a database of their own. None of
// them is compacted: the compacted copy would take the name's place as a file of the user
// holding what the name leads to. False without a message, and everything stays as it was.
TEST_F(DbTest, CompactionOnlyOfARegularFileOfTheUsersOwn)
{
    const QString privat = Pfad(QStringLiteral("privat")), geteilt = Pfad(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(privat) && QDir().mkpath(geteilt));
    ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    const QString db = privat + QStringLiteral("/punkte.sqlite");
    Sqlite3(db, QStringLiteral("CREATE TABLE QGIS(rev_pnr TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < 2000) INSERT INTO QGIS SELECT printf('%0200d', i) FROM n; "
                               "DELETE FROM QGIS WHERE rowid > 3"));
    ASSERT_EQ(chmod(QFile::encodeName(db).constData(), 0600), 0);
    const QByteArray vorher = Bytes(db);

    struct Fall
    {
        const char* name;
        std::function<bool(const QString&)> pflanzen;   // false: cannot be made here
    };
    const Fall fälle[] = {
        {"link.sqlite", [&](const QString& p) { return QFile::link(db, p); }},
        {"zweitname.sqlite",
         [&](const QString& p) { return ::link(QFile::encodeName(db).constData(), QFile::encodeName(p).constData()) == 0; }},
        // Giving a file away needs root (as the tests run here): the last case.
        {"fremd.sqlite",
         [&](const QString& p) {
             return QFile::copy(db, p) && chown(QFile::encodeName(p).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString p = geteilt + QLatin1Char('/') + QString::fromUtf8(f.name);
        if (!f.pflanzen(p)) {
            ASSERT_STREQ(f.name, "fremd.sqlite");
            GTEST_SKIP() << "another user's file needs root to be made (chown); the other cases ran";
        }
        struct stat davor {};
        ASSERT_EQ(lstat(QFile::encodeName(p).constData(), &davor), 0);
        EXPECT_FALSE(DAO_Komprimieren(p));
        EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
        struct stat danach {};
        ASSERT_EQ(lstat(QFile::encodeName(p).constData(), &danach), 0);
        EXPECT_EQ(danach.st_ino, davor.st_ino);
        EXPECT_EQ(danach.st_mode, davor.st_mode);
        EXPECT_EQ(danach.st_size, davor.st_size);
        EXPECT_EQ(Bytes(db), vorher);
        EXPECT_EQ(QFile::permissions(db) & 0x0777, 0x0600);
        EXPECT_EQ(QDir(geteilt).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                  int(&f - fälle) + 1);
    }
}

// A co-user of a folder every user may write into swaps the database's name, again and again
// while the compaction works, with a link to a private database of the user, or with another
// database of the user's own beside it. The compaction reads the file it judged and puts its
// copy in place only while the name holds that file: the private data never appear in the
// shared folder, and each file keeps its own rows under its own name.
TEST_F(DbTest, CompactionWhileACoUserSwapsTheName)
{
    Frist frist(240, "compactions while a second process swaps the name");
    const QString privat = Pfad(QStringLiteral("privat")), geteilt = Pfad(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(privat) && QDir().mkpath(geteilt));
    ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    // A database of one table `tabelle` holding `marke` three times, after 2000 longer rows
    // were deleted (so that a compaction has something to do).
    auto datenbank = [](const QString& pfad, const QString& tabelle, const QString& marke, mode_t modus) {
        Sqlite3(pfad, QStringLiteral("CREATE TABLE %1(wert TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 2000) INSERT INTO %1 SELECT '%2' || printf('%0200d', i) FROM n; "
                                     "DELETE FROM %1 WHERE rowid > 3")
                          .arg(tabelle, marke));
        EXPECT_EQ(chmod(QFile::encodeName(pfad).constData(), modus), 0);
    };
    auto inhalt = [](const QString& pfad, const QString& tabelle) {
        return Sqlite3(pfad, QStringLiteral("SELECT group_concat(substr(wert, 1, 6)) FROM %1").arg(tabelle));
    };
    const QString geheim = privat + QStringLiteral("/punkte.sqlite");
    datenbank(geheim, QStringLiteral("P"), QStringLiteral("GEHEIM"), 0600);
    const QByteArray geheimVorher = Bytes(geheim);

    struct Fall
    {
        const char* name;
        std::function<void(const QString& p)> daneben;   // what the co-user swaps in
        const char* tabelle;                               // the other file's table (empty: a link)
    };
    const Fall fälle[] = {
        {"link", [&](const QString& p) { ASSERT_TRUE(QFile::link(geheim, p)); }, ""},
        {"eigene", [&](const QString& p) { datenbank(p, QStringLiteral("B"), QStringLiteral("ANDERE"), 0644); }, "B"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString a = geteilt + QStringLiteral("/a.sqlite"), b = geteilt + QLatin1Char('/') + QString::fromUtf8(f.name);
        datenbank(a, QStringLiteral("A"), QStringLiteral("EIGENE"), 0644);
        f.daneben(b);
        int eingesetzt = 0;
        NamenTausch tausch(a, b);
        // Until the second process has swapped often and some compactions went through. The
        // bound is the second process's work, not the number of tries: while it waits for its
        // turn on a busy machine with the link at the name, each try ends at once.
        for (int i = 0; tausch.Läuft() && tausch.Bisher() < 100000 && (i < 30 || eingesetzt < 3 || tausch.Bisher() < 30);
             ++i) {
            if (DAO_Komprimieren(a))
                ++eingesetzt;
            Dienst().einträge.clear();
        }
        const long getauscht = tausch.Anhalten();
        ASSERT_GE(getauscht, 30) << "the second process hardly ran (" << std::strerror(tausch.Fehler()) << ")";
        EXPECT_GE(eingesetzt, 3);

        EXPECT_EQ(inhalt(a, QStringLiteral("A")), QStringLiteral("EIGENE,EIGENE,EIGENE"));
        EXPECT_EQ(QFile::permissions(a) & 0x0777, 0x0644);
        if (*f.tabelle) {
            EXPECT_EQ(inhalt(b, QString::fromUtf8(f.tabelle)), QStringLiteral("ANDERE,ANDERE,ANDERE"));
            EXPECT_EQ(Sqlite3(a, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'B'")), QStringLiteral("0"));
        } else {
            EXPECT_TRUE(QFileInfo(b).isSymLink());
        }
        // Nothing else in the shared folder, and no private row in any file there.
        const QStringList da = QDir(geteilt).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(da, (QStringList{QStringLiteral("a.sqlite"), QString::fromUtf8(f.name)}));
        for (const QString& n : da) {
            if (!QFileInfo(geteilt + QLatin1Char('/') + n).isSymLink()) {
                EXPECT_FALSE(Bytes(geteilt + QLatin1Char('/') + n).contains("GEHEIM")) << n.toStdString();
            }
        }
        EXPECT_EQ(Bytes(geheim), geheimVorher);
        EXPECT_EQ(QFile::permissions(geheim) & 0x0777, 0x0600);
        QFile::remove(a);
        QFile::remove(b);
    }
}

// The name is looked at before the compacted copy is exchanged with it, and what the
// exchange brought out after: a co-user who swaps the name with another database of the
// user's at either moment leaves both as they were, each under the name the swap gave it,
// with its bytes and its inode. Swapped before the first look, the other database is not
// even moved (its change time stays).
TEST_F(DbTest, CompactionLooksAtTheNameBeforeAndAfterTheExchange)
{
    const QString a = Pfad(QStringLiteral("a.sqlite")), b = Pfad(QStringLiteral("b.sqlite"));
    auto datenbank = [](const QString& pfad, const char* marke) {
        QFile::remove(pfad);
        Sqlite3(pfad, QStringLiteral("CREATE TABLE t(w TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                     "WHERE i < 500) INSERT INTO t SELECT '%1' || printf('%0200d', i) FROM n; "
                                     "DELETE FROM t WHERE rowid > 2")
                          .arg(QLatin1String(marke)));
    };
    struct Stand
    {
        QByteArray bytes;
        struct stat st {};
    };
    auto stand = [](const QString& pfad) {
        Stand s;
        s.bytes = Bytes(pfad);
        EXPECT_EQ(lstat(QFile::encodeName(pfad).constData(), &s.st), 0);
        return s;
    };
    struct Zurück
    {
        ~Zurück() { EinsetzenBeobachten({}); }
    } zurück;
    for (const Einsetzmoment moment : {Einsetzmoment::VorDemBlick, Einsetzmoment::VorDemTausch}) {
        SCOPED_TRACE(int(moment));
        datenbank(a, "EIGENE");
        datenbank(b, "ANDERE");
        Stand inA, inB;   // after the swap: the other database at a, the judged one at b
        bool getauscht = false;
        EinsetzenBeobachten([&](Einsetzmoment m) {
            if (m != moment || getauscht)
                return;
            getauscht = renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                                  RENAME_EXCHANGE) == 0;
            inA = stand(a);
            inB = stand(b);
            QThread::msleep(20);   // a later move shows in the change time
        });
        Dienst().einträge.clear();
        EXPECT_FALSE(DAO_Komprimieren(a));
        EinsetzenBeobachten({});
        ASSERT_TRUE(getauscht);
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_TRUE(Dienst().einträge[0].text.contains(QStringLiteral("sie wurde inzwischen durch eine andere ersetzt")))
            << Dienst().LetzterText().toStdString();
        const Stand nachA = stand(a), nachB = stand(b);
        EXPECT_EQ(nachA.bytes, inA.bytes);
        EXPECT_EQ(nachB.bytes, inB.bytes);
        EXPECT_EQ(nachA.st.st_ino, inA.st.st_ino);
        EXPECT_EQ(nachB.st.st_ino, inB.st.st_ino);
        EXPECT_TRUE(nachA.bytes.contains("ANDERE") && nachB.bytes.contains("EIGENE"));
        if (moment == Einsetzmoment::VorDemBlick) {
            EXPECT_EQ(nachA.st.st_ctim.tv_sec, inA.st.st_ctim.tv_sec);
            EXPECT_EQ(nachA.st.st_ctim.tv_nsec, inA.st.st_ctim.tv_nsec);
        }
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("a.sqlite"), QStringLiteral("b.sqlite")}));
    }
}

// What another program holds, or what a crash left beside the database, is never compacted
// away: a writer of another process (its lock), a journal SQLite would roll back, a log (WAL)
// holding pages, a connection to a database in WAL mode. The database then stays as it is,
// with a message naming the reason. A journal of a finished transaction kept in place (its
// header zeroed) and an empty log do not count, and a database in WAL mode closed cleanly
// is compacted.
TEST_F(DbTest, CompactionLeavesWhatAnotherProgramOrACrashHolds)
{
    Frist frist(120, "compactions beside a writer and left-overs", Fristmaß::Uhr);
    // a name the messages must show escaped: its "&" and a terminal's title sequence
    const QString pfad = Pfad(QStringLiteral("d&\x1b]0;x\a.sqlite"));
    auto neu = [&](const QString& modus) {
        QFile::remove(pfad);
        Sqlite3(pfad, QStringLiteral("PRAGMA journal_mode = %1; CREATE TABLE t(a TEXT); WITH RECURSIVE n(i) AS (SELECT 1 "
                                     "UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO t SELECT printf('%0300d', i) "
                                     "FROM n; DELETE FROM t WHERE rowid > 2")
                          .arg(modus));
    };

    // Another process in the middle of a write transaction.
    neu(QStringLiteral("DELETE"));
    QProcess schreiber;
    schreiber.start(QStringLiteral("sqlite3"), {pfad});
    ASSERT_TRUE(schreiber.waitForStarted());
    schreiber.write("BEGIN IMMEDIATE; INSERT INTO t VALUES ('neu');\n");
    ASSERT_TRUE(schreiber.waitForBytesWritten(20000));
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool gesperrt = false;
    for (int i = 0; i < 2000 && !gesperrt; ++i) {
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = 0x40000001;   // the byte a writer holds
        l.l_len = 1;
        ASSERT_EQ(fcntl(fd, F_GETLK, &l), 0);
        gesperrt = l.l_type != F_UNLCK;
        if (!gesperrt)
            QThread::msleep(10);
    }
    ::close(fd);
    ASSERT_TRUE(gesperrt) << "the writer took no lock";
    QByteArray vorher = Bytes(pfad);
    EXPECT_FALSE(DAO_Komprimieren(pfad));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QStringLiteral(" (5)"))) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(Bytes(pfad), vorher);
    schreiber.write("COMMIT;\n.quit\n");
    schreiber.closeWriteChannel();
    ASSERT_TRUE(schreiber.waitForFinished(20000));
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("3"));

    // Another process has a database in WAL mode open and has only read so far (its log is
    // empty): what it commits goes into the log beside the file, so a compaction now would
    // set the file aside under that log and lose the commit.
    neu(QStringLiteral("WAL"));
    QProcess leser;
    leser.start(QStringLiteral("sqlite3"), {pfad});
    ASSERT_TRUE(leser.waitForStarted());
    leser.write("SELECT count(*) FROM t;\n");
    ASSERT_TRUE(leser.waitForReadyRead(20000));
    leser.readAll();
    vorher = Bytes(pfad);
    Dienst().einträge.clear();
    EXPECT_FALSE(DAO_Komprimieren(pfad));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QStringLiteral(" (5)"))) << Dienst().LetzterText().toStdString();
    EXPECT_EQ(Bytes(pfad), vorher);
    leser.write("INSERT INTO t VALUES ('neu');\n.quit\n");
    leser.closeWriteChannel();
    ASSERT_TRUE(leser.waitForFinished(20000));
    EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("3"));
    QFile::remove(pfad + QStringLiteral("-wal"));
    QFile::remove(pfad + QStringLiteral("-shm"));

    struct Fall
    {
        const char* name;
        const char* modus;      // journal mode of the database
        const char* endung;     // what lies beside it
        QByteArray bytes;
        bool komprimiert;
    };
    const QByteArray magie("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const Fall fälle[] = {
        {"heißes Journal", "DELETE", "-journal", magie + QByteArray(504, '\0'), false},
        {"geleertes Journal", "PERSIST", "-journal", QByteArray(512, '\0'), true},
        {"Log mit Seiten", "WAL", "-wal", QByteArray(4128, '\x01'), false},
        {"leeres Log", "WAL", "-wal", QByteArray(), true},
        {"WAL sauber geschlossen", "WAL", "", QByteArray(), true},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        neu(QString::fromUtf8(f.modus));
        const QString daneben = pfad + QString::fromUtf8(f.endung);
        if (*f.endung) {
            QFile d(daneben);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
            d.write(f.bytes);
        }
        vorher = Bytes(pfad);
        Dienst().einträge.clear();
        EXPECT_EQ(DAO_Komprimieren(pfad), f.komprimiert) << Dienst().LetzterText().toStdString();
        if (f.komprimiert) {
            EXPECT_TRUE(Dienst().einträge.empty());
            EXPECT_LT(QFileInfo(pfad).size(), vorher.size());
            if (*f.endung)
                QFile::remove(daneben);
            EXPECT_EQ(Sqlite3(pfad, QStringLiteral("SELECT count(*) || ',' || min(a) FROM t")),
                      QStringLiteral("2,") + QString(299, QLatin1Char('0')) + QLatin1Char('1'));
        } else {
            ASSERT_EQ(Dienst().einträge.size(), 1u);
            EXPECT_TRUE(Dienst().einträge[0].text.contains(PfadText(daneben))) << Dienst().LetzterText().toStdString();
            EXPECT_FALSE(Dienst().einträge[0].text.contains(QLatin1Char('\x1b')));
            EXPECT_TRUE(Dienst().einträge[0].text.endsWith(QStringLiteral(" (3045)")));
            EXPECT_EQ(Bytes(pfad), vorher);
            EXPECT_TRUE(QFileInfo::exists(daneben));
            QFile::remove(daneben);
        }
    }
}

// The process in the user's German locale (the separator check switched off): the library
// prints the cells' numbers and the page margins with the C library, and the workbook must
// still hold every number with "." and read back as the numbers it holds, byte for byte as
// under the C locale.
TEST_F(DbTest, ExcelExportUnterDeutschemGebietsschemaGleichWieUnterC)
{
    Datenbank db = Neu(QStringLiteral("e.sqlite"));
    ASSERT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("Tab"), QStringLiteral("Name"), dbText));
    ASSERT_TRUE(DAO_CreateField(db, QStringLiteral("Tab"), QStringLiteral("Wert"), dbDouble, 0));
    db.Ausführen(QStringLiteral("INSERT INTO Tab VALUES ('halb', 1.5), ('minus', -2.25), ('groß', 123456789.125), "
                                "('klein', 0.001), ('ganz', 3)"));
    db.Schließen();
    std::map<std::string, QString> gelesen;
    for (const char* ort : {"C", DeutschesGebietsschema}) {
        SCOPED_TRACE(ort);
        const QString mappe = Pfad(QString::fromLatin1(ort) + QStringLiteral(".xlsx"));
        {
            const ProzessGebietsschema gebiet(ort);
            ASSERT_TRUE(gebiet.Gesetzt());
            ASSERT_TRUE(DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QStringLiteral("Tab"), mappe,
                                        QStringLiteral("WorkSheet1"), QString(), QStringLiteral("8.0"), true))
                << Dienst().LetzterText().toStdString();
        }
        gelesen[ort] = MappeGelesen(mappe);
    }
    const QString& de = gelesen[DeutschesGebietsschema];
    EXPECT_EQ(de, gelesen["C"]);
    for (const char* zeile : {"rand left float 0.7\n", "rand top float 0.75\n", "rand header float 0.3\n",
                              "zelle B2 float 1.5\n", "zelle B3 float -2.25\n", "zelle B4 float 123456789.125\n",
                              "zelle B5 float 0.001\n", "zelle B6 int 3\n", "zelle A4 str 'groß'\n"})
        EXPECT_TRUE(de.contains(QString::fromUtf8(zeile))) << zeile << de.toStdString();
    EXPECT_TRUE(de.contains(QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                           "header=\"0.3\" footer=\"0.3\"/>")))
        << de.toStdString();
}
