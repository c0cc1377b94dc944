// Test entry: a QApplication exists for the whole run (widgets are created offscreen),
// and the message service answers every question without blocking.
#include <QApplication>
#include <gtest/gtest.h>
#include "common/meldung.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
