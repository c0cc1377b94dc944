// The tests' runner of peer programs: what a peer started ends with it, after the peer's own
// end and at its time limit alike (LibreOffice's soffice leaves soffice.bin behind otherwise).
#include "imaging/peer.h"
#include "support/testordner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace {

// Whether the process has ended: gone, or a zombie its new parent has not reaped yet.
bool Beendet(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string zeile;
    if (!std::getline(stat, zeile))
        return true;
    const std::size_t klammer = zeile.rfind(')');
    return klammer != std::string::npos && klammer + 2 < zeile.size() && zeile[klammer + 2] == 'Z';
}

TEST(Peer, WasErStartetEndetMitIhm)
{
    const struct
    {
        const char* fall;
        const char* danach;   // what the peer does once it has started its child
        int sekunden;
        const char* fehler;   // the failure the run reports, empty for none
    } fälle[] = {
        {"der Peer endet", "exit 0", 60, ""},
        {"die Frist endet", "exec sleep 300", 3, "peer timed out: sh"},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.fall);
        Testordner ordner;
        const QString pidDatei = ordner.path() + QStringLiteral("/kind.pid");
        ::testing::TestPartResultArray berichtet;
        {
            ::testing::ScopedFakeTestPartResultReporter fang(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &berichtet);
            Peer(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("sleep 300 </dev/null >/dev/null 2>&1 & echo $! > \"$1\"; ") + QLatin1String(fall.danach),
                  QStringLiteral("sh"), pidDatei},
                 fall.sekunden);
        }
        ASSERT_EQ(berichtet.size(), *fall.fehler ? 1 : 0);
        if (*fall.fehler) {
            EXPECT_THAT(berichtet.GetTestPartResult(0).message(), ::testing::HasSubstr(fall.fehler));
        }
        QFile f(pidDatei);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the peer did not start its child";
        const pid_t kind = pid_t(f.readAll().trimmed().toLong());
        ASSERT_GT(kind, 0);
        // SIGKILL ends it at once; its state follows within moments
        QElapsedTimer uhr;
        uhr.start();
        while (!Beendet(kind) && uhr.elapsed() < 10000)
            QThread::msleep(10);
        EXPECT_TRUE(Beendet(kind)) << "the peer's child " << kind << " outlived it";
        if (!Beendet(kind))
            ::kill(kind, SIGKILL);   // a red run leaves nothing either
    }
}

}  // namespace
