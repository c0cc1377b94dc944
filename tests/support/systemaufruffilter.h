#pragma once
// Filters of system calls for a child process, set in QProcess::setChildProcessModifier
// before it starts: the system answers the calls a test names in the way the test wants (an
// error, the end of the process), so that a full disk or a folder that refuses a removal comes
// exactly there, for root as for every other user (folder rights do not stop root).
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
inline constexpr unsigned kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned kFilterArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr unsigned kFilterArch = 0;   // no filter for this architecture: the test skips
#endif

// Sets `regeln` as the filter of the calling (child) process; calls of another architecture
// pass unfiltered. The rules start with the call's number loaded. Ends the child with 96
// when the filter cannot be set. No allocation: the child of a threaded process may not.
template <size_t N>
inline void FilterSetzen(const sock_filter (&regeln)[N])
{
    sock_filter alle[N + 4] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (size_t i = 0; i < N; ++i)
        alle[i + 4] = regeln[i];
    sock_fprog programm{static_cast<unsigned short>(N + 4), alle};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programm) != 0)
        _exit(96);
}
