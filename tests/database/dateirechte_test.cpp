// Database files hold owner data: a new one is for the user alone, journals included.
#include "hilfe.h"

#include <sys/stat.h>

TEST_F(DbTest, NewDatabasesAreForTheUserAlone)
{
    const mode_t alt = umask(0);   // even without any umask
    Datenbank db = Neu(QStringLiteral("eigen.sqlite"));
    db.Ausführen(QStringLiteral("CREATE TABLE t (a)"));
    {
        Transaktion t(db);
        db.Ausführen(QStringLiteral("INSERT INTO t VALUES (1)"));
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(Pfad(QStringLiteral("eigen.sqlite-journal"))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        t.Bestätigen();
    }
    umask(alt);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(Pfad(QStringLiteral("eigen.sqlite"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    db.Schließen();
    // A link planted in place of a new database is not followed.
    QFile ziel(Pfad(QStringLiteral("ziel")));
    ASSERT_TRUE(ziel.open(QIODevice::WriteOnly));
    ziel.close();
    ASSERT_TRUE(QFile::link(ziel.fileName(), Pfad(QStringLiteral("verweis.sqlite"))));
    EXPECT_THROW(Datenbank::Erstellen(Pfad(QStringLiteral("verweis.sqlite"))), DBFehler);
    EXPECT_EQ(QFileInfo(ziel.fileName()).size(), 0);
}

TEST_F(DbTest, NewDatabaseIsADatabaseFileFromTheStart)
{
    // Before anything is stored the file already holds its header (one page), so that
    // another program opening it by name finds a database and not an empty file, in UTF-8.
    Datenbank db = Neu(QStringLiteral("leer.sqlite"));
    QFile f(Pfad(QStringLiteral("leer.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kopf = f.readAll();
    EXPECT_EQ(kopf.size(), 4096);
    EXPECT_TRUE(kopf.startsWith(QByteArray("SQLite format 3\0", 16)));
    Datenbank zweite = Datenbank::Öffnen(Pfad(QStringLiteral("leer.sqlite")), true);
    EXPECT_EQ(zweite.Einzelwert(QStringLiteral("PRAGMA encoding")).Text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(zweite.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_master")).Text(), QStringLiteral("0"));
}
