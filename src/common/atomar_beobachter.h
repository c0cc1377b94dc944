#pragma once
// The moments of DateiEinsetzenStatt (common/atomar.h) at which a co-user swapping the
// target's name is met by a look of its own: before the look at the name (`VorDemBlick`),
// and between that look and the exchange (`VorDemTausch`: then the look at what the
// exchange brought out). The program sets no function; a test sets one that swaps the name
// at such a moment. Set it while no other thread places a file.
#include <functional>

enum class Einsetzmoment
{
    VorDemBlick,
    VorDemTausch,
};
void EinsetzenBeobachten(std::function<void(Einsetzmoment)> beobachter);
