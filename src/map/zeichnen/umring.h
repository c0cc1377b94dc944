#pragma once
// Parcel outlines on a map picture: one parcel from its ring texts (the outline under the
// pointer or of a found parcel), and all parcels handed over from the main window.
#include <QString>
#include <functional>
#include "map/zeichnen/zeichenbild.h"

class DataGrid;

// Clears the picture's earlier drawings and draws the outer rings and then the interior
// rings in blue, 3 pixels wide, each ring the line through its points (RingeLesen). A
// vertex that cannot be read (no number, an easting with
// fewer than six integer digits, an empty token) is left out of its ring. The picture's
// pen is left blue, 1 pixel, solid.
void UmringFlstAusString(const QString& aussen, Zeichenbild& bild, const QString& innen);

// What the parcel drawing reads of the map window besides the shared switches.
struct FlurstückZeichenOptionen
{
    QString WMSEbene1, WMSEbene2, WMSEbene3;  // displayed service names of the three levels
    QString MapAnzMaßstab;                    // the scale display "1:n"
    // The wait frame's text; called every 500 rows, before a yield to the event loop.
    std::function<void(const QString&)> BitteWarten;
    // Horizontal bands drawn side by side; 0: as many as the machine runs threads at once.
    int Bänder = 0;
};

// Pen width and label size in points of the scale class of a scale display "1:n".
struct Maßstabsklasse
{
    int stift = 3;
    int schrift = 0;  // 0: no size chosen
};
Maßstabsklasse MaßstabsklasseAus(const QString& anzeige);

// Pen and fill colour (decimal colour texts) by the level services and the EPSG code.
struct Flurstücksfarben
{
    QString linie, füllung;
    bool breiter = false;  // the green colours: the filled drawing widens the pen by 3
};
Flurstücksfarben FlurstücksfarbenWählen(const FlurstückZeichenOptionen& o, const QString& epsg);

// The label of a parcel number "0012/0003" ("12/3"; "12" without a denominator).
QString FlurstücksnummerBeschriftung(const QString& nummer);

// Draws the rows of the hand-over grid (keys "A" outer rings, "B" number, "C" label point
// "E N", "D" interior rings) as outlines, or with `füllung` as closed polygons, hatched
// with `MapMitSchraffur`; holes filled white; labels with `MapMitFlstNummer`. Every ring is
// the line through its points in order, read as the single outline reads it (RingeLesen).
// Sets MapFlstFarbeLinie/MapFlstFarbeFüllung.
void UmringFlstAusGrid(const DataGrid& grid, Zeichenbild& bild, bool füllung, const FlurstückZeichenOptionen& o);

// Extent of a text in the window's standard font, in the scale mode `modus` (3 pixels,
// 1 twips), rounded with halves to the even neighbour.
int GetTextWeite(const QString& text, int modus);
int GetTextHöhe(const QString& text, int modus);
