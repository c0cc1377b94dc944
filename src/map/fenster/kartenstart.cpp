/*
 * Looks for the service list file and reports its absence; in a map-only run it also sets the exit
 * state and queues the shut-down.
 */
#include "map/fenster/kartenstart.h"

#include <QFileInfo>
#include <QTimer>

#include "common/zitat.h"
#include "common/global.h"
#include "common/meldung.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/beenden.h"
#include "mainwindow/hauptzustand.h"
#include "common/dienste/dienstliste.h"

QString DienstlisteFehltText(const QString& pfad)
{
    return QStringLiteral("Web-Service Datei: \"") + PfadText(pfad) + QStringLiteral("\" nicht vorhanden!   \n") +
           QStringLiteral("Bitte Web-Service installieren!   \nAbbruch!   ");
}

bool KartenDienstlistePrüfen()
{
    const QString pfad = DienstListeStandardDatei();
    // A folder of that name counts as missing.
    if (QFileInfo(pfad).isFile())
        return true;
    Meldungen().Zeigen(DienstlisteFehltText(pfad), QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    if (NurMapModus) {
        ProgrammExitCode = 1;
        BatchStill = true;
        // The zero timer runs the shut-down from the event loop, after this function has returned
        // false; with h as context, it is dropped if that window is destroyed first.
        if (FormDatenbank* h = Hauptfenster())
            QTimer::singleShot(0, h, [h] { h->Beenden_Click(); });
    }
    return false;
}
