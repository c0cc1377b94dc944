// Every process of a test reads the system's fonts and their caches, and writes a cache
// fontconfig makes (a font folder without one, or newer than its own) into the test's cache
// folder, never into the system's (as root the first it could write) or the user's: a test
// program and a fuzz replay alike, each setting it up itself (neither inherits it).
#include "support/pfade.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

struct Kind
{
    const char* was;
    QString programm;
    QStringList argumente;
};

TEST(Schriftcache, NeuerSchriftordnerHatSeinenCacheImOrdnerDesTests)
{
    Testordner t;
    const QString eingabe = t.filePath(QStringLiteral("eingabe"));
    QFile e(eingabe);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly) && e.write("x\n") == 2);
    e.close();
    const Kind kinder[] = {
        {"ein Testprogramm", QCoreApplication::applicationFilePath(),
         {QStringLiteral("--gtest_filter=Schriftcache.DISABLED_SchriftenLesen"), QStringLiteral("--gtest_also_run_disabled_tests")}},
        {"ein Fuzz-Nachlauf", Binordner("/fuzz_dat"), {eingabe}},
    };
    for (const Kind& k : kinder) {
        SCOPED_TRACE(k.was);
        // A font folder of the user's data that fontconfig has never seen (the system's
        // configuration names it): its cache is written when a process first reads the fonts.
        // First with the test's cache folder named, then with none: the process's own, never
        // the home's.
        for (const bool ordnerGenannt : {true, false}) {
            SCOPED_TRACE(ordnerGenannt ? "XDG_CACHE_HOME gesetzt" : "ohne XDG_CACHE_HOME");
            Testordner lauf;
            ASSERT_TRUE(QDir().mkpath(lauf.filePath(QStringLiteral("daten/fonts"))));
            ASSERT_TRUE(QDir().mkpath(lauf.filePath(QStringLiteral("heim"))));
            QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
            umgebung.remove(QStringLiteral("FONTCONFIG_FILE"));
            umgebung.remove(QStringLiteral("XDG_CACHE_HOME"));
            if (ordnerGenannt)
                umgebung.insert(QStringLiteral("XDG_CACHE_HOME"), lauf.filePath(QStringLiteral("cache")));
            umgebung.insert(QStringLiteral("XDG_DATA_HOME"), lauf.filePath(QStringLiteral("daten")));
            umgebung.insert(QStringLiteral("HOME"), lauf.filePath(QStringLiteral("heim")));
            QProcess p;
            p.setProcessEnvironment(umgebung);
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(k.programm, k.argumente);
            ASSERT_TRUE(p.waitForStarted(30000));
            ASSERT_TRUE(p.waitForFinished(300000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0) << "the child failed or found no fonts";
            if (ordnerGenannt) {
                EXPECT_FALSE(QDir(lauf.filePath(QStringLiteral("cache/fontconfig")))
                                 .entryList({QStringLiteral("*.cache-*")}, QDir::Files)
                                 .isEmpty());
            }
            EXPECT_EQ(QDir(lauf.filePath(QStringLiteral("heim"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}

}  // namespace
