// The outputs a run holds back stand all or none: each placed so that what stood at its target
// can come back until the last stands, on a file system that exchanges names and on one that
// cannot (the system refuses it in a process of its own), with and without second names; and
// a run killed while it places them leaves the folder as before once the next one cleans up.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "support/kindprozess.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include "support/umbenennwache.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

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

// Each entry of `vorher` is in `o` as it was: its bytes, where a link led, its mode, and with
// `gleicherKnoten` its inode (a copy is another).
void WieVorher(const QString& o, const QMap<QString, Stand>& vorher, bool gleicherKnoten)
{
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
        EXPECT_EQ(fehler, U("Fehler: [") + PfadText(o) + U("b.out kann nicht ersetzt werden: ") +
                              QString::fromLocal8Bit(std::strerror(EISDIR)) + U("]"));
        EXPECT_TRUE(QFileInfo(o + U("b.out/inhalt")).isDir());
        vorher.remove(U("b.out"));
        QStringList erwartet = vorher.keys() + QStringList{U("b.out")};
        erwartet.sort();
        EXPECT_EQ(Alles(o), erwartet);
        WieVorher(o, vorher, gleicherKnoten);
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
    const NamenloseArt arten[] = {{"ohne Tausch", OhneTausch}, {"ohne zweiten Namen", OhneTauschUndZweitenNamen}};
    InJederArtImKind(U("AtomarAusgaben.DISABLED_AlleOderKeineImKind"), arten);
}

// The held outputs of the kill test below, in the folder `o`: the earlier a.out (0640), an
// outdated list liste.out, no earlier n.out, a link verweis.out to a file outside; in the order
// the run places them.
void KillOrdnerAnlegen(const QString& o)
{
    Anlegen(o + U("a.out"), "alt a");
    ASSERT_EQ(chmod(QFile::encodeName(o + U("a.out")).constData(), 0640), 0);
    Anlegen(o + U("liste.out"), "alte Liste");
    Anlegen(o + U("draussen"), "draussen");
    ASSERT_TRUE(QFile::link(o + U("draussen"), o + U("verweis.out")));
}

// The child that places them, with its lock in the working folder, until the watch kills it.
TEST(AtomarAusgaben, DISABLED_EinsetzenImKind)
{
    const QString o = qEnvironmentVariable("KATAVO_KIND_ORDNER"), arbeit = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ASSERT_FALSE(o.isEmpty() || arbeit.isEmpty());
    tempArbeitsverzeichnis = arbeit;
    Prozesssperre sperre;
    ASSERT_TRUE(sperre.Nehmen(arbeit));
    ZurückgehalteneAusgaben gehalten;
    for (const char* name : {"a.out", "liste.out", "n.out", "verweis.out"}) {
        if (std::string(name) == "liste.out") {
            gehalten.EntfernenHalten(o + U(name), [](const QString&) { return true; });
            continue;
        }
        auto f = std::make_unique<AtomarDatei>(o + U(name));
        ASSERT_TRUE(f->open(QIODevice::WriteOnly));
        f->write(QByteArray("neu ") + name);
        ASSERT_TRUE(f->Fertigstellen());
        gehalten.Halten(std::move(f));
    }
    gehalten.Einsetzen();
}

// The next writer's clean-up of that folder, in a child of its own on the same file system.
TEST(AtomarAusgaben, DISABLED_AufräumenImKind)
{
    tempArbeitsverzeichnis = qEnvironmentVariable("KATAVO_KIND_ARBEIT");
    ZurückgelasseneTemporäreLöschen(qEnvironmentVariable("KATAVO_KIND_ORDNER"));
}

// A run killed while it places its held outputs (as it renames at each output's name in turn:
// before anything stood, after a replaced file, after the moved list, after the new file) on
// each kind of file system: the next writer's clean-up there puts back every earlier file with
// its bytes, its mode and where its link led, removes the new ones and the note, and leaves
// nothing hidden.
TEST(AtomarAusgaben, EinGetöteterLaufWirdZurückgenommen)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const struct
    {
        const char* art;
        void (*filter)();
    } arten[] = {{"Tausch", nullptr}, {"ohne Tausch", OhneTausch}, {"ohne zweiten Namen", OhneTauschUndZweitenNamen},
                 {"nur Umbenennen, ohne zweiten Namen", NurUmbenennenOhneZweitenNamen}};
    for (const auto& a : arten) {
        for (const char* bei : {"a.out", "liste.out", "n.out", "verweis.out"}) {
            SCOPED_TRACE(std::string(a.art) + ", getötet bei " + bei);
            Testordner arbeit, d;
            const QString o = d.path() + U("/");
            const QStringList umgebung{U("KATAVO_KIND_ORDNER=") + o, U("KATAVO_KIND_ARBEIT=") + arbeit.path() + U("/")};
            KillOrdnerAnlegen(o);
            QMap<QString, Stand> vorher;
            for (const QString& n : Alles(o))
                vorher[n] = StandVon(o + n);
            {
                Umbenennwache wache(bei);
                EXPECT_EQ(TestImNeuenProzess(U("AtomarAusgaben.DISABLED_EinsetzenImKind"), umgebung, 60, wache.Filter(a.filter)),
                          99);
                EXPECT_TRUE(wache.Getötet());
            }
            EXPECT_NE(Alles(o), vorher.keys());
            EXPECT_EQ(TestImNeuenProzess(U("AtomarAusgaben.DISABLED_AufräumenImKind"), umgebung, 60, a.filter), 0);
            EXPECT_EQ(Alles(o), vorher.keys());
            WieVorher(o, vorher, false);
        }
    }
}

}  // namespace
