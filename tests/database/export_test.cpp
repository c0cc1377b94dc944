// The Excel export (read back by GDAL) and the compaction in place.
#include "database/export.h"
#include "hilfe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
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

    // A missing table or database: message, false, no workbook.
    for (const char* tab : {"Fehlt"}) {
        EXPECT_FALSE(DAO_ExportExcel(Pfad(QStringLiteral("e.sqlite")), QString::fromUtf8(tab), Pfad(QStringLiteral("n.xlsx")),
                                     QStringLiteral("WorkSheet1"), QString(), QStringLiteral("8.0"), true));
        EXPECT_FALSE(QFileInfo::exists(Pfad(QStringLiteral("n.xlsx"))));
    }
    EXPECT_FALSE(DAO_ExportExcel(Pfad(QStringLiteral("fehlt.sqlite")), QStringLiteral("Tab"), Pfad(QStringLiteral("n.xlsx")),
                                 QStringLiteral("WorkSheet1"), QString(), QStringLiteral("8.0"), true));
    EXPECT_EQ(Dienst().einträge.size(), 3u);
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
