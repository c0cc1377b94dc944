// The outputs a run holds back stand all or none: each placed so that what stood at its target
// can come back until the last stands, on a file system that exchanges names and on one that
// cannot (the system refuses it in a process of its own), with and without second names.
#include "common/atomar.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Stand
{
    QByteArray bytes;
    QString verweis;   // where a link leads; empty for a file
    ino_t knoten = 0;
    mode_t modus = 0;
};

Stand StandVon(const QString& pfad)
{
    Stand s;
    struct stat st {};
    if (lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        return s;
    s.knoten = st.st_ino;
    s.modus = st.st_mode & 07777;
    if (S_ISLNK(st.st_mode))
        s.verweis = QFileInfo(pfad).symLinkTarget();
    else
        s.bytes = Bytes(pfad);
    return s;
}

QStringList Alles(const QString& o)
{
    return QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// In the folder `o`: earlier outputs a.out (0640), c.out, a link verweis.out to a file outside
// the outputs, two lists that this run's success outdates; the run holds new a.out, n.out (no
// earlier one), verweis.out, and, when `scheitern`, b.out (a folder takes its name before the
// outputs are placed) and c.out after it. Placed, all stand or none: every target as before,
// its bytes, its mode, where a link led, and with `gleicherKnoten` its inode (a copy is
// another); nothing hidden is left either way.
void AlleOderKeine(const QString& o, bool scheitern, bool gleicherKnoten)
{
    for (const QString& n : Alles(o))
        QDir(o + n).exists() ? (void)QDir(o + n).removeRecursively() : (void)QFile::remove(o + n);
    Anlegen(o + U("a.out"), "alt a");
    ASSERT_EQ(chmod(QFile::encodeName(o + U("a.out")).constData(), 0640), 0);
    Anlegen(o + U("c.out"), "alt c");
    Anlegen(o + U("liste.out"), "alte Liste");
    Anlegen(o + U("liste2.out"), "alte Liste 2");
    Anlegen(o + U("draussen"), "draussen");
    ASSERT_TRUE(QFile::link(o + U("draussen"), o + U("verweis.out")));
    if (scheitern)
        Anlegen(o + U("b.out"), "alt b");
    QMap<QString, Stand> vorher;
    for (const QString& n : Alles(o))
        vorher[n] = StandVon(o + n);

    ZurückgehalteneAusgaben gehalten;
    const auto halten = [&](const char* name) {
        auto f = std::make_unique<AtomarDatei>(o + U(name));
        ASSERT_TRUE(f->open(QIODevice::WriteOnly)) << name;
        f->write(QByteArray("neu ") + name);
        ASSERT_TRUE(f->Fertigstellen()) << name;
        gehalten.Halten(std::move(f));
    };
    const auto veraltet = [](const QString&) { return true; };
    halten("a.out");
    gehalten.EntfernenHalten(o + U("liste.out"), veraltet);
    halten("n.out");
    halten("verweis.out");
    if (scheitern) {
        halten("b.out");
        gehalten.EntfernenHalten(o + U("liste2.out"), veraltet);
        halten("c.out");
        ASSERT_TRUE(QFile::remove(o + U("b.out")) && QDir().mkpath(o + U("b.out/inhalt")));
    }

    QString fehler;
    EXPECT_EQ(gehalten.Einsetzen(&fehler), !scheitern) << fehler.toStdString();
    EXPECT_TRUE(gehalten.Leer());
    if (scheitern) {
        EXPECT_EQ(fehler, U("Fehler: [") + o + U("b.out kann nicht ersetzt werden: ") +
                              QString::fromLocal8Bit(std::strerror(EISDIR)) + U("]"));
        EXPECT_TRUE(QFileInfo(o + U("b.out/inhalt")).isDir());
        vorher.remove(U("b.out"));
        QStringList erwartet = vorher.keys() + QStringList{U("b.out")};
        erwartet.sort();
        EXPECT_EQ(Alles(o), erwartet);
        for (auto i = vorher.begin(); i != vorher.end(); ++i) {
            SCOPED_TRACE(i.key().toStdString());
            const Stand jetzt = StandVon(o + i.key());
            EXPECT_EQ(jetzt.bytes, i.value().bytes);
            EXPECT_EQ(jetzt.verweis, i.value().verweis);
            EXPECT_EQ(jetzt.modus, i.value().modus);
            if (gleicherKnoten) {
                EXPECT_EQ(jetzt.knoten, i.value().knoten);
            }
        }
    } else {
        EXPECT_EQ(Alles(o), (QStringList{U("a.out"), U("c.out"), U("draussen"), U("liste2.out"), U("n.out"), U("verweis.out")}));
        EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("neu a.out"));
        EXPECT_EQ(StandVon(o + U("a.out")).modus, mode_t(0640));
        EXPECT_EQ(Bytes(o + U("n.out")), QByteArray("neu n.out"));
        EXPECT_FALSE(QFileInfo(o + U("verweis.out")).isSymLink());
        EXPECT_EQ(Bytes(o + U("verweis.out")), QByteArray("neu verweis.out"));
        EXPECT_EQ(Bytes(o + U("draussen")), QByteArray("draussen"));
    }
}

void Beide(const QString& o, bool gleicherKnoten)
{
    {
        SCOPED_TRACE("alle stehen");
        AlleOderKeine(o, false, gleicherKnoten);
    }
    SCOPED_TRACE("eine kann nicht stehen");
    AlleOderKeine(o, true, gleicherKnoten);
}

// The child's part of the test below, in the folder and the way it is given.
TEST(AtomarAusgaben, DISABLED_AlleOderKeineImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    const bool ohneZweitenNamen = qEnvironmentVariable("KATAVO_KIND_ART") == U("ohne zweiten Namen");
    ASSERT_FALSE(o.isEmpty());
    // The filter holds: the names cannot be exchanged, and without second names none is made.
    Anlegen(o + U("x"), "x");
    Anlegen(o + U("y"), "y");
    const QByteArray x = QFile::encodeName(o + U("x")), y = QFile::encodeName(o + U("y")), z = QFile::encodeName(o + U("z"));
    ASSERT_NE(renameat2(AT_FDCWD, x.constData(), AT_FDCWD, y.constData(), RENAME_EXCHANGE), 0);
    ASSERT_EQ(errno, EINVAL);
    ASSERT_EQ(linkat(AT_FDCWD, x.constData(), AT_FDCWD, z.constData(), 0) == 0, !ohneZweitenNamen);
    for (const char* n : {"x", "y", "z"})
        QFile::remove(o + U(n));
    Beide(o, !ohneZweitenNamen);
}

// The held outputs stand all or none. When every one can take its place, the earlier files go
// (a link at a target is replaced, its target stays), the lists this run outdates go, and
// nothing hidden is left. When one cannot (a folder took its name), the message names it and
// the system's reason, and every target is as it was before the run: the outputs placed
// before it give their names back to the earlier files, the lists removed before it come back,
// a target that had no file has none. So on a file system that exchanges names, on one that
// cannot (the earlier file is kept under a second name before it is replaced), and on one that
// makes no second names either (a copy is kept).
TEST(AtomarAusgaben, AlleOderKeine)
{
    {
        SCOPED_TRACE("Namen werden getauscht");
        Testordner d;
        Beide(d.path() + U("/"), true);
    }
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const struct
    {
        const char* art;
        void (*filter)();
    } arten[] = {{"ohne Tausch", OhneTausch}, {"ohne zweiten Namen", OhneTauschUndZweitenNamen}};
    for (const auto& a : arten) {
        SCOPED_TRACE(a.art);
        Testordner d;
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(U("KATAVO_KIND_ORDNER"), d.path() + U("/"));
        e.insert(U("KATAVO_KIND_ART"), U(a.art));
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.setChildProcessModifier(a.filter);
        p.start(QCoreApplication::applicationFilePath(), {U("--gtest_filter=AtomarAusgaben.DISABLED_AlleOderKeineImKind"),
                                                          U("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

}  // namespace
