// Every process of a test reads the system's fonts and their caches, and writes a cache
// fontconfig makes (a font folder without one, or newer than its own) into the test's cache
// folder, never into the system's (as root the first it could write) or the user's.
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// In a process of its own: fontconfig reads its folders there for the first time.
TEST(Schriftcache, DISABLED_SchriftenLesen)
{
    // Qt names its three generic families without any font.
    QStringList schriften = QFontDatabase::families();
    for (const char* allgemein : {"Monospace", "Sans Serif", "Serif"})
        schriften.removeAll(QString::fromLatin1(allgemein));
    EXPECT_FALSE(schriften.isEmpty());
}

TEST(Schriftcache, NeuerSchriftordnerHatSeinenCacheImOrdnerDesTests)
{
    Testordner t;
    // A font folder of the user's data that fontconfig has never seen (the system's
    // configuration names it): its cache is written when a process first reads the fonts.
    ASSERT_TRUE(QDir().mkpath(t.filePath(QStringLiteral("daten/fonts"))));
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_DATA_HOME"), t.filePath(QStringLiteral("daten")));
    e.insert(QStringLiteral("XDG_CACHE_HOME"), t.filePath(QStringLiteral("cache")));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Schriftcache.DISABLED_SchriftenLesen"),
                                                       QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(p.waitForStarted(30000));
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << "the child found no fonts";
    EXPECT_FALSE(QDir(t.filePath(QStringLiteral("cache/fontconfig")))
                     .entryList({QStringLiteral("*.cache-*")}, QDir::Files)
                     .isEmpty());
}

}  // namespace
