#include "common/ereignisse.h"
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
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

Sanduhr::Sanduhr()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        aktiv = true;
    }
}

Sanduhr::~Sanduhr()
{
    if (aktiv)
        QGuiApplication::restoreOverrideCursor();
}
