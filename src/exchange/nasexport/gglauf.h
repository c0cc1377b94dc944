#pragma once
// The state of one run of the NAS export that its passes share: the running numbers, the
// step and the record the error message names, and the progress text.
#include "exchange/nasexport/tabellenpass/ggobjekte.h"

#include <QString>

struct GGLauf
{
    qint64 punktNr = 1, linienNr = 1, schraffurNr = 1;
    GGObjektZustand obj;
    QString schritt, tabelle, id, letzterStatus;
    QString punktkennung;      // of the point location the point step met last
    bool tabellenpass = false;
    // "GG-Export: <n> Punkte, <n> Linien, <n> Texte, <n> Schraffuren, <n> Objekte exportiert..."
    // (shown every tenth record: built without QString's argument parsing).
    QString Zusammenfassung() const;
};
