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
