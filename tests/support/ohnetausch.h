#pragma once
// Filters of system calls (systemaufruffilter.h) for a child process on the calls that give a
// file a new name: a file system which cannot exchange two names in one step (renameat2 with
// RENAME_EXCHANGE answers EINVAL), one that makes no second names of a file either (link,
// linkat answer EPERM), as a FAT stick does, one that renames only plainly, and a process
// killed as it renames.
#include "support/kindprozess.h"
#include "support/systemaufruffilter.h"
#include "support/testordner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <linux/fs.h>
#include <sys/resource.h>

inline constexpr unsigned kErlauben = SECCOMP_RET_ALLOW;
inline constexpr unsigned kTöten = SECCOMP_RET_KILL_PROCESS;
inline constexpr unsigned Fehlernummer(int e) { return SECCOMP_RET_ERRNO | (unsigned(e) & SECCOMP_RET_DATA); }

// The calls that give a file a second name, and those that rename it, by the two numbers of
// each (an architecture without the old call has its "at" form twice).
#ifdef SYS_link
inline constexpr unsigned kVerknüpfen[2] = {SYS_link, SYS_linkat};
#else
inline constexpr unsigned kVerknüpfen[2] = {SYS_linkat, SYS_linkat};
#endif
#ifdef SYS_rename
inline constexpr unsigned kUmbenennen[2] = {SYS_rename, SYS_renameat};
#else
inline constexpr unsigned kUmbenennen[2] = {SYS_renameat, SYS_renameat};
#endif

// Sets the filter: the two `aufrufe` answer `antwort`; renameat2 answers `tausch` when it is
// to exchange two names and `sonst` otherwise; every other call passes.
inline void NamenFiltern(const unsigned (&aufrufe)[2], unsigned antwort, unsigned tausch, unsigned sonst)
{
    const sock_filter regeln[] = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, aufrufe[0], 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, aufrufe[1], 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),   // the flags
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 2),
        BPF_STMT(BPF_RET | BPF_K, tausch),
        BPF_STMT(BPF_RET | BPF_K, antwort),
        BPF_STMT(BPF_RET | BPF_K, sonst),
        BPF_STMT(BPF_RET | BPF_K, kErlauben),
    };
    FilterSetzen(regeln);
}

inline void OhneTausch()
{
    NamenFiltern(kVerknüpfen, kErlauben, Fehlernummer(EINVAL), kErlauben);
}

inline void OhneTauschUndZweitenNamen()
{
    NamenFiltern(kVerknüpfen, Fehlernummer(EPERM), Fehlernummer(EINVAL), kErlauben);
}

// A file system that renames only plainly: names cannot be exchanged, nor given only while
// they are free (renameat2 answers EINVAL to both, as many network file systems do).
inline void NurUmbenennen()
{
    NamenFiltern(kVerknüpfen, kErlauben, Fehlernummer(EINVAL), Fehlernummer(EINVAL));
}

// ... and that makes no second names either.
inline void NurUmbenennenOhneZweitenNamen()
{
    NamenFiltern(kVerknüpfen, Fehlernummer(EPERM), Fehlernummer(EINVAL), Fehlernummer(EINVAL));
}

// The kinds of file system above, each with its filter, for a test that runs its child on
// every kind that cannot exchange names.
struct NamenloseArt
{
    const char* art;
    void (*filter)();
};
inline constexpr NamenloseArt kNamenlose[] = {
    {"ohne Tausch", OhneTausch},
    {"ohne zweiten Namen", OhneTauschUndZweitenNamen},
    {"nur Umbenennen", NurUmbenennen},
    {"nur Umbenennen, ohne zweiten Namen", NurUmbenennenOhneZweitenNamen},
};

// Runs the disabled test `kind` of this test program once for each kind of file system, in a
// process of its own under that kind's filter and in a new folder, which the child finds in
// KATAVO_KIND_ORDNER (ending in "/"), the kind's name in KATAVO_KIND_ART; each must pass.
template <std::size_t N>
inline void InJederArtImKind(const QString& kind, const NamenloseArt (&arten)[N])
{
    for (const NamenloseArt& a : arten) {
        SCOPED_TRACE(a.art);
        Testordner d;
        EXPECT_EQ(TestImNeuenProzess(kind,
                                     {QStringLiteral("KATAVO_KIND_ORDNER=") + d.path() + QLatin1Char('/'),
                                      QStringLiteral("KATAVO_KIND_ART=") + QString::fromUtf8(a.art)},
                                     60, a.filter),
                  0);
    }
}

// For a child that is to be killed: it writes no core file.
inline void OhneKerndatei()
{
    const rlimit keinKern{0, 0};
    setrlimit(RLIMIT_CORE, &keinKern);
}
