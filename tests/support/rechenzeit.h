#pragma once
// The processor time of the calling thread in seconds: what a piece of work costs the
// program, whatever else runs on the machine beside it. Tests of a reader's cost on a large
// hostile input bound it by this time, not by the clock, times the build's Kostenfaktor().
#include <ctime>

#include "support/kostenfaktor.h"

inline double Rechenzeit()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
