#pragma once
// The table pass of the NAS export: every NAS table in the pass's order and each of its
// records, and for each record its lines, object, land-use object, hatch and texts; then
// the lines of the records without a ring. Three stages run side by side: one reads the
// records and prepares a share of them (GGLeser, GGVorbereitung), one prepares the others
// (each on a connection of its own), and the calling thread numbers and writes them in their
// order and shows the progress.
#include "exchange/nasexport/ggfortschritt.h"
#include "exchange/nasexport/gglauf.h"

#include <QString>
#include <QStringList>
#include <functional>

class Datenbank;
class GGPunktIndex;
class GrafbatDatei;

struct GGTabellenpassOptionen
{
    QString ggText, werteart;   // ALKIS_GG.dat, ALKIS_Werteart.dat
    int zone = 0;
    bool schraffur = true;
    bool dxf = false;
    bool schritteMessen = false;
    bool nebeneinander = true;   // the reading stages beside the writing one, where possible
    std::function<void(const QString&)> status;
    // A protocol line that says what the pass leaves out (a hatch row without values); the
    // text begins with ", ".
    std::function<void(const QString&)> auslassung;
    GGFortschritt fortschritt;
    // Writes the point records; called at the first record the pass visits.
    std::function<void()> punkteSchreiben;
};

// Where the time of the pass went (measured when asked for): the steps in the writing
// stage, the reading stages' own times beside it, and the writing stage's waiting for them.
struct GGTabellenpassZeiten
{
    double linien = 0, objekte = 0, nutzung = 0, texte = 0, linienobjekte = 0;
    double lesen = 0, vorbereiten = 0, warten = 0;
};

// Throws DBFehler (75 when the file cannot be written).
void GGTabellenpass(Datenbank& nas, const QStringList& tabellen, const GGPunktIndex& punkte, const GGTabellenpassOptionen& o,
                    GGLauf& l, GrafbatDatei& datei, GGTabellenpassZeiten* zeiten = nullptr);
