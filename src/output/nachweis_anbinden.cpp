/*
 * Fills the main window's command slot with a function that collects grid, folder and title and
 * runs the statement. The window is looked up at each call, because none exists yet at
 * registration.
 */
#include "output/nachweis_anbinden.h"

#include "common/datei.h"
#include "common/global.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "output/nachweis.h"

void FlurstücksnachweisAnbinden()
{
    HauptfensterAnbindungen().FlurstücksnachweisPDF = [] {
        FormDatenbank* f = Hauptfenster();
        if (!f)
            return;
        // `datum` stays unset, so the header shows today's date.
        NachweisUmgebung u;
        u.grid = f->GridKatavo;
        u.arbeitsordner = tempArbeitsverzeichnis;
        u.fenstertitel = f->windowTitle();
        u.öffnen = [f](const QString& pfad) {
            if (f->öffnen)
                f->öffnen(pfad);
            else
                DateiExternÖffnen(pfad);
        };
        ALBAusdruckPDF(u);
    };
}
