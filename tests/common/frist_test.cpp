// The bound on a test's work: a loop without end is ended, named, by the processor time it
// spends; a work that waits longer on the clock than its bound without spending it ends on
// its own; a bound on the clock ends a wait.
#include "support/frist.h"
#include "support/kostenfaktor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

const char* const FristFall = "KATAVO_FRIST_FALL";

// The work of one case, in a process of its own (the bound ends its process).
TEST(Frist, DISABLED_Fall)
{
    const QByteArray fall = qgetenv(FristFall);
    if (fall == "schleife") {
        const Frist frist(1, "a loop without end");
        for (volatile bool weiter = true; weiter;) {
        }
    } else if (fall == "warten") {
        const Frist frist(1, "a wait of three seconds");
        std::this_thread::sleep_for(std::chrono::seconds(3));
    } else if (fall == "uhr") {
        const Frist frist(1, "a wait on the clock", Fristmaß::Uhr);
        std::this_thread::sleep_for(std::chrono::seconds(120));
    }
}

TEST(Frist, EndetNachRechenzeitOderNachDerUhr)
{
    // The bound of processor time is the build's: a sanitizer build multiplies it.
    const std::string rechengrenze = std::to_string(std::llround(1 * Kostenfaktor()));
    const struct
    {
        const char* fall;
        int code;
        std::string meldung;   // on standard error; none when the work ended on its own
    } fälle[] = {
        {"schleife", 1, "Frist.DISABLED_Fall: a loop without end did not end within " + rechengrenze + " s of processor time"},
        {"warten", 0, ""},
        {"uhr", 1, "Frist.DISABLED_Fall: a wait on the clock did not end within 1 s (processor time 0."},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.fall);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QString::fromLatin1(FristFall), QString::fromLatin1(f.fall));
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Frist.DISABLED_Fall"), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForStarted(30000));
        // Far beyond the bound of each case: a bound that does not end the loop fails here.
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the case did not end";
            continue;
        }
        const std::string fehler = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), f.code) << fehler;
        if (!f.meldung.empty())
            EXPECT_NE(fehler.find(f.meldung), std::string::npos) << fehler;
        else
            EXPECT_EQ(fehler.find("did not end"), std::string::npos) << fehler;
    }
}

}  // namespace
