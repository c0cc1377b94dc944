#pragma once
// How the cost of a piece of work grows with the size of one piece, whatever the machine
// does beside it: the processor time of the same input done as one piece and done as
// sixteen pieces of a sixteenth each, the least of five runs of each (taken in turn, so
// that a busy machine slows both alike), as a ratio. Both ways read the same input and
// make the same output, so the caches that other programs share slow them alike as well.
// Work that is linear in its piece costs the same both ways (good code was seen between 0.5
// and 1.4 on a machine of load 20 to 37, below 1 where sixteen pieces cost sixteen files
// opened), work of the square of the piece up to sixteen
// times more as one piece. It sees such a fault however it is written (a text copied whole
// for every piece appended, a list scanned for every item, a search begun again from the
// start), whichever of the library's calls it is written with.
//
// The square shows its sixteenfold only where it already outweighs the linear part in the
// sixteenths: a test chooses their size so that the fault it is for costs there at least
// as much as the rest of the work (such a fault grows 8.5-fold as one piece, nearly three
// times the bound; the faults the tests were tried with grew 7- to 30-fold).
//
// A growth test ends at its first failed case: its check is fatal (ASSERT_LT against
// LinearGrenze), and a test of several cases goes on only while none has failed, since
// the cases after a fault mostly meet the same fault and would each run up to their bound.
// A fatal failure inside the work ends the runs at once; Wachstum() then answers infinity,
// so that the check fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "support/rechenzeit.h"

// The number of pieces the input is cut into for Wachstum().
inline constexpr int WachstumTeile = 16;

// The bound of Wachstum() for linear work: more than twice what good code reaches, less
// than half of what a fault of the square reaches in sixteenths chosen as above.
inline constexpr double LinearGrenze = 3.0;

// `arbeit(teile, n)` does the work on `teile` pieces of size n at once (and may check its
// result); it is called five times with (WachstumTeile, n) and five times with
// (1, WachstumTeile * n), in turn, until the first call that fails fatally.
inline double Wachstum(const std::function<void(int, int)>& arbeit, int n)
{
    double geteilt = 1e300, ganz = 1e300;
    for (int lauf = 0; lauf < 5; ++lauf) {
        double vorher = Rechenzeit();
        arbeit(WachstumTeile, n);
        if (::testing::Test::HasFatalFailure())
            return std::numeric_limits<double>::infinity();
        geteilt = std::min(geteilt, Rechenzeit() - vorher);
        vorher = Rechenzeit();
        arbeit(1, WachstumTeile * n);
        if (::testing::Test::HasFatalFailure())
            return std::numeric_limits<double>::infinity();
        ganz = std::min(ganz, Rechenzeit() - vorher);
    }
    return ganz / std::max(geteilt, 1e-6);
}
