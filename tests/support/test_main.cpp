// Test entry: a QApplication exists for the whole run (widgets are created offscreen),
// the message service answers every question without blocking, and Escape cancels a
// running job as in the program.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/programmname.h"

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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's settings (grid widths ...) go to a folder of the run, never to the real home.
    // A test that starts this program again as a child (a writer it kills, a lock holder)
    // hands down its folder, or one the test chose: a child killed with SIGKILL could not
    // remove a folder of its own.
    std::optional<QTemporaryDir> einstellungen;
    if (qEnvironmentVariableIsEmpty("KATAVO_TEST_EINSTELLUNGEN")) {
        einstellungen.emplace();
        qputenv("KATAVO_TEST_EINSTELLUNGEN", QFile::encodeName(einstellungen->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(einstellungen->path()));
    }
    QApplication app(argc, argv);
    ProgrammNamenSetzen();
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    // as the program's start-up does
    AbbruchTasteÜberwachen();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new KartenGrundstand);
    return RUN_ALL_TESTS();
}
