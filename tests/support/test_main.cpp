// Test entry: a QApplication exists for the whole run (widgets are created offscreen),
// the message service answers every question without blocking, and Escape cancels a
// running job as in the program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cstdio>
#include <optional>
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/programmname.h"
#include "support/schriftcache.h"
#include "support/testordner.h"

namespace {

// Every test starts with a map that has something to show and an open window, as the main
// window leaves them when it hands data over; tests of the other states set them.
class KartenGrundstand : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        MapFensterTitel = QStringLiteral("Test");
        MapGeöffnet = true;
    }
};

// A working folder that a test set below its own folder is gone with that folder at its end:
// the next test that does not set one of its own gets the run's, so that nothing of it can
// make the removed folder again.
class ArbeitsordnerDesLaufs : public ::testing::EmptyTestEventListener
{
public:
    explicit ArbeitsordnerDesLaufs(const QString& ordner) : ordner(ordner) {}

private:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!tempArbeitsverzeichnis.isEmpty() && !QFileInfo(tempArbeitsverzeichnis).isDir())
            tempArbeitsverzeichnis = ordner;
    }
    const QString ordner;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Everything of the run lies in one folder below TMPDIR: the user's settings (grid
    // widths ...), caches and runtime files, never the real home's; and it is the working
    // folder, so that a relative path lands there and not in the checkout or the build.
    // A test that starts this program again as a child (a writer it kills, a lock holder)
    // hands down its folder, or one the test chose: a child killed with SIGKILL could not
    // remove a folder of its own. The child works in the folder its test started it in.
    std::optional<Testordner> lauf;
    QString ordner = qEnvironmentVariable("KATAVO_TEST_EINSTELLUNGEN");
    const bool eigenerLauf = ordner.isEmpty();
    if (eigenerLauf) {
        try {
            lauf.emplace(QDir::tempPath() + QStringLiteral("/katavo-testlauf-XXXXXX"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        ordner = lauf->path();
        const QByteArray o = QFile::encodeName(ordner);
        qputenv("KATAVO_TEST_EINSTELLUNGEN", o);
        qputenv("XDG_CONFIG_HOME", o);
        qputenv("XDG_CACHE_HOME", o + "/cache");
        qputenv("XDG_DATA_HOME", o + "/daten");
        qputenv("XDG_RUNTIME_DIR", o);   // QTemporaryDir makes it 0700, as a runtime folder must be
        if (!QDir::setCurrent(ordner)) {
            std::fprintf(stderr, "Fehler: [der Ordner des Testlaufs %s ist nicht zu betreten]\n", o.constData());
            return 1;
        }
    }
    // what fontconfig writes stays in the run's folder, as in every process of a test
    SchriftcacheImOrdner(ordner);
    // The working folder of the run for tests that leave theirs behind (a child shares its parent's).
    const QString arbeit = ordner + QStringLiteral("/arbeit/");
    if (eigenerLauf)
        QDir().mkpath(arbeit);
    QApplication app(argc, argv);
    ProgrammNamenSetzen();
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    // as the program's start-up does
    AbbruchTasteÜberwachen();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new KartenGrundstand);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ArbeitsordnerDesLaufs(arbeit));
    return RUN_ALL_TESTS();
}
