#pragma once
// Where a process of a test keeps the font caches it writes: a test program, a fuzz replay,
// a child one of them starts and a peer such as LibreOffice with its own font folder.
//
// Fontconfig writes the cache of a font folder that has none, or an older one, into the first
// of its cache folders it may write: as root the system's (/var/cache/fontconfig), else the
// user's. Every process of a test takes the system's configuration with the test's cache folder
// first (tests/support/schriftcache.conf), so that what it writes stays in the test's folder.
#include "support/pfade.h"

#include <QFile>
#include <QString>

// Before the process reads its first font (before its application object): the cache folder
// is `ordner`'s where XDG_CACHE_HOME names none; a child and a peer inherit both.
inline void SchriftcacheImOrdner(const QString& ordner)
{
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", QFile::encodeName(ordner + QStringLiteral("/cache")));
    qputenv("FONTCONFIG_FILE", QFile::encodeName(Quellordner("/tests/support/schriftcache.conf")));
}
