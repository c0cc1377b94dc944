// Legacy .mdb files become SQLite working copies; the .mdb is never written.
#include "database/mdbimport.h"
#include "common/global.h"
#include "hilfe.h"
#include "support/gebietsschema.h"
#include "support/pfade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <map>
#include <string>

namespace {
const QString kMdb = Testdaten("/database/punkte_alt.mdb");

QByteArray Prüfsumme(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
}  // namespace

TEST_F(DbTest, MdbOpensAsWorkingCopy)
{
    const QByteArray vorher = Prüfsumme(kMdb);
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    EXPECT_TRUE(IstAltDatenbank(QStringLiteral("/a/Alt.MDB")));
    EXPECT_FALSE(IstAltDatenbank(QStringLiteral("/a/neu.sqlite")));

    Datenbank db = DatenbankÖffnenOderUmwandeln(kMdb);
    ASSERT_TRUE(db.IstOffen());
    EXPECT_TRUE(db.Pfad().startsWith(tempArbeitsverzeichnis + QStringLiteral("_tmpMdb_punkte_alt_")));
    EXPECT_TRUE(db.Pfad().endsWith(QStringLiteral(".sqlite")));
    EXPECT_TRUE(DAO_TableExists(db, QStringLiteral("Punkte")));
    EXPECT_FALSE(DAO_TableExists(db, QStringLiteral("MSysObjects")));
    struct Fall { const char* feld; int typ; };
    for (Fall f : {Fall{"id", dbText}, Fall{"Nummer", dbLong}, Fall{"Hoehe", dbDouble}, Fall{"Bemerkung", dbMemo},
                   Fall{"Gueltig", dbBoolean}})
        EXPECT_EQ(DAO_FieldType(db, QStringLiteral("Punkte"), QString::fromUtf8(f.feld)), f.typ) << f.feld;
    EXPECT_EQ(Sqlite3(db.Pfad(), QStringLiteral("SELECT id || '|' || quote(Nummer) || '|' || quote(Hoehe) || '|' || "
                                                "quote(Bemerkung) || '|' || Gueltig FROM Punkte ORDER BY rowid")),
              QStringLiteral("DENW36AL00001|1|101.25|'Grenzstein, Ostseite'|-1\n"
                             "DENW36AL00002|2|99.5|NULL|0\n"
                             "denw36al00003|NULL|NULL|'Höhe unbekannt – Schacht'|-1"));
    // The index came along and seeks work on the copy.
    EXPECT_TRUE(DAO_IndexExists(db, QStringLiteral("Punkte"), QStringLiteral("id")));
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("DENW36AL00003"), QStringLiteral("Punkte"), QStringLiteral("id"),
                           QStringLiteral("Bemerkung")),
              QStringLiteral("Höhe unbekannt – Schacht"));
    db.Schließen();
    EXPECT_EQ(Prüfsumme(kMdb), vorher);
}

TEST_F(DbTest, MdbThatIsNoDatabaseFails)
{
    const QString falsch = Pfad(QStringLiteral("falsch.mdb"));
    QFile f(falsch);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    EXPECT_THROW(MdbNachSqlite(falsch, Pfad(QStringLiteral("z.sqlite"))), DBFehler);
    EXPECT_THROW(MdbNachSqlite(Pfad(QStringLiteral("fehlt.mdb")), Pfad(QStringLiteral("z.sqlite"))), DBFehler);
    EXPECT_FALSE(QFile::exists(Pfad(QStringLiteral("z.sqlite"))));
    EXPECT_TRUE(QDir(ordner.path()).entryList({QStringLiteral("*.tmp_dao_neu")}).isEmpty());
}

// mdbtools prints the values of number columns with the C library: under the user's German
// locale (the separator check switched off) the copy still holds the numbers the file holds,
// as numbers, the same as under the C locale.
TEST_F(DbTest, MdbZahlenUnterDeutschemGebietsschemaGleichWieUnterC)
{
    std::map<std::string, QString> gelesen;
    for (const char* ort : {"C", DeutschesGebietsschema}) {
        SCOPED_TRACE(ort);
        const QString kopie = Pfad(QString::fromLatin1(ort) + QStringLiteral(".sqlite"));
        {
            const ProzessGebietsschema gebiet(ort);
            ASSERT_TRUE(gebiet.Gesetzt());
            MdbNachSqlite(kMdb, kopie);
        }
        gelesen[ort] = Sqlite3(kopie, QStringLiteral("SELECT id || '|' || typeof(Hoehe) || '|' || quote(Hoehe) FROM Punkte "
                                                     "ORDER BY rowid"));
    }
    EXPECT_EQ(gelesen[DeutschesGebietsschema], QStringLiteral("DENW36AL00001|real|101.25\n"
                                                              "DENW36AL00002|real|99.5\n"
                                                              "denw36al00003|null|NULL"));
    EXPECT_EQ(gelesen[DeutschesGebietsschema], gelesen["C"]);
}
