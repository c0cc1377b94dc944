#include "exchange/geograf_registrieren.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "exchange/geografausgabe.h"
#include "exchange/ggvis.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>

namespace {

// The staging database of this instance goes when the program ends.
void StagingLöschen()
{
    const QString p = GGVisStagingPfad();
    for (const char* rest : {"", "-journal", "-wal", "-shm"})
        QFile::remove(p + QLatin1String(rest));
}

}  // namespace

void GeografRegistrieren()
{
    HauptfensterAnbindungen().GeografAusgabe = [](const QString& datei) {
        FormDatenbank* f = Hauptfenster();
        if (!f || !f->GridKatavo)
            return;
        GeografUmgebung u;
        u.bitteWarten = [f](bool an) { f->xpFrameBitteWarten->setVisible(an); };
        u.status = [f](const QString& t) { f->Statustext(2, t); };
        u.ereignisse = [] { DoEvents(); };
        GeografSpeichernUnter(*f->GridKatavo, datei, u, f);
    };
    static bool aufräumen = false;
    if (!aufräumen && QCoreApplication::instance()) {
        qAddPostRoutine(StagingLöschen);
        aufräumen = true;
    }
}
