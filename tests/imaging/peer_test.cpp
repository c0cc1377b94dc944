// The tests' runner of peer programs: what a peer started ends with it, after the peer's own
// end and at its time limit alike (LibreOffice's soffice leaves soffice.bin behind otherwise).
#include "imaging/peer.h"
#include "support/testordner.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Waits for the end of the process `pid` (no child of ours: the peer's child, which its init
// or a subreaper reaps) by its pidfd, which turns readable when it ends: true when it has
// ended within `millisekunden`, or was gone before.
bool EndeAbwarten(pid_t pid, int millisekunden)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, millisekunden)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    return n > 0;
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
        // The peer's end sent SIGKILL, which ends it at once; the wait ends on that end, and
        // its bound only names a child that outlived the peer (it sleeps for 300 s).
        const bool beendet = EndeAbwarten(kind, 10000);
        EXPECT_TRUE(beendet) << "the peer's child " << kind << " outlived it";
        if (!beendet)
            ::kill(kind, SIGKILL);   // a red run leaves nothing either
    }
}

// A test program that is killed while its peer runs, as a runner's time limit or a user's
// kill -9 ends it: its peer and what the peer started end with it. The peer notes its own
// number and that of its child in the folder KATAVO_PEER_ORDNER names and waits.
TEST(Peer, DISABLED_LäuftBisZumEnde)
{
    const QString ordner = qEnvironmentVariable("KATAVO_PEER_ORDNER");
    ASSERT_FALSE(ordner.isEmpty());
    Peer(QStringLiteral("sh"),
         {QStringLiteral("-c"),
          QStringLiteral("sleep 300 </dev/null >/dev/null 2>&1 & echo $$ $! > \"$1.neu\"; mv \"$1.neu\" \"$1\"; wait"),
          QStringLiteral("sh"), ordner + QStringLiteral("/pids")},
         300);
}

TEST(Peer, EndetMitDemGetötetenTestprogramm)
{
    Testordner ordner;
    const QString pids = ordner.path() + QStringLiteral("/pids");
    QProcess test;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("KATAVO_PEER_ORDNER"), ordner.path());
    test.setProcessEnvironment(e);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    test.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=Peer.DISABLED_LäuftBisZumEnde"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(test.waitForStarted(30000));
    // The peer has started its child once the note stands (it is renamed into place whole).
    const bool notiert = QTest::qWaitFor([&] { return QFile::exists(pids) || test.state() == QProcess::NotRunning; }, 120000);
    ::kill(pid_t(test.processId()), SIGKILL);
    test.waitForFinished(30000);
    ASSERT_TRUE(notiert && QFile::exists(pids)) << "the peer did not note its processes";
    QFile f(pids);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> nummern = f.readAll().simplified().split(' ');
    ASSERT_EQ(nummern.size(), 2);
    for (const QByteArray& n : nummern) {
        const pid_t pid = pid_t(n.toLong());
        ASSERT_GT(pid, 0);
        // The wait ends on the process's end; its bound only names one that outlived the
        // test program (both would wait for 300 s).
        const bool beendet = EndeAbwarten(pid, 10000);
        EXPECT_TRUE(beendet) << "process " << pid << " of the peer outlived the killed test program";
        if (!beendet)
            ::kill(pid, SIGKILL);   // a red run leaves nothing either
    }
}

}  // namespace
