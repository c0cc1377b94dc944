#pragma once
// The GRAFBAT overlay of the map: draws the lines and arcs, point symbols and texts of the
// staging database that `GGVis` fills, each styled by its level-and-kind code. Hatches are
// stored there but not drawn.
#include <QString>
#include "map/zeichnen/zeichenbild.h"

// Options of the drawing that come from the map window.
struct GeografOptionen
{
    // The map's scale display ("1:" and the scale number).
    QString MapAnzMaßstab;
    // Check box "chkDarstellungGGoutMitPunkten": points of code 1 or 0.1 get a symbol.
    bool MitPunkten = false;
};

// The code as "level.kind" without leading zeros ("0001.0233" → "1.233", "1" → "1.0").
QString GeografCodeNormiert(const QString& code);

// The styles that follow the scale number s of the map's display, for the kind 1.233:
// the width of its line underlay (1 for s of 0 and below), its font size (texts are drawn
// below 1:10000 only) and the radii R1, R2, R3 of the point symbols.
int GeografLinienbreite1233(double s);
int GeografSchriftgröße1233(double s);
struct GeografRadien { double R1, R2, R3; };
GeografRadien GeografSymbolradien(double s);

// Draws the staging database at `db` onto `bild`: all lines, all points, then the texts
// (below 1:10000). `faktor` scales the stored coordinates (the map passes 1); `mitText`
// is the display option "GGVisMitText" ("J" hides the symbols of other codes). A failure
// ends the drawing with the "Fehler: [...]" box; what was drawn stays.
void GeografZeichnen(Zeichenbild& bild, const QString& db, double faktor, double, double, const QString& mitText,
                     const GeografOptionen& o = {});
