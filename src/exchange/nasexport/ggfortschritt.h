#pragma once
// The two progress bars of the NAS export in the NAS window: bar 1 the records (or the
// tables) of a step, bar 2 the step itself, of 4.
#include <QtGlobal>
#include <functional>

// `maximum` or `wert` below 0 leaves that property of the bar as it is.
using GGFortschritt = std::function<void(int balken, qint64 maximum, qint64 wert)>;

inline void GGBalken(const GGFortschritt& f, int balken, qint64 maximum, qint64 wert)
{
    if (f)
        f(balken, maximum, wert);
}
