#pragma once
// The scale bar of the printed map: four or five boxes, alternately red and white with
// black outlines, standing for a round ground distance, followed by that distance as text.
#include <QString>
#include "map/zeichnen/zeichenbild.h"

// The distance in metres and the number of boxes for a scale number.
struct Maßstabsstrecke
{
    double meter = 0;
    int kästen = 5;
};
Maßstabsstrecke MaßstabsstreckeWählen(int maßstabszahl);
// The bar's label: "2m", "100m", "1km", "2.5km".
QString MaßstabsleisteText(double meter);

// Draws the bar with its left edge at x and its top edge at y + 2. With `farbschalter` the
// label takes the colour number in `beschriftungsfarbe`, else blue.
void LinieMaßstab(Zeichenbild& bild, int x, int y, int maßstabszahl, bool farbschalter, const QString& beschriftungsfarbe);
