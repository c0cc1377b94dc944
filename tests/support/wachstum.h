#pragma once
// How the cost of a piece of work grows with its input, whatever the machine does beside
// it: the processor time of the same work at one size and at four times that size, the
// least of three runs at each (taken in turn, so that a busy machine slows both sizes
// alike), as a ratio. Work that is linear in its input grows about fourfold, work of the
// square of it about sixteenfold; a test bounds the ratio between the two (see
// LinearGrenze). Only for faults that no counter of the code sees (a text copied whole for
// every piece appended, a list scanned for every item): where the code counts its work,
// the test bounds that count.
#include <algorithm>
#include <functional>

#include "support/rechenzeit.h"

// The bound of Wachstum() for linear work, as far from both sides as it can be: linear work
// of a few megabytes was seen to grow up to 6.2-fold on a busy machine (the larger input
// outgrows the caches that other programs share), work of the square 15.5-fold and more.
inline constexpr double LinearGrenze = 10.0;

// `arbeit(n)` does the work for size n (and may check its result); it is called three times
// for `n` and three times for 4 * `n`.
inline double Wachstum(const std::function<void(int)>& arbeit, int n)
{
    double klein = 1e300, groß = 1e300;
    for (int lauf = 0; lauf < 3; ++lauf) {
        double vorher = Rechenzeit();
        arbeit(n);
        klein = std::min(klein, Rechenzeit() - vorher);
        vorher = Rechenzeit();
        arbeit(4 * n);
        groß = std::min(groß, Rechenzeit() - vorher);
    }
    return groß / std::max(klein, 1e-6);
}
