#pragma once
// A co-user of a shared folder, played by a second process: it exchanges two names of one
// folder with one step (renameat2 RENAME_EXCHANGE; either may be a link or a folder) again
// and again, resting a few microseconds in each state, while the test's work runs. Stopping
// it leaves both names as they were. The child dies with the test program.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class NamenTausch
{
public:
    NamenTausch(const QString& a, const QString& b)
    {
        const QByteArray eins = QFile::encodeName(a), zwei = QFile::encodeName(b);
        void* geteilt = mmap(nullptr, sizeof(Zähler), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (geteilt == MAP_FAILED) {
            ADD_FAILURE() << "mmap";
            return;
        }
        zähler = new (geteilt) Zähler;
        const pid_t eltern = getpid();
        kind = fork();
        if (kind == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != eltern)
                Scheitern();
            unsigned zufall = unsigned(getpid());
            while (!zähler->halt.load()) {
                if (renameat2(AT_FDCWD, eins.constData(), AT_FDCWD, zwei.constData(), RENAME_EXCHANGE) != 0)
                    Scheitern();
                usleep(20 + (zufall = zufall * 1103515245u + 12345u) % 200);
                if (renameat2(AT_FDCWD, eins.constData(), AT_FDCWD, zwei.constData(), RENAME_EXCHANGE) != 0)
                    Scheitern();
                zähler->tausche.fetch_add(1);
                usleep(20 + (zufall = zufall * 1103515245u + 12345u) % 200);
            }
            zähler->ende.store(true);
            _exit(0);
        }
        if (kind < 0)
            ADD_FAILURE() << "fork";
    }
    // Stops the child (the names as they were) and answers how often it exchanged them both
    // ways; -1 when an exchange failed (Fehler() holds its errno).
    long Anhalten()
    {
        if (kind <= 0)
            return -1;
        zähler->halt.store(true);
        // The application may reap children itself: the child's end is seen in the counter.
        for (int i = 0; i < 10000 && !zähler->ende.load(); ++i)
            usleep(1000);
        const bool geendet = zähler->ende.load();
        if (!geendet)
            kill(kind, SIGKILL);
        waitpid(kind, nullptr, geendet ? WNOHANG : 0);
        kind = 0;
        return !geendet || zähler->fehler.load() ? -1 : zähler->tausche.load();
    }
    int Fehler() const { return zähler ? zähler->fehler.load() : 0; }
    // The child swaps on (it has neither failed nor been stopped).
    bool Läuft() const { return kind > 0 && zähler && !zähler->ende.load(); }
    long Bisher() const { return zähler ? zähler->tausche.load() : 0; }
    ~NamenTausch()
    {
        Anhalten();
        if (zähler)
            munmap(zähler, sizeof(Zähler));
    }
    NamenTausch(const NamenTausch&) = delete;
    NamenTausch& operator=(const NamenTausch&) = delete;

private:
    struct Zähler
    {
        std::atomic<bool> halt{false}, ende{false};
        std::atomic<long> tausche{0};
        std::atomic<int> fehler{0};
    };
    [[noreturn]] void Scheitern()
    {
        zähler->fehler.store(errno ? errno : -1);
        zähler->ende.store(true);
        _exit(2);
    }
    Zähler* zähler = nullptr;
    pid_t kind = 0;
};
