#pragma once
// Numbers that a library formats or reads with the C library (printf, strtod and their
// kin) follow the locale of the thread that calls it. The process keeps the user's locale
// when the separator check is switched off, and a German one writes 1.5 as "1,5". While an
// object of this class lives, the calling thread alone formats and reads numbers with "."
// (the C numeric locale over a copy of the thread's locale, whose other categories stay);
// other threads and the process's locale are never touched. Put one around every call
// into such a library, from its first call on a file to its last: the workbook writer
// formats its numbers as late as when the workbook is closed.
//
// Objects nest; each gives back the locale the thread had when it was made, in the thread
// that made it.
#include <locale.h>

class ZahlenMitPunkt
{
public:
    ZahlenMitPunkt();
    ~ZahlenMitPunkt();
    ZahlenMitPunkt(const ZahlenMitPunkt&) = delete;
    ZahlenMitPunkt& operator=(const ZahlenMitPunkt&) = delete;

private:
    locale_t eigenes;
    locale_t vorher;
};
