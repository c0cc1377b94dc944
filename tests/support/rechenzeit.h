#pragma once
// The processor time of the calling thread in seconds: what a piece of work costs the
// program, whatever else runs on the machine beside it. Tests of a reader's cost on a large
// hostile input bound it by this time, not by the clock, times the build's Kostenfaktor().
#include <ctime>

#include "support/kostenfaktor.h"

inline double Rechenzeit(clockid_t uhr = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(uhr, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The processor time the whole process has spent, all its threads together.
inline double Prozessrechenzeit() { return Rechenzeit(CLOCK_PROCESS_CPUTIME_ID); }
