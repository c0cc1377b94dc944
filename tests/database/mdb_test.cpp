// Legacy .mdb files become SQLite working copies; the .mdb is never written.
#include "database/mdbimport.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/zitat.h"
#include "hilfe.h"
#include "support/gebietsschema.h"
#include "support/pfade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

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

namespace {

// The error output of this process, caught in a file while the object lives.
class Fehlerausgabe
{
public:
    explicit Fehlerausgabe(const QString& datei) : pfad(datei)
    {
        std::fflush(stderr);
        alt = ::dup(2);
        const int neu = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(neu, 0);
        ::dup2(neu, 2);
        ::close(neu);
    }
    ~Fehlerausgabe() { Ende(); }
    QByteArray Ende()
    {
        if (alt >= 0) {
            std::fflush(stderr);
            ::dup2(alt, 2);
            ::close(alt);
            alt = -1;
        }
        QFile f(pfad);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QString pfad;
    int alt = -1;
};

// What the working folder holds besides `außer`.
QStringList Übrig(const QString& ordner, const QStringList& außer = {})
{
    QStringList l = QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& a : außer)
        l.removeAll(a);
    return l;
}

}  // namespace

// Damaged files on which the MDB library reads far outside its pages (the catalogue's page
// pointer bent; the table's count of indexes bent): the conversion says the file is damaged,
// naming it, and this process goes on; no copy and no working file is left.
TEST_F(DbTest, BeschädigteMdbIstEinFehlerKeinAbsturz)
{
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    // the file under a name with "&", a line feed, a terminal's controls and a right-to-left
    // override: the error names it escaped
    Testordner quelle;
    for (const char* name : {"punkte_alt_katalog_kaputt.mdb", "punkte_alt_index_kaputt.mdb"}) {
        SCOPED_TRACE(name);
        const QString mdb = quelle.path() + QString::fromUtf16(u"/ka&putt\x1b]0;t\x07\n\x202e_") + QString::fromLatin1(name);
        ASSERT_TRUE(QFile::copy(Testdaten("/database/") + QString::fromLatin1(name), mdb));
        const QString ziel = Pfad(QStringLiteral("kopie.sqlite"));
        try {
            MdbNachSqlite(mdb, ziel);
            ADD_FAILURE() << "converted";
        } catch (const DBFehler& f) {
            EXPECT_EQ(f.nummer, 3049);
            EXPECT_EQ(f.beschreibung,
                      QStringLiteral("Die Datei '%1' ist beschädigt und kann nicht gelesen werden.").arg(PfadText(mdb)));
        }
        EXPECT_EQ(Übrig(ordner.path()), QStringList());
    }
}

// Names inside the file with a terminal's controls, which the MDB library prints to the error
// output as they stand when it reports on them: nothing of them reaches this process's error
// output, and the copy keeps them as names.
TEST_F(DbTest, NamenAusDerMdbErreichenDasTerminalNicht)
{
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    const QString ziel = Pfad(QStringLiteral("kopie.sqlite"));
    Fehlerausgabe fehler(Pfad(QStringLiteral("stderr.txt")));
    MdbNachSqlite(Testdaten("/database/steuerzeichen.mdb"), ziel);
    const QByteArray ausgabe = fehler.Ende();
    EXPECT_EQ(ausgabe, QByteArray()) << ausgabe.toStdString();
    Datenbank db = Datenbank::Öffnen(ziel, true);
    EXPECT_TRUE(DAO_TableExists(db, QString::fromUtf8("Pu\x1b]0;x\x07\nnkte")));
    db.Schließen();
    EXPECT_EQ(Übrig(ordner.path(), {QStringLiteral("kopie.sqlite"), QStringLiteral("stderr.txt")}), QStringList());
}

// ESC while the conversion runs ends it: no copy at the target, no working file, and the
// error says it was cancelled.
TEST_F(DbTest, EscBrichtDieMdbUmwandlungAb)
{
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    const QString ziel = Pfad(QStringLiteral("kopie.sqlite"));
    QWidget fenster;
    fenster.show();
    // pressed in the conversion's first yield
    QTimer::singleShot(0, &fenster, [&] { QTest::keyClick(&fenster, Qt::Key_Escape); });
    try {
        MdbNachSqlite(kMdb, ziel);
        ADD_FAILURE() << "converted";
    } catch (const DBFehler& f) {
        EXPECT_EQ(f.beschreibung, QStringLiteral("Das Einlesen der Datei '%1' wurde abgebrochen.").arg(PfadText(kMdb)));
    }
    AbbruchAnfordern(false);
    EXPECT_EQ(Übrig(ordner.path()), QStringList());
}

// The helper killed from outside in the middle of its work (the system short of memory): the
// conversion says so, and no copy and no working file is left. The kill is tried again while
// it met a helper that had already ended.
TEST_F(DbTest, EineVonAußenBeendeteMdbUmwandlungHinterlässtNichts)
{
    tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    const QString ziel = Pfad(QStringLiteral("kopie.sqlite"));
    // This process's running child, or 0.
    const auto kind = [] {
        for (const QString& n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/") + n + QStringLiteral("/stat"));
            if (!n.front().isDigit() || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray z = stat.readAll();
            const QList<QByteArray> teile = z.mid(z.lastIndexOf(')') + 2).split(' ');
            if (teile.size() > 1 && teile[0] != "Z" && teile[1].toLongLong() == ::getpid())
                return n.toInt();
        }
        return 0;
    };
    bool getroffen = false;
    for (int versuch = 0; versuch < 20 && !getroffen; ++versuch) {
        QWidget fenster;
        QTimer::singleShot(0, &fenster, [&] {
            const int pid = kind();
            getroffen = pid > 0 && ::kill(pid, SIGKILL) == 0;
        });
        try {
            MdbNachSqlite(kMdb, ziel);
            EXPECT_FALSE(getroffen);
            QFile::remove(ziel);
        } catch (const DBFehler& f) {
            EXPECT_TRUE(getroffen);
            EXPECT_EQ(f.beschreibung,
                      QStringLiteral("Die Umwandlung der Datei '%1' wurde von außen beendet (Signal 9).").arg(PfadText(kMdb)));
        }
        EXPECT_EQ(Übrig(ordner.path()), QStringList());
    }
    EXPECT_TRUE(getroffen);
}
