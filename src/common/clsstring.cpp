#include "common/clsstring.h"

#include <new>

namespace {
constexpr qsizetype anfangsKapazität = 100;
}

void clsString::Reset()
{
    puffer = QString();
    puffer.reserve(anfangsKapazität);
    benutzt = 0;
    kapazität = anfangsKapazität;
}

QString clsString::Result() const
{
    // a deep copy, so that the buffer stays unshared and later appends write in place
    return QString(puffer.constData(), benutzt);
}

void clsString::Add(const QString& stück)
{
    const qsizetype n = stück.size();
    if (n == 0)
        return;
    try {
        if (benutzt + n > kapazität) {
            qsizetype neu = 2 * kapazität + n;
            puffer.reserve(neu);
            kapazität = neu;
        }
        puffer.append(stück);
        benutzt = puffer.size();
    } catch (const std::bad_alloc&) {
        // the piece is left out; the text gathered so far stays
        puffer.truncate(benutzt);
    }
}
