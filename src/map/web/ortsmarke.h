#pragma once
// The mark of the last place-search hit on the map: a red symbol for an address, a blue
// circle for a parcel, nothing for other kinds or while the search window's "Markierung"
// box is off.
#include "map/zeichnen/zeichenbild.h"

// Draws the mark of `OrtssucheKoordinaten` ("E;N") by `OrtssucheTreffer`; answers whether
// a mark was drawn.
bool OrtssucheMarkeZeichnen(Zeichenbild& karte);
