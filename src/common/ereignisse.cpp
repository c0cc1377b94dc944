#include "common/ereignisse.h"
#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<bool> abbruch{false};
}

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool AbbruchAngefordert() { return abbruch.load(); }
void AbbruchAnfordern(bool ja) { abbruch.store(ja); }
