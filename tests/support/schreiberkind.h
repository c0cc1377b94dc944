#pragma once
// A writer of an output in a process of its own (this test program started again on a
// disabled test whose body is SchreibenBisZumEndeImKind): it takes its lock in the working
// folder, starts an output beside its target, says so with its Kennung and waits to be
// killed, so that a test can leave behind what a run killed at its write leaves.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

#include "common/atomar.h"
#include "common/global.h"
#include "common/prozesssperre.h"

class SchreiberKind
{
public:
    // `test`: the disabled test of this program that runs SchreibenBisZumEndeImKind.
    SchreiberKind(const QString& test, const QString& arbeit, const QString& ziel)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KATAVO_KIND_ORDNER"), arbeit);
        e.insert(QStringLiteral("KATAVO_KIND_ZIEL"), ziel);
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(p.waitForStarted(30000));
        QByteArray z;
        for (int i = 0; i < 600 && !z.contains("schreibt ") && p.state() == QProcess::Running; ++i) {
            p.waitForReadyRead(100);
            z += p.readAllStandardOutput();
        }
        const qsizetype a = z.indexOf("schreibt "), b = z.indexOf('\n', a);
        if (a >= 0 && b > a)
            kennung = z.mid(a + 9, b - a - 9).toLongLong();
        EXPECT_GT(kennung, 0) << z.toStdString();
    }
    ~SchreiberKind() { Töten(); }
    SchreiberKind(const SchreiberKind&) = delete;
    SchreiberKind& operator=(const SchreiberKind&) = delete;
    void Töten()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(p.processId()), SIGKILL);
        EXPECT_TRUE(p.waitForFinished(30000));
    }
    qint64 kennung = -1;

private:
    QProcess p;
};

// The child's side: `anfang` written into an output at KATAVO_KIND_ZIEL, never finished.
inline void SchreibenBisZumEndeImKind(const QByteArray& anfang)
{
    const QString arbeit = qEnvironmentVariable("KATAVO_KIND_ORDNER"), ziel = qEnvironmentVariable("KATAVO_KIND_ZIEL");
    ASSERT_FALSE(arbeit.isEmpty() || ziel.isEmpty());
    tempArbeitsverzeichnis = arbeit;
    Prozesssperre sperre;
    ASSERT_TRUE(sperre.Nehmen(arbeit));
    AtomarDatei f(ziel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(anfang), anfang.size());
    ASSERT_TRUE(f.flush());
    std::printf("schreibt %lld\n", static_cast<long long>(ProzessKennung()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
