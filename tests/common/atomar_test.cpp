// Outputs reach their target in one step: from the working folder to a target on the same
// file system (a rename) and on another one (a copy through an exclusive temporary file,
// as for a USB stick or a share), never through a link, and without leftovers on failure.
#include "common/atomar.h"
#include "common/global.h"
#include "support/testhilfe.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

dev_t Gerät(const QString& pfad)
{
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(pfad).constData(), &st), 0) << pfad.toStdString();
    return st.st_dev;
}

TEST(Atomar, EinsetzenGleichesUndAnderesDateisystem)
{
    QTemporaryDir arbeit, hier;   // below /tmp
    QTemporaryDir anderswo(QStringLiteral("/dev/shm/katavo-atomar-XXXXXX"));
    ASSERT_TRUE(anderswo.isValid()) << "/dev/shm is needed as a second file system";
    ASSERT_NE(Gerät(arbeit.path()), Gerät(anderswo.path())) << "/tmp and /dev/shm lie on one file system";
    const QString alt = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');

    for (const QString& ordner : {hier.path(), anderswo.path()}) {
        const QString draußen = ordner + QStringLiteral("/draussen");
        Anlegen(draußen, "fremd");
        // The work file is new, unique and the user's alone.
        QString fehler;
        const QString fertig = ArbeitsDateiAnlegen(QStringLiteral(".png"), &fehler);
        ASSERT_FALSE(fertig.isEmpty()) << fehler.toStdString();
        EXPECT_TRUE(fertig.startsWith(tempArbeitsverzeichnis) && fertig.endsWith(".png"));
        EXPECT_NE(fertig, ArbeitsDateiAnlegen(QStringLiteral(".png")));
        EXPECT_EQ(int(QFileInfo(fertig).permissions()) & 0x0077, 0);
        Anlegen(fertig, "neues Bild");

        // The target is a link to a file outside: the link is replaced, never followed.
        const QString ziel = ordner + QStringLiteral("/karte.png");
        ASSERT_TRUE(QFile::link(draußen, ziel));
        ASSERT_TRUE(DateiEinsetzen(fertig, ziel, &fehler)) << fehler.toStdString();
        EXPECT_EQ(Bytes(ziel), QByteArray("neues Bild"));
        EXPECT_FALSE(QFileInfo(ziel).isSymLink());
        EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
        EXPECT_FALSE(QFile::exists(fertig));
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << ordner.toStdString();

        // A target that cannot be replaced (a folder): false with the reason, the folder as
        // it was, no temporary file beside it, the work file gone.
        const QString fach = ordner + QStringLiteral("/fach");
        ASSERT_TRUE(QDir().mkpath(fach));
        const QString zweite = ArbeitsDateiAnlegen(QStringLiteral(".png"));
        Anlegen(zweite, "x");
        EXPECT_FALSE(DateiEinsetzen(zweite, fach, &fehler));
        EXPECT_TRUE(fehler.startsWith("Die Datei " + fach + " kann nicht ersetzt werden (")) << fehler.toStdString();
        EXPECT_TRUE(QFileInfo(fach).isDir());
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
        EXPECT_FALSE(QFile::exists(zweite));
    }
    tempArbeitsverzeichnis = alt;
}

}  // namespace
