#include "common/zahlenmitpunkt.h"

#include <new>

ZahlenMitPunkt::ZahlenMitPunkt()
{
    // The thread's locale as it is (the process's, or one a caller gave the thread), with
    // its numeric category alone replaced. newlocale takes the copy over when it succeeds.
    const locale_t kopie = duplocale(uselocale(locale_t(0)));
    if (kopie == locale_t(0))
        throw std::bad_alloc();
    eigenes = newlocale(LC_NUMERIC_MASK, "C", kopie);
    if (eigenes == locale_t(0)) {
        // "C" is always there: only memory can be missing.
        freelocale(kopie);
        throw std::bad_alloc();
    }
    vorher = uselocale(eigenes);
}

ZahlenMitPunkt::~ZahlenMitPunkt()
{
    uselocale(vorher);
    freelocale(eigenes);
}
