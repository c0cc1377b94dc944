#pragma once
// The state of the place-search window as its handlers see it: the texts of its fields,
// its switches, its hit list and grids. The window copies its controls into this before a
// handler runs and back afterwards, so that every handler is a plain function a test can
// call without a window; the batch lookup works on it while the window is hidden.
#include "database/xmltabelle.h"
// OrtssucheErgebnisText, the description of the last search result ("Kreis: ..., Flst: ..."),
// lives with the print state: the map extract prints it.
#include "map/druckzustand.h"
#include <QString>
#include <functional>

struct OrtssucheZustand : GazetteerSuchfenster
{
    int tab = 1;   // 1 address or place, 2 cadastre, 3 coordinates, 4 settings
    QString txtPLZ, txtOrt, txtStr, txtNr;
    QString txtFlst, txtKoord, KooYX;
    QString txtMaxFeature = QStringLiteral("50");
    QString txtHostnameEasyToUseGazetteer;
    bool chkEasyToUseGazetteerAnfrage = false;
    bool chkFlstAnzeigen = true;
    bool chkSchwerpunkt = false;
    bool chkSucheEinkringeln = false;
    int listIndex = -1;             // selected line of listSucheNach, -1 none
    bool listEnabled = true;
    bool breit = false;             // the wide view with the result grid
    QString cmdDateilDAO = QStringLiteral(">>>");
};

// What a search run needs of its surroundings; unset hooks do nothing.
struct OrtssucheUmgebung
{
    // The busy state: hourglass and the search frame disabled (true), and back (false).
    std::function<void(bool)> beschäftigt;
    // Shows the state in the window and lets it repaint.
    std::function<void()> anzeigen;
    // The hit display of the selected line (or of the typed coordinates).
    std::function<void()> trefferZeigen;
    // The request log of the map window.
    std::function<void(const QString&)> protokoll;
};
