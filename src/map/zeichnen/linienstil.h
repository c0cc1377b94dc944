#pragma once
// Survey lines on the map picture: consecutive vertex rows of the same line become
// segments, drawn when one end lies inside the map extent, solid, in one of the four dash
// patterns of the drawing surface, or in the program's own width-dependent dash pattern.
#include <QPointF>
#include <cstdint>
#include <functional>
#include <vector>
#include "map/zeichnen/zeichenbild.h"

class DataGrid;

// Progress of the line drawing (the survey-point window's progress bar).
struct Fortschrittsanzeige
{
    std::function<void(int maximum)> Maximum;
    std::function<void(int wert)> Wert;
};

// The own dash pattern (style 5) between two picture points at pen width w: dashes of
// length L = 2.0763 × w × w^-0.631, each after a gap of (L − 1) dash lengths.
std::vector<std::pair<QPointF, QPointF>> EigeneStriche(QPointF p1, QPointF p2, int stiftbreite);

// Draws the lines of the grid (keys "Y" easting, "X" northing, "Linie", "Style", "Breite",
// "Farbe" = index into `farben`). The extent is given without zone digits; eastings of the
// grid are compared without theirs, whether they carry one or two zone digits or none.
void LinieQGIS(const DataGrid& grid, Zeichenbild& bild, double minRechts, double minHoch, double maxRechts,
               double maxHoch, const std::vector<std::uint32_t>& farben, const Fortschrittsanzeige& fortschritt = {});
