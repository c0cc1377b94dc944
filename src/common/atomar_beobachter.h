#pragma once
// The moments of DateiEinsetzenStatt (common/atomar.h) at which a co-user swapping the
// target's name is met by a look of its own: before the look at the name (`VorDemBlick`),
// between that look and the exchange (`VorDemTausch`), and between the exchange and the look
// at what it brought out (`NachDemTausch`); each again at every further round while a file
// of the co-user's is being brought back. The program sets no function; a test sets one that
// swaps the name at such a moment. Set it while no other thread places a file.
#include <functional>

enum class Einsetzmoment
{
    VorDemBlick,
    VorDemTausch,
    NachDemTausch,
};
void EinsetzenBeobachten(std::function<void(Einsetzmoment)> beobachter);
