#pragma once
// The program itself, for tests that start it as another process. A test program that
// includes this header is built after the program: tests/CMakeLists.txt finds such test
// programs by this include (also through a header of tests/support that includes it) and
// makes them depend on katavo, so that building the test program alone never leaves a stale
// program to run against. A test program the build has not found that way stops here.
#include "support/pfade.h"

#ifndef KATAVO_TEST_STARTET_PROGRAMM
#error "This test program starts katavo but is not built after it: run cmake again, it finds the includes of support/katavoprogramm.h."
#endif

inline QString KatavoProgramm()
{
    return Binordner("/katavo");
}
