#pragma once
// For tests that prove a file is never opened: the work runs in a process of its own with a
// memory and a time limit, so that a reader of /dev/zero ends the child, not the run, and a
// named pipe that nobody writes to is watched for a reader instead of hanging the test.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

// The address space a process may have beyond what it has now: 1 GB more. The allocator is
// held to two arenas first: each thread that allocates may get an arena of its own that
// reserves 64 MiB of address space it mostly never uses (up to eight per core), so on a busy
// machine of many cores a window's threads reserve more than the limit and a new thread
// cannot get its stack, though the memory in use is small.
inline void SpeicherBegrenzen()
{
    mallopt(M_ARENA_MAX, 2);
    long seiten = 0;
    std::ifstream("/proc/self/statm") >> seiten;
    const rlim_t jetzt = rlim_t(seiten) * rlim_t(sysconf(_SC_PAGESIZE));
    rlimit r{jetzt + (rlim_t(1) << 30), jetzt + (rlim_t(1) << 30)};
    setrlimit(RLIMIT_AS, &r);
}

// Runs the disabled test `test` of this test program in a fresh process (its work runs
// there, never in a fork of this threaded process: a forked child may wait forever on a lock
// another thread held at the fork, the allocator's among them), with `umgebung` ("NAME=value"
// entries) added to its environment, and waits at most `sekunden`. Answers its exit code (0
// when the test passed); 128 + 9 when it was killed at the limit, 99 when it crashed (or was
// killed otherwise), -1 when it did not start. `filter`, when given, is set in the child before
// the test program starts (a filter of system calls, systemaufruffilter.h). A child that must
// not take the run down with a runaway reader limits its own memory with SpeicherBegrenzen().
inline int TestImNeuenProzess(const QString& test, const QStringList& umgebung, int sekunden,
                              const std::function<void()>& filter = {})
{
    QProcess p;
    if (filter)
        p.setChildProcessModifier(filter);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& eintrag : umgebung)
        e.insert(eintrag.section(QLatin1Char('='), 0, 0), eintrag.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    // Both channels reach this test's output: Google Test writes a failed assertion (its
    // file, line and values) to standard output.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!p.waitForStarted(30000))
        return -1;
    if (!p.waitForFinished(sekunden * 1000)) {
        p.kill();
        p.waitForFinished(10000);
        return 128 + 9;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 99;
}

// A named pipe at `pfad` that nobody writes to. Whoever opens it for reading lets the watch
// in; the watch hangs up at once, so a reader sees an empty file and goes on, and
// Geöffnet() says that it happened.
class Rohrwache
{
public:
    explicit Rohrwache(const QString& pfad) : pfad(pfad)
    {
        angelegt = ::mkfifo(QFile::encodeName(pfad).constData(), 0600) == 0;
        wache = std::thread([this] {
            const QByteArray n = QFile::encodeName(this->pfad);
            while (!stopp) {
                const int fd = ::open(n.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    geöffnet = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Rohrwache()
    {
        stopp = true;
        wache.join();
    }
    bool Angelegt() const { return angelegt; }
    bool Geöffnet() const { return geöffnet; }
    const QString pfad;

private:
    bool angelegt = false;
    std::atomic<bool> stopp{false}, geöffnet{false};
    std::thread wache;
};
