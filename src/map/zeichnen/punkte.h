#pragma once
// Survey points on a map picture: a circle symbol chosen by the point code and the point
// number as label; and point files (number, code, easting, northing per line).
#include <QString>
#include <cstdint>
#include <vector>
#include "map/zeichnen/zeichenbild.h"

struct PunktOptionen
{
    // 0: placed from the map centre at normal size (the map picture); otherwise placed from
    // the extent (MapXMin, MapYMax) with sizes scaled by this factor.
    double Größenfaktor = 0;
    // With a size factor: the positions from the extent are multiplied by this, symbol and
    // label alike, so that a picture larger than the map frame (the print picture) gets
    // them at its own scale. 1 keeps the map frame's positions.
    double Lagemaßstab = 1;
    bool Fett = false;
    // -1: set the picture up from the options below; 0: fixed set-up; other: unchanged.
    int Einrichtung = 0;
    QString Schriftname;        // "" gives "MS Sans Serif"
    int Schriftgröße = 0;       // 0 gives 11
    QString Füllfarbe;          // "" gives white
    QString Stiftfarbe;         // "" gives blue; "0" prints no number
    bool TextTransparent = false;
    bool Überspringen = false;
    int BeschriftungUnten = 0;  // picture units added to the label position
    int BeschriftungRechts = 0;
    bool OhneBeschriftung = false;
    int Füllstil = 0;           // used by set-up -1
    int Symbolradius = 0;       // added to every circle radius
};

// The symbol code: the last three characters of the code (blanks trimmed) as a number.
int Symbolcode(const QString& code);

// Circle radii of a symbol, the larger first: at size factor 0 the sizes 1, 2, 4 (code 99
// no symbol), otherwise rounded multiples of the factor (code 99 the small circle).
std::vector<double> Symbolradien(int code, double größenfaktor, int symbolradius);

// Draws one point. The picture's state is reset afterwards (blue pen, white solid fill,
// "MS Sans Serif" 11, opaque text).
void MapDrawPkt(Zeichenbild& bild, const QString& nummer, const QString& code, const QString& rechtswert,
                const QString& hochwert, const PunktOptionen& o = {});

// Draws every line of the point file with at least four fields (number, code, easting,
// northing; further fields ignored). A missing or unreadable file draws nothing. Answers
// the number of points drawn.
int MapDrawLoad(const QString& datei, Zeichenbild& bild, const PunktOptionen& o = {});
