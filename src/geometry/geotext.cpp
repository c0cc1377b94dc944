/*
 * Wraps ZahlLesen so that a text it rejects counts as 0.
 */
#include "geometry/geotext.h"

#include "common/zahl.h"

namespace geotext {

double ZahlOderNull(const QString& s)
{
    double w = 0;
    if (!ZahlLesen(s, &w))
        return 0;
    return w;
}

}  // namespace geotext
