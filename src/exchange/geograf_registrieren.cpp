/*
 * Installs two callbacks in the object behind GeografExport(): one asks for the options, the other
 * writes the rows. A false from the first means that the dialog was cancelled; otherwise the
 * chosen preset goes back through the pointer. The same call registers the NAS and DXF exports and
 * arranges for the staging database to be deleted at program end.
 */
#include "exchange/geograf_registrieren.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "exchange/geografausgabe.h"
#include "exchange/FormExportGG.h"
#include "exchange/geograf_optionen.h"
#include "exchange/ggvis.h"
#include "exchange/dxf/dxfexport_registrieren.h"
#include "exchange/nasexport/ggexport_registrieren.h"
#include "gridtools/speichernunter.h"
#include "common/global.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/hauptzustand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>

namespace {

// The staging database of this instance goes when the program ends.
void StagingLöschen()
{
    // SQLite can leave side files beside a database under its name plus these endings, so they go
    // with it. Removing a file that does not exist just returns false.
    const QString p = GGVisStagingPfad();
    for (const char* rest : {"", "-journal", "-wal", "-shm"})
        QFile::remove(p + QLatin1String(rest));
}

}  // namespace

void GeografRegistrieren()
{
    // The main window's save-as asks, sorts and selects; the dialog and the writer are ours.
    GeografExport().optionen = [](int* ausgabeArt) {
        FormExportGG dialog(Hauptfenster());
        ModalAusführen(dialog);
        DoEvents();
        if (GGExportAbbruch)
            return false;
        *ausgabeArt = GGAusgabeArt;
        return true;
    };
    GeografExport().ausgabe = [](DataGrid& grid, const QString& basis) {
        FormDatenbank* f = Hauptfenster();
        GeografUmgebung u;
        if (f) {
            u.bitteWarten = [f](bool an) { f->xpFrameBitteWarten->setVisible(an); };
            u.status = [f](const QString& t) { f->Statustext(2, t); };
        }
        u.ereignisse = [] { DoEvents(); };
        GeografAusgabe(grid, basis, u);
    };
    NasExportRegistrieren();
    DXFExportRegistrieren();
    static bool aufräumen = false;
    // A repeated call must not queue the deletion twice. Without an application object the flag
    // stays false, so a later call can still arrange it.
    if (!aufräumen && QCoreApplication::instance()) {
        qAddPostRoutine(StagingLöschen);
        aufräumen = true;
    }
}
