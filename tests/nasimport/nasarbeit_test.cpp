// Where the import writes: its own working database beside other instances' ones, and its
// protocol when the NAS file's folder cannot be written.
#include "nastest.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/zitat.h"
#include "database/nasdb.h"
#include "nasimport/nasstatus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Run by NasArbeit.TwoImportsAtOnceGetTwoDatabases in child processes: one import into
// the given working folder with the name left to the reader. Without its variables it
// does nothing.
TEST(NasArbeit, ChildImportForTheTestOfTwoAtOnce)
{
    const QByteArray arbeit = qgetenv("KATAVO_NAS_KIND_ARBEIT");
    if (arbeit.isEmpty())
        GTEST_SKIP() << "runs only as a child process of NasArbeit.TwoImportsAtOnceGetTwoDatabases";
    NasImportUmgebung u;
    NasImportOptionen o;
    o.nasDatei = QString::fromUtf8(qgetenv("KATAVO_NAS_KIND_DATEI"));
    o.arbeitsverzeichnis = QString::fromUtf8(arbeit);
    o.configOrdner = u.config;
    o.protokollNichtSchreiben = true;
    ALKISDatenbankDatei.clear();
    NasImportErgebnis e;
    const bool ok = DAO_ALKISEinlesen(o, &e);
    std::printf("ERGEBNIS %d %lld %s\n", ok ? 1 : 0, e.objekte, e.datenbankPfad.toUtf8().constData());
    std::fflush(stdout);
}

TEST(NasArbeit, TwoImportsAtOnceGetTwoDatabases)
{
    NasImportUmgebung u;
    const QString datei = u.Kopie(NasSample());
    const QString arbeit = u.dir.path() + "/gemeinsam/";
    QDir().mkpath(arbeit);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KATAVO_NAS_KIND_ARBEIT", arbeit);
    env.insert("KATAVO_NAS_KIND_DATEI", datei);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=NasArbeit.ChildImportForTheTestOfTwoAtOnce"});
    }
    QStringList pfade;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString aus = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype i = aus.indexOf("ERGEBNIS ");
        ASSERT_GE(i, 0) << aus.toStdString();
        // "ERGEBNIS", success, objects, then the database's path to the line's end (blanks and all)
        const QString zeile = aus.mid(i).section('\n', 0, 0);
        ASSERT_GE(zeile.count(' '), 3) << aus.toStdString();
        EXPECT_EQ(zeile.section(' ', 1, 1), "1");
        EXPECT_GT(zeile.section(' ', 2, 2).toLongLong(), 30);
        pfade << zeile.section(' ', 3);
    }
    EXPECT_NE(pfade[0], pfade[1]);
    for (const QString& p : pfade) {
        EXPECT_TRUE(p.startsWith(arbeit + "_tmpDAOdbFile")) << p.toStdString();
        EXPECT_GT(QFileInfo(p).size(), 0) << p.toStdString();
        // the working database holds owner data: for the user alone
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << p.toStdString();
    }
    // within one instance a second name taken in the same second differs as well, and the
    // file of the first is left as it is
    const QString n1 = NasDatenbankNameReservieren(arbeit), n2 = NasDatenbankNameReservieren(arbeit);
    EXPECT_NE(n1, n2);
    EXPECT_TRUE(QFileInfo::exists(arbeit + n1));
    EXPECT_TRUE(QFileInfo::exists(arbeit + n2));
    EXPECT_TRUE(n1.contains(QString::number(::getpid())));
    // nor does a name taken in another folder in that second, or one given without a file:
    // a part of the program holding one of them never names the file of another part
    const QString anderer = u.dir.path() + "/anderer/";
    QString zeit, n3, n4;
    do {
        zeit = ZeitStempel();
        n3 = NasDatenbankNameReservieren(arbeit);
        n4 = NasDatenbankNameReservieren(anderer);
    } while (ZeitStempel() != zeit);
    const QString n5 = NasDatenbankName();
    EXPECT_EQ(QSet<QString>({n1, n2, n3, n4, n5}).size(), 5) << n3.toStdString() << ' ' << n4.toStdString();
    EXPECT_TRUE(QFileInfo::exists(anderer + n4));
    EXPECT_FALSE(QFileInfo::exists(arbeit + n5) || QFileInfo::exists(anderer + n5));
    EXPECT_TRUE(n5.startsWith("_tmpDAOdbFile") && n5.endsWith(".sqlite") && n5.contains(QString::number(::getpid())));
}

// A delivery on a read-only share: the protocol goes into the working folder under the
// delivery's own name (also one that the escape shows otherwise, "a&b.xml" as "a&amp;b.xml"),
// the log says where, and the import goes on.
TEST(NasArbeit, ProtocolGoesToTheWorkingFolderWhenTheNasFolderIsReadOnly)
{
    for (const char* name : {"bestand.xml", "a&b.xml"}) {
        SCOPED_TRACE(name);
        NasImportUmgebung u;
        const QString ordner = u.dir.path() + "/nurlesen/";
        QDir().mkpath(ordner);
        const QString datei = ordner + QString::fromUtf8(name);
        QFile::copy(NasSample(), datei);
        ASSERT_EQ(::chmod(QFile::encodeName(ordner).constData(), 0555), 0);
        struct Zurück
        {
            QString o;
            ~Zurück() { ::chmod(QFile::encodeName(o).constData(), 0755); }
        } zurück{ordner};
        // Root writes into a folder whatever its mode: the protocol's name is then taken by a
        // folder, which no one can append to.
        if (::access(QFile::encodeName(ordner).constData(), W_OK) == 0) {
            ::chmod(QFile::encodeName(ordner).constData(), 0755);
            ASSERT_TRUE(QDir().mkdir(datei + ".prn"));
            ::chmod(QFile::encodeName(ordner).constData(), 0555);
        }
        const QByteArray vorher = Lesen(datei);
        ASSERT_TRUE(u.Import(datei)) << u.ergebnis.log.toStdString() << u.ergebnis.fehler.toStdString();
        EXPECT_GT(u.ergebnis.objekte, 30);
        const QString ersatz = u.arbeit + QString::fromUtf8(name) + ".prn";
        EXPECT_EQ(u.ergebnis.protokollDatei, ersatz);
        EXPECT_EQ(QDir(u.arbeit).entryList({"*.prn"}, QDir::Files), QStringList{QString::fromUtf8(name) + ".prn"});
        EXPECT_TRUE(u.ergebnis.log.contains("Protokoll in: \"" + PfadText(ersatz) + "\"")) << u.ergebnis.log.toStdString();
        EXPECT_TRUE(Lesen(ersatz).contains((", Datei: \"" + PfadText(QString::fromUtf8(name)) + "\"\r\n").toUtf8()));
        EXPECT_EQ(Lesen(datei), vorher);
    }
    // where the folder can be written, the protocol stays beside the file
    NasImportUmgebung v;
    const QString kopie = v.Kopie(NasSample());
    ASSERT_TRUE(v.Import(kopie));
    EXPECT_EQ(v.ergebnis.protokollDatei, kopie + ".prn");
    EXPECT_TRUE(QFileInfo::exists(kopie + ".prn"));
}

// A delivery in a folder every user may write into: a co-user plants a link at the
// protocol's name while the import runs, leading to a file the user later runs. Nothing is
// appended through it: the protocol goes into the working folder, the log says where, the
// file the link leads to and the NAS file stay as they were.
TEST(NasArbeit, ProtocolNeverGoesThroughALinkPlantedInASharedFolder)
{
    NasImportUmgebung u;
    const QString geteilt = u.dir.path() + "/geteilt/";
    QDir().mkpath(geteilt);
    ASSERT_EQ(::chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    const QString datei = geteilt + "bestand.xml";
    ASSERT_TRUE(QFile::copy(NasSample(), datei));
    const QString draußen = u.dir.path() + "/profile.sh";
    {
        QFile f(draußen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("echo\n");
    }
    const QByteArray vorher = Lesen(datei);
    bool gepflanzt = false;
    NasImportOptionen o;
    o.anzeige.protokoll = [&](const QString& zeile) {
        if (!gepflanzt && zeile.contains(", Datenbank erstellen...")) {
            gepflanzt = QFile::link(draußen, datei + ".prn");
        }
    };
    ASSERT_TRUE(u.Import(datei, o)) << u.ergebnis.log.toStdString() << u.ergebnis.fehler.toStdString();
    ASSERT_TRUE(gepflanzt);
    EXPECT_EQ(Lesen(draußen), "echo\n");
    EXPECT_TRUE(QFileInfo(datei + ".prn").isSymLink());
    const QString ersatz = u.arbeit + "bestand.xml.prn";
    EXPECT_EQ(u.ergebnis.protokollDatei, ersatz);
    EXPECT_TRUE(u.ergebnis.log.contains("Protokoll in: \"" + PfadText(ersatz) + "\"")) << u.ergebnis.log.toStdString();
    EXPECT_TRUE(Lesen(ersatz).contains(", Datei: \"bestand.xml\"\r\n"));
    EXPECT_EQ(Lesen(datei), vorher);
}

}  // namespace
