#pragma once
// A watch on the renaming calls of a child process, set in QProcess::setChildProcessModifier
// before it starts: the system stops each call of rename, renameat and renameat2 and hands it
// to the watch (a seccomp listener that the child passes to the test), which lets it go on,
// and kills the child at the first that names a file called `name` on either side. So a run
// ends exactly between two steps of its own, decided by what it does, never by the clock.
// With `anhalten` the child is held there instead, that call unanswered, until Töten: several
// runs can so stand at once between two steps, each holding its locks, and end together.
// What is watched (`art`): the renames; with `Danach` the rename goes on, and the child is
// killed at its next look at a file called `name` (stat, lstat, fstatat, statx): right after
// its own step, before anything it does next; with `Entfernen` the calls of unlink and
// unlinkat instead, so that a run can end after its last placement, as it removes its note.
// A `name` that starts with "*" names every file whose name ends with the rest (".rueckweg":
// the note, whatever its Kennung).
// Filters set before it (systemaufruffilter.h, ohnetausch.h) stay in force and answer first:
// a call they refuse never reaches the watch.
#include "support/systemaufruffilter.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

class Umbenennwache
{
public:
    enum class Art { Umbenennen, Danach, Entfernen };
    explicit Umbenennwache(const QByteArray& name, bool anhalten = false, Art art = Art::Umbenennen)
        : name(name), anhalten(anhalten), danach(art == Art::Danach), entfernen(art == Art::Entfernen)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) != 0)
            ADD_FAILURE() << "socketpair";
        wache = std::thread([this] { Wachen(); });
    }
    ~Umbenennwache()
    {
        Töten();
        halt.store(true);
        if (wache.joinable())
            wache.join();
        for (int fd : paar)
            if (fd >= 0)
                ::close(fd);
    }
    Umbenennwache(const Umbenennwache&) = delete;
    Umbenennwache& operator=(const Umbenennwache&) = delete;

    // The child's side: `vorher` (a filter of its own, or nothing) and then the watch. No
    // allocation: the child of a threaded process may not.
    std::function<void()> Filter(void (*vorher)() = nullptr)
    {
        const int kind = paar[1];
        const bool blicke = danach;
        // the calls watched: the three renames, or the two removals (one twice)
#ifdef SYS_rename
        const unsigned erster = entfernen ? SYS_unlink : SYS_rename;
#else
        const unsigned erster = entfernen ? SYS_unlinkat : SYS_renameat;
#endif
        const unsigned zweiter = entfernen ? SYS_unlinkat : SYS_renameat, dritter = entfernen ? SYS_unlinkat : SYS_renameat2;
        return [vorher, kind, blicke, erster, zweiter, dritter] {
            if (vorher)
                vorher();
            // The renaming calls, and with `danach` the looks at a name, go to the watch.
            sock_filter mitBlicken[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[0], 7, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[1], 6, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[2], 5, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[3], 4, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[4], 3, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[5], 2, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNamenAufrufe[6], 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            };
            sock_filter regeln[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, erster, 3, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, zweiter, 2, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, dritter, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            };
            sock_fprog programm = blicke ? sock_fprog{static_cast<unsigned short>(sizeof mitBlicken / sizeof mitBlicken[0]), mitBlicken}
                                         : sock_fprog{static_cast<unsigned short>(sizeof regeln / sizeof regeln[0]), regeln};
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
                _exit(96);
            const int hörer = int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &programm));
            if (hörer < 0)
                _exit(96);
            Übergabe ü;
            cmsghdr* c = CMSG_FIRSTHDR(&ü.nachricht);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &hörer, sizeof hörer);
            if (::sendmsg(kind, &ü.nachricht, MSG_NOSIGNAL) != 1)
                _exit(96);
            ::close(hörer);
        };
    }
    // The child was killed at such a call.
    bool Getötet() const { return getötet.load(); }
    // Waits, at most `sekunden`, until the child is held at such a call; false when it is not.
    bool AngehaltenWarten(int sekunden)
    {
        std::unique_lock<std::mutex> l(sperre);
        return gekommen.wait_for(l, std::chrono::seconds(sekunden), [this] { return gehalten > 0; });
    }
    // Kills the child held at such a call.
    void Töten()
    {
        std::lock_guard<std::mutex> l(sperre);
        if (gehalten > 0) {
            getötet.store(true);
            ::kill(gehalten, SIGKILL);
            gehalten = -1;
        }
    }

private:
    // The message that hands the listener over: one byte and room for a descriptor.
    struct Übergabe
    {
        char ein = 0;
        iovec teil{&ein, 1};
        alignas(cmsghdr) char platz[CMSG_SPACE(sizeof(int))] = {};
        msghdr nachricht{};
        Übergabe()
        {
            nachricht.msg_iov = &teil;
            nachricht.msg_iovlen = 1;
            nachricht.msg_control = platz;
            nachricht.msg_controllen = sizeof platz;
        }
        Übergabe(const Übergabe&) = delete;
        Übergabe& operator=(const Übergabe&) = delete;
    };
    // A text of the child's memory, up to its end or PATH_MAX.
    static QByteArray Lesen(pid_t pid, quint64 adresse)
    {
        char puffer[256];
        QByteArray text;
        while (text.size() < 4096) {
            iovec hier{puffer, sizeof puffer}, dort{reinterpret_cast<void*>(adresse + quint64(text.size())), sizeof puffer};
            const ssize_t n = process_vm_readv(pid, &hier, 1, &dort, 1, 0);
            if (n <= 0)
                break;
            const void* ende = std::memchr(puffer, 0, size_t(n));
            if (ende) {
                text.append(puffer, static_cast<const char*>(ende) - puffer);
                break;
            }
            text.append(puffer, n);
        }
        return text;
    }
    bool Trifft(const QByteArray& pfad) const
    {
        const QByteArray datei = pfad.mid(pfad.lastIndexOf('/') + 1);
        return name.startsWith('*') ? datei.endsWith(name.mid(1)) : datei == name;
    }
    void Wachen()
    {
        // The listener, once the child has passed it.
        int hörer = -1;
        while (!halt.load() && hörer < 0) {
            pollfd p{paar[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            Übergabe ü;
            if (::recvmsg(paar[0], &ü.nachricht, 0) != 1)
                return;
            const cmsghdr* c = CMSG_FIRSTHDR(&ü.nachricht);
            if (c && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&hörer, CMSG_DATA(c), sizeof hörer);
        }
        while (!halt.load() && hörer >= 0) {
            pollfd p{hörer, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r <= 0)
                continue;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                break;
            seccomp_notif frage;
            std::memset(&frage, 0, sizeof frage);
            if (::ioctl(hörer, SECCOMP_IOCTL_NOTIF_RECV, &frage) != 0)
                continue;
            seccomp_notif_resp antwort;
            std::memset(&antwort, 0, sizeof antwort);
            antwort.id = frage.id;
            antwort.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            const long nr = long(frage.data.nr);
            if (danach && nr != kNamenAufrufe[0] && nr != SYS_renameat && nr != SYS_renameat2) {
                // A look at a name: stat and lstat (name), fstatat and statx (folder, name).
                const bool mitOrdner = nr == kNamenAufrufe[3] || nr == kNamenAufrufe[4];
                if (gestellt && Trifft(Lesen(pid_t(frage.pid), mitOrdner ? frage.data.args[1] : frage.data.args[0]))) {
                    getötet.store(true);
                    ::kill(pid_t(frage.pid), SIGKILL);
                    continue;
                }
                ::ioctl(hörer, SECCOMP_IOCTL_NOTIF_SEND, &antwort);
                continue;
            }
            // rename(alt, neu); renameat and renameat2 (folder, alt, folder, neu); unlink(name);
            // unlinkat(folder, name).
            const bool kurz = frage.data.nr != SYS_renameat && frage.data.nr != SYS_renameat2 && frage.data.nr != SYS_unlinkat;
            const QByteArray von = Lesen(pid_t(frage.pid), kurz ? frage.data.args[0] : frage.data.args[1]);
            const QByteArray nach = entfernen ? von : Lesen(pid_t(frage.pid), kurz ? frage.data.args[1] : frage.data.args[3]);
            if (danach && (Trifft(von) || Trifft(nach))) {
                gestellt = true;   // the step goes on; the next look at the name ends the child
                ::ioctl(hörer, SECCOMP_IOCTL_NOTIF_SEND, &antwort);
                continue;
            }
            if (Trifft(von) || Trifft(nach)) {
                if (anhalten) {
                    std::lock_guard<std::mutex> l(sperre);
                    if (gehalten == 0)
                        gehalten = pid_t(frage.pid);
                    gekommen.notify_all();
                    continue;
                }
                getötet.store(true);
                ::kill(pid_t(frage.pid), SIGKILL);
                continue;
            }
            ::ioctl(hörer, SECCOMP_IOCTL_NOTIF_SEND, &antwort);
        }
        if (hörer >= 0)
            ::close(hörer);
    }

    // The calls that give a name (rename, or renameat where there is none) and those that look
    // at one: stat, lstat, fstatat, statx (an architecture without the old calls has fstatat
    // in their places).
#ifdef SYS_rename
    static constexpr long kUmbenennen = SYS_rename;
#else
    static constexpr long kUmbenennen = SYS_renameat;
#endif
#ifdef SYS_stat
    static constexpr long kStat = SYS_stat, kLstat = SYS_lstat;
#else
    static constexpr long kStat = SYS_newfstatat, kLstat = SYS_newfstatat;
#endif
    static constexpr long kNamenAufrufe[7] = {kUmbenennen, SYS_renameat, SYS_renameat2, SYS_newfstatat, SYS_statx, kStat, kLstat};

    QByteArray name;
    const bool anhalten, danach, entfernen;
    bool gestellt = false;   // with `danach`: the step at the name went on
    std::mutex sperre;
    std::condition_variable gekommen;
    pid_t gehalten = 0;   // the child held at the call (-1 once killed)
    int paar[2] = {-1, -1};
    std::atomic<bool> halt{false}, getötet{false};
    std::thread wache;
};
